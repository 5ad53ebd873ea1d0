// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "link/seriallink.h"

#include <memory>

// Port names in text order without regard to case, as the port chooser lists them
// (COM1, COM10, COM2).
QStringList sortPortNames(QStringList names);

// Refreshes the list of the machine's serial ports on a timer. A failure is reported once
// per run of failures, so a machine whose port list cannot be read does not raise a box a
// second.
class PortListPoller : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 1000;
    explicit PortListPoller(QObject *parent = nullptr,
                            std::shared_ptr<SerialPorts> ports = SystemSerialPorts::instance());

    void setInterval(int ms);
    int interval() const;

    void start();
    void stop();
    bool isActive() const;

public slots:
    void poll(); // one refresh now, as a tick does

signals:
    void refreshed(const QStringList &sorted);
    void failed(LinkFailure code);

private:
    QTimer m_timer;
    std::shared_ptr<SerialPorts> m_ports;
    bool m_failing = false;
};

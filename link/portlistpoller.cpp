// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portlistpoller.h"

#include "link/seriallink.h"

#include <algorithm>

QStringList sortPortNames(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

PortListPoller::PortListPoller(QObject *parent, std::shared_ptr<SerialPorts> ports)
    : QObject(parent), m_ports(std::move(ports))
{
    m_timer.setInterval(kDefaultIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PortListPoller::poll);
}

void PortListPoller::setInterval(int ms) { m_timer.setInterval(ms); }

int PortListPoller::interval() const { return m_timer.interval(); }

void PortListPoller::start() { m_timer.start(); }

void PortListPoller::stop() { m_timer.stop(); }

bool PortListPoller::isActive() const { return m_timer.isActive(); }

void PortListPoller::poll()
{
    auto names = m_ports->names();
    if (!names.ok()) {
        if (!m_failing) {
            m_failing = true;
            emit failed(names.error().code());
        }
        return;
    }
    m_failing = false;
    emit refreshed(sortPortNames(std::move(*names)));
}

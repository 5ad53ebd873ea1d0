// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class LinkError;
class QSerialPort;

// The steps the link takes on a serial port's device, and the machine's list of ports, as one
// object the link and the port-list poller are given. Another implementation stands in for
// the system where a failure has to be shown that a real device rarely gives.
class SerialPorts
{
public:
    virtual ~SerialPorts() = default;

    // The machine's serial ports, sorted as text without regard to case.
    virtual Result<QStringList, LinkError> names() = 0;
    // Opens the device for reading and writing; false with the port's error set.
    virtual bool open(QSerialPort &port) = 0;
    // 8N1 at the rate, no flow control; false when the device refuses any of it.
    virtual bool applyLineSettings(QSerialPort &port, qint32 baudRate) = 0;
    // DTR and RTS off; false only when a device that has modem lines failed to switch them.
    virtual bool lowerModemLines(QSerialPort &port) = 0;
    // As QIODevice::write and QIODevice::read: the bytes taken, or -1.
    virtual qint64 write(QSerialPort &port, const QByteArray &data) = 0;
    virtual qint64 read(QSerialPort &port, char *data, qint64 maxCount) = 0;
};

// The real ports: QSerialPort and the system's own calls.
class SystemSerialPorts : public SerialPorts
{
public:
    // One shared object serves every link: it keeps no state of its own but the port-list
    // cache, which is the machine's anyway.
    static std::shared_ptr<SerialPorts> instance();

    Result<QStringList, LinkError> names() override;
    bool open(QSerialPort &port) override;
    bool applyLineSettings(QSerialPort &port, qint32 baudRate) override;
    bool lowerModemLines(QSerialPort &port) override;
    qint64 write(QSerialPort &port, const QByteArray &data) override;
    qint64 read(QSerialPort &port, char *data, qint64 maxCount) override;
};

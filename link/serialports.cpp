// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serialports.h"

#include "link/seriallink.h"
#include "os/serial.h"

#include <QSerialPort>

std::shared_ptr<SerialPorts> SystemSerialPorts::instance()
{
    static const std::shared_ptr<SerialPorts> ports = std::make_shared<SystemSerialPorts>();
    return ports;
}

Result<QStringList, LinkError> SystemSerialPorts::names() { return SerialLink::portNames(); }

bool SystemSerialPorts::open(QSerialPort &port) { return port.open(QIODevice::ReadWrite); }

bool SystemSerialPorts::applyLineSettings(QSerialPort &port, qint32 baudRate)
{
    // Raw (binary) mode with the receiver on is set by QSerialPort::open itself.
    return port.setBaudRate(baudRate) && port.setDataBits(QSerialPort::Data8)
           && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop)
           && port.setFlowControl(QSerialPort::NoFlowControl);
}

bool SystemSerialPorts::lowerModemLines(QSerialPort &port) { return os::lowerModemLines(os::fileHandleOf(port.handle())); }

qint64 SystemSerialPorts::write(QSerialPort &port, const QByteArray &data) { return port.write(data); }

qint64 SystemSerialPorts::read(QSerialPort &port, char *data, qint64 maxCount) { return port.read(data, maxCount); }

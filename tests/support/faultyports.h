// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The machine's serial ports with failures on demand: failNext(kind) makes the next operation
// of that kind fail as the device or the system would report it, once. The port list is the
// machine's unless the test gives its own.

#include "link/seriallink.h"
#include "link/serialports.h"

#include <QSerialPort>

#include <functional>
#include <memory>

class FaultyPorts : public SystemSerialPorts
{
public:
    enum class Fault { None, Open, SetCommState, Close, Write, Read, PortList };

    static std::shared_ptr<FaultyPorts> make() { return std::make_shared<FaultyPorts>(); }
    void failNext(Fault f) { m_fault = f; }
    std::function<Result<QStringList, LinkError>()> listing; // may fail, as the system's list may

    Result<QStringList, LinkError> names() override
    {
        if (take(Fault::PortList))
            return fail(LinkError(LinkFailure::PortList));
        return listing ? listing() : SystemSerialPorts::names();
    }
    bool open(QSerialPort &port) override { return !take(Fault::Open) && SystemSerialPorts::open(port); }
    bool applyLineSettings(QSerialPort &port, qint32 baudRate) override
    {
        return !take(Fault::SetCommState) && SystemSerialPorts::applyLineSettings(port, baudRate);
    }
    bool lowerModemLines(QSerialPort &port) override
    {
        // The lines are switched all the same; only the report fails, as with a device that
        // does not answer.
        const bool ok = SystemSerialPorts::lowerModemLines(port);
        return !take(Fault::Close) && ok;
    }
    qint64 write(QSerialPort &port, const QByteArray &data) override
    {
        return take(Fault::Write) ? -1 : SystemSerialPorts::write(port, data);
    }
    qint64 read(QSerialPort &port, char *data, qint64 maxCount) override
    {
        return take(Fault::Read) ? -1 : SystemSerialPorts::read(port, data, maxCount);
    }

private:
    bool take(Fault f)
    {
        if (m_fault != f)
            return false;
        m_fault = Fault::None;
        return true;
    }

    Fault m_fault = Fault::None;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/seriallink.h"

#include "link/portlistpoller.h"
#include "os/serial.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <mutex>

namespace {

constexpr LinkFailure kMissing = LinkFailure::PortMissing;
constexpr LinkFailure kBusy = LinkFailure::PortBusy;
constexpr LinkFailure kSetupComm = LinkFailure::SetupComm;
constexpr LinkFailure kSetCommState = LinkFailure::SetCommState;
constexpr LinkFailure kEscapeCommFunction = LinkFailure::EscapeCommFunction;
constexpr LinkFailure kPurgeComm = LinkFailure::PurgeComm;
constexpr LinkFailure kWriteFailed = LinkFailure::Write;
constexpr LinkFailure kReadFailed = LinkFailure::Read;

// The counter's write time-outs: 100 ms per character plus 1000 ms.
constexpr qint64 kWriteMsPerChar = 100;
constexpr qint64 kWriteMsConstant = 1000;

} // namespace

const char *LinkError::what() const
{
    switch (m_code) {
    case LinkFailure::None: return "no failure";
    case LinkFailure::PortMissing: return "no such port";
    case LinkFailure::PortBusy: return "port held by another program";
    case LinkFailure::PortDenied: return "no rights to open the port";
    case LinkFailure::NotTerminal: return "not a terminal device";
    case LinkFailure::SetupComm: return "port cannot be opened";
    case LinkFailure::SetCommState: return "line settings refused";
    case LinkFailure::EscapeCommFunction: return "modem lines cannot be switched";
    case LinkFailure::PurgeComm: return "buffers cannot be discarded";
    case LinkFailure::Write: return "write failed";
    case LinkFailure::Read: return "read failed";
    case LinkFailure::PortList: return "port list cannot be read";
    }
    return "link failure";
}

SerialLink::SerialLink(QObject *parent, std::shared_ptr<SerialPorts> ports)
    : QObject(parent), m_ports(std::move(ports))
{
}

QString SerialLink::systemLocation(const QString &name)
{
    return os::portLocation(name);
}

bool SerialLink::portExists(const QString &name) { return os::portExists(systemLocation(name)); }

bool SerialLink::portMayComeBack(const QString &name)
{
    return os::mayComeBack(systemLocation(name));
}

SerialLink::~SerialLink()
{
    // Nobody is left to tell of a failure; the device is released all the same.
    [[maybe_unused]] const auto closed = close();
}

void SerialLink::setPortName(const QString &name) { m_portName = name; }

QString SerialLink::portName() const { return m_portName; }

void SerialLink::setBaudRateIndex(int index) { m_baudRateIndex = index; }

int SerialLink::baudRateIndex() const { return m_baudRateIndex; }

bool SerialLink::isOpen() const { return m_open; }

Result<void, LinkError> SerialLink::open()
{
    if (m_open)
        return {};
    releaseDevice();
    if (m_portName.trimmed().isEmpty())
        return fail(LinkError(kMissing));
    const QString device = systemLocation(m_portName);
    // A file, a FIFO or a folder would open and then fail on the line settings.
    if (os::existsButNoDevice(device))
        return fail(LinkError(LinkFailure::NotTerminal, m_portName));

    auto *port = new QSerialPort(m_portName, this);
    // Set before opening too, so the line never runs at QSerialPort's defaults.
    if (m_baudRateIndex >= 0 && m_baudRateIndex < int(kBaudRates.size()))
        port->setBaudRate(kBaudRates[size_t(m_baudRateIndex)]);
    if (!m_ports->open(*port)) {
        const QSerialPort::SerialPortError error = port->error();
        delete port;
        // Checked apart from the error: QSerialPort takes its lock file before the device,
        // so a missing port can come back as a permission error while someone else tries it.
        if (error == QSerialPort::DeviceNotFoundError || !os::portExists(device))
            return fail(LinkError(kMissing));
        // QSerialPort says "permission" both for a device the user may not open and for one
        // that another program holds (its lock file, or its exclusive mode); only the
        // device's rights tell the two apart.
        if (error == QSerialPort::PermissionError) {
            if (os::lacksRights(device))
                return fail(LinkError(LinkFailure::PortDenied, os::deviceGroup(device)));
            return fail(LinkError(kBusy));
        }
        if (error == QSerialPort::UnsupportedOperationError) {
            if (!os::isTerminalDevice(device)) // /dev/null and the like
                return fail(LinkError(LinkFailure::NotTerminal, m_portName));
            return fail(LinkError(kSetCommState)); // the device opened but refused the line speed
        }
        return fail(LinkError(kSetupComm));
    }
    // Asked at once: what the device sends from now on must not count as left from before.
    const qint64 waiting = os::waitingInput(os::fileHandleOf(port->handle()));
    // QSerialPort's own exclusion is by path and does not stop root everywhere: another name
    // for the same device would get through.
    if (!os::claimExclusively(os::fileHandleOf(port->handle()))) {
        port->close();
        delete port;
        return fail(LinkError(kBusy));
    }

    m_port = port;
    if (const auto settings = applyLineSettings(); !settings.ok()) {
        releaseDevice();
        return settings;
    }

    connect(port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Only these end the feed; NoError comes too, and refused modem lines are harmless.
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
            stopFeed(true);
    });
    ++m_opening;
    m_open = true;
    m_inputAtOpen = waiting;
    m_feedStopped = false;
    m_leftover.clear();
    return {};
}

Result<void, LinkError> SerialLink::applyLineSettings()
{
    if (m_baudRateIndex < 0 || m_baudRateIndex >= int(kBaudRates.size()))
        return fail(LinkError(kSetCommState));
    if (!m_ports->applyLineSettings(*m_port, kBaudRates[size_t(m_baudRateIndex)]))
        return fail(LinkError(kSetCommState));
    m_port->setReadBufferSize(kReadBufferSize);
    os::raiseModemLines(os::fileHandleOf(m_port->handle()));
    return {};
}

Result<void, LinkError> SerialLink::close()
{
    if (!m_open) {
        releaseDevice();
        return {};
    }
    m_open = false;
    ++m_opening;
    m_leftover.clear();

    LinkFailure failure = LinkFailure::None;
    if (m_port) {
        if (!m_ports->lowerModemLines(*m_port))
            failure = kEscapeCommFunction;
        if (!m_port->clear(QSerialPort::AllDirections) && failure == LinkFailure::None)
            failure = kPurgeComm;
    }
    releaseDevice();
    if (failure != LinkFailure::None)
        return fail(LinkError(failure));
    return {};
}

void SerialLink::releaseDevice()
{
    if (m_port) {
        m_port->disconnect(this);
        m_port->close();
        m_port->deleteLater(); // we may be inside one of its signals
        m_port = nullptr;
    }
    if (m_stopping) {
        m_stopping->close();
        m_stopping->deleteLater();
        m_stopping = nullptr;
    }
}

void SerialLink::stopFeed(bool deliverArrived)
{
    if (!m_port || m_feedStopped)
        return;
    m_feedStopped = true;
    // QSerialPort keeps retrying a dead device and reporting each failure, which would
    // spin a core. Closing it inside its own error signal is not safe, so cut it off now
    // and close it on the next turn of the event loop.
    m_stopping = m_port;
    m_port->disconnect(this);
    m_port = nullptr;
    const quint64 opening = m_opening;
    QMetaObject::invokeMethod(
        this, [this, opening, deliverArrived] { finishStoppedFeed(opening, deliverArrived); },
        Qt::QueuedConnection);
}

void SerialLink::finishStoppedFeed(quint64 opening, bool deliverArrived)
{
    if (opening != m_opening || !m_stopping)
        return;
    // What arrived before a hang-up still belongs to the handler; after a failed read no
    // further receive event comes for this opening.
    if (deliverArrived)
        m_leftover += m_stopping->readAll();
    else
        m_leftover.clear();
    m_stopping->close();
    m_stopping->deleteLater();
    m_stopping = nullptr;
    if (!m_leftover.isEmpty())
        emit rxChar(m_leftover.size());
    if (opening == m_opening)
        emit feedStopped();
}

void SerialLink::onReadyRead()
{
    if (m_inWrite) {
        // The receive handler must not run inside a key press's write; it runs right after.
        m_rxDuringWrite = true;
        return;
    }
    emitPendingRx(m_opening);
}

void SerialLink::emitPendingRx(quint64 opening)
{
    if (opening != m_opening || !m_port)
        return;
    const qint64 count = bytesAvailable();
    if (count > 0)
        emit rxChar(count);
}

Result<void, LinkError> SerialLink::write(const QByteArray &data)
{
    if (!m_open || !m_port)
        return fail(LinkError(kWriteFailed));
    if (data.isEmpty())
        return {};

    QSerialPort *port = m_port;
    m_inWrite = true;
    bool ok = m_ports->write(*port, data) == data.size();
    const QDeadlineTimer deadline(kWriteMsPerChar * data.size() + kWriteMsConstant);
    while (ok && m_port == port && port->bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port->waitForBytesWritten(int(deadline.remainingTime())))
            ok = false;
    }
    ok = ok && m_port == port; // a hang-up during the wait loses the write
    m_inWrite = false;
    if (!ok && m_port == port)
        port->clear(QSerialPort::Output); // a key press must not go out late
    if (m_rxDuringWrite) {
        m_rxDuringWrite = false;
        const quint64 opening = m_opening;
        QMetaObject::invokeMethod(this, [this, opening] { emitPendingRx(opening); },
                                  Qt::QueuedConnection);
    }
    if (!ok)
        return fail(LinkError(kWriteFailed));
    return {};
}

Result<QByteArray, LinkError> SerialLink::read(qint64 maxCount)
{
    if (!m_open)
        return fail(LinkError(kReadFailed));
    QByteArray out;
    if (maxCount <= 0)
        return out;
    if (!m_leftover.isEmpty()) {
        out = m_leftover.left(maxCount);
        m_leftover.remove(0, out.size());
    }
    if (m_port && out.size() < maxCount) {
        const qint64 have = out.size();
        out.resize(maxCount);
        const qint64 got = m_ports->read(*m_port, out.data() + have, maxCount - have);
        if (got < 0) {
            stopFeed(false);
            return fail(LinkError(kReadFailed));
        }
        out.resize(have + got);
    }
    return out;
}

qint64 SerialLink::bytesAvailable() const
{
    return m_leftover.size() + (m_port ? m_port->bytesAvailable() : 0);
}

Result<QStringList, LinkError> SerialLink::portNames()
{
    // Enumerating asks every tty device in turn (about 12 ms of CPU here, once a second).
    // The answer can change only when the set of serial devices does (an adapter plugged in
    // or pulled), so a cheap key of that set decides whether to ask again.
    static std::mutex mutex;
    static QByteArray cachedKey;
    static QStringList cachedNames;
    const std::lock_guard lock(mutex);
    const QByteArray key = os::serialDeviceKey();
    if (!key.isEmpty() && key == cachedKey)
        return cachedNames;
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.portName();
    cachedNames = sortPortNames(names);
    cachedKey = key;
    return cachedNames;
}

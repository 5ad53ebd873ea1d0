// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "link/serialports.h"

#include <array>

#include <memory>

class QSerialPort;

// What failed, as a code: each program turns it into its own words.
enum class LinkFailure {
    None,
    PortMissing,        // the named port does not exist
    PortBusy,           // another program holds it (its lock or exclusive mode)
    PortDenied,         // the user may not open it; the detail names the device's group
    NotTerminal,        // the path is no terminal device (a file, a FIFO, /dev/null)
    SetupComm,          // the port cannot be opened for another reason
    SetCommState,       // the line settings were refused
    EscapeCommFunction, // the modem lines could not be switched off on closing
    PurgeComm,          // the buffers could not be discarded on closing
    Write,              // a key command could not be written
    Read,               // received characters could not be read
    PortList,           // the machine's list of serial ports cannot be read
};
Q_DECLARE_METATYPE(LinkFailure)

// Why an operation failed, as its Result says. The detail, where there is one, completes the
// message.
class LinkError
{
public:
    explicit LinkError(LinkFailure code, QString detail = {}) : m_code(code), m_detail(std::move(detail)) {}
    LinkFailure code() const { return m_code; }
    const QString &detail() const { return m_detail; }
    const char *what() const;

private:
    LinkFailure m_code;
    QString m_detail;
};

// The serial line to the counter: 8N1, no flow control, raw, exclusive, DTR and RTS on
// while open. Receive events arrive on the object's thread as rxChar(count); the handler
// reads. A read failure or a hang-up ends the receive events of that opening quietly.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr std::array<qint32, 15> kBaudRates{110,   300,   600,   1200,   2400,
                                                      4800,  9600,  14400, 19200,  38400,
                                                      56000, 57600, 115200, 128000, 256000};
    static constexpr int kDefaultBaudRateIndex = 8; // 19200 baud
    static constexpr qint64 kReadBufferSize = 2048;

    explicit SerialLink(QObject *parent = nullptr,
                        std::shared_ptr<SerialPorts> ports = SystemSerialPorts::instance());
    ~SerialLink() override; // closes quietly

    void setPortName(const QString &name);
    QString portName() const;
    void setBaudRateIndex(int index);
    int baudRateIndex() const;

    Result<void, LinkError> open();
    Result<void, LinkError> close(); // the device is released even when it fails
    // True from a successful open() until close(), even after a hang-up stopped the feed.
    bool isOpen() const;
    // Bytes that were in the line already when the port opened: left there from before.
    qint64 inputAtOpen() const { return m_inputAtOpen; }

    // Writes all of data and waits for it, at most 100 ms per character + 1000 ms.
    Result<void, LinkError> write(const QByteArray &data);
    // What has already arrived, at most maxCount, without waiting.
    Result<QByteArray, LinkError> read(qint64 maxCount);
    qint64 bytesAvailable() const;

    // The machine's serial ports, sorted as text without regard to case.
    static Result<QStringList, LinkError> portNames();
    // Where the device of a port name lives: a path as it is, a bare name where the system
    // keeps its serial devices (/dev, \\.\ on Windows).
    static QString systemLocation(const QString &name);
    // Whether the port's device is there now (a pulled adapter's is not).
    static bool portExists(const QString &name);
    // Whether the port's device, once gone, may come back under the name (a pseudo-terminal's
    // own path never does).
    static bool portMayComeBack(const QString &name);

signals:
    void rxChar(qint64 count); // characters waiting (>= 1)
    void feedStopped();        // a read failure or hang-up ended receive events for this opening

private:
    Result<void, LinkError> applyLineSettings();
    void releaseDevice();
    void stopFeed(bool deliverArrived);
    void finishStoppedFeed(quint64 opening, bool deliverArrived);
    void emitPendingRx(quint64 opening);
    void onReadyRead();

    std::shared_ptr<SerialPorts> m_ports;
    QSerialPort *m_port = nullptr;     // the device of the current opening, while it feeds
    QPointer<QSerialPort> m_stopping;  // a device whose feed stopped, closed on the next turn
    QString m_portName;
    int m_baudRateIndex = kDefaultBaudRateIndex;
    bool m_open = false;
    bool m_feedStopped = false;
    bool m_inWrite = false;
    bool m_rxDuringWrite = false;
    qint64 m_inputAtOpen = 0;
    quint64 m_opening = 0;  // tells deferred work of an earlier opening from the current one
    QByteArray m_leftover;  // received but unread when the feed stopped
};

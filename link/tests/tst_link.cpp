// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/seriallink.h"
#include "tests/support/faultyports.h"
#include "tests/support/pty.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

Q_DECLARE_METATYPE(FaultyPorts::Fault)

namespace {

template <typename T>
LinkFailure failureOf(const Result<T, LinkError> &result)
{
    return result.ok() ? LinkFailure::None : result.error().code();
}


// Reads every receive event's characters, as the window's handler does.
struct Reader
{
    QByteArray received;
    QList<qint64> counts;
    bool countMatchedRead = true;

    explicit Reader(SerialLink &link)
    {
        QObject::connect(&link, &SerialLink::rxChar, &link, [this, &link](qint64 count) {
            counts << count;
            const QByteArray chunk = link.read(count).value();
            countMatchedRead = countMatchedRead && count >= 1 && chunk.size() == count;
            received += chunk;
        });
    }
};

constexpr LinkFailure kMissing = LinkFailure::PortMissing;
constexpr LinkFailure kBusy = LinkFailure::PortBusy;

} // namespace

class TstLink : public QObject
{
    Q_OBJECT
private slots:
    void receivesWhatTheDeviceSends()
    {
        Pty pty;
        SerialLink link;
        Reader reader(link);
        link.setPortName(pty.path);
        QVERIFY(link.open().ok());
        QVERIFY(link.isOpen());

        const QByteArray lines = "F  10.000000 MHz\r\nF  10.000001 MHz\r\n";
        QVERIFY(pty.send(lines));
        QTRY_COMPARE(reader.received, lines);
        QVERIFY(reader.countMatchedRead);

        // A burst well over the read buffer arrives whole and in order.
        QByteArray burst;
        for (int i = 0; i < 600; ++i)
            burst += QByteArray::number(i).rightJustified(16, '0') + "\r\n";
        reader.received.clear();
        for (qsizetype at = 0; at < burst.size(); at += 1000)
            QVERIFY(pty.send(burst.mid(at, 1000)));
        QTRY_COMPARE(reader.received.size(), burst.size());
        QCOMPARE(reader.received, burst);
        QVERIFY(reader.countMatchedRead);
        QVERIFY(link.close().ok());
    }

    void writeDeliversExactBytes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("a key letter") << QByteArray("M");
        QTest::newRow("no line-end translation, no flow-control bytes eaten")
            << QByteArray("K\r\n\n\x11\x13\x00\xFF", 8);
    }
    void writeDeliversExactBytes()
    {
        QFETCH(QByteArray, data);
        Pty pty;
        SerialLink link;
        link.setPortName(pty.path);
        QVERIFY(link.open().ok());
        QVERIFY(link.write(data).ok());
        QCOMPARE(pty.receive(data.size() + 1, 200), data);
    }

    // A device that takes nothing (its input full) must not hang the key press: the write
    // gives up after its time-out, the port stays open and the key does not go out late.
    void writeGivesUpWhenTheLineIsStuck()
    {
        Pty pty;
        const int slave =
            ::open(pty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(slave >= 0);
        SerialLink link;
        link.setPortName(pty.path);
        QVERIFY(link.open().ok());
        // Fill the line until it stays full; the kernel frees room behind a first refusal.
        const QByteArray filler(4096, 'x');
        for (int refusals = 0; refusals < 5;) {
            if (::write(slave, filler.constData(), size_t(filler.size())) > 0) {
                refusals = 0;
            } else {
                ++refusals;
                pollfd room{slave, POLLOUT, 0};
                ::poll(&room, 1, 20); // room freed, or a refusal that stands
            }
        }
        ::close(slave);

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(failureOf(link.write("M")), LinkFailure::Write);
        QVERIFY2(timer.elapsed() >= 1000 && timer.elapsed() < 3000,
                 qPrintable(QString::number(timer.elapsed())));
        QVERIFY(link.isOpen());

        while (!pty.receive(1 << 16, 100).isEmpty()) {
        }
        QVERIFY(link.write("K").ok());
        QCOMPARE(pty.receive(2, 300), QByteArray("K"));
    }

    void lineSettingsApplied_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<speed_t>("speed");
        QTest::newRow("default, 19200") << -1 << speed_t(B19200);
        QTest::newRow("index 0, 110") << 0 << speed_t(B110);
        QTest::newRow("index 12, 115200") << 12 << speed_t(B115200);
    }
    void lineSettingsApplied()
    {
        QFETCH(int, index);
        QFETCH(speed_t, speed);
        Pty pty;
        // Opened before the link so that its exclusive hold does not keep the test out.
        const int slave = ::open(pty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(slave >= 0);
        SerialLink link;
        link.setPortName(pty.path);
        if (index >= 0)
            link.setBaudRateIndex(index);
        QVERIFY(link.open().ok());

        termios t{};
        QCOMPARE(::tcgetattr(slave, &t), 0);
        ::close(slave);
        QCOMPARE(::cfgetispeed(&t), speed);
        QCOMPARE(::cfgetospeed(&t), speed);
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QVERIFY(t.c_cflag & CREAD);
        QCOMPARE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), tcflag_t(0));
        QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
        QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    }

    void missingPortNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("absent path") << "/dev/qv274-no-such-port";
        QTest::newRow("Windows name") << "COM7";
        QTest::newRow("empty") << "";
    }
    void missingPortNamed()
    {
        QFETCH(QString, name);
        SerialLink link;
        link.setPortName(name);
        QCOMPARE(failureOf(link.open()), kMissing);
        QVERIFY(!link.isOpen());
    }

    // Something that is there but is no serial port is named as such, rather than opened
    // and then failing on the line settings.
    void notATerminal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("/dev/null") << "null";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("regular file") << "file";
        QTest::newRow("folder") << "folder";
    }
    void notATerminal()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("port");
        if (kind == "null")
            path = "/dev/null";
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "file")
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        else
            QVERIFY(QDir(dir.path()).mkdir("port"));
        SerialLink link;
        link.setPortName(path);
        const auto opened = link.open();
        if (opened.ok())
            QFAIL("opened");
        QCOMPARE(opened.error().code(), LinkFailure::NotTerminal);
        QCOMPARE(opened.error().detail(), path);
        QVERIFY(!link.isOpen());
        if (kind == "fifo" || kind == "file")
            QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isSymLink()); // left as it was
    }

    // A port the user may not open is told apart from a port another program holds, and
    // the group that may open it is named. Root may open anything, so as root the test
    // takes the rights of nobody for the opening.
    void noRightsIsNotBusy()
    {
        Pty pty;
        const QByteArray device = QFile::encodeName(pty.path);
        const bool root = ::geteuid() == 0;
        QCOMPARE(::chmod(device.constData(), root ? 0600 : 0), 0); // for the owner alone, or no one
        struct stat st{};
        QCOMPARE(::stat(device.constData(), &st), 0);
        LinkFailure failure = LinkFailure::None;
        QString detail;
        {
            if (root)
                QCOMPARE(::seteuid(65534), 0);
            SerialLink link;
            link.setPortName(pty.path);
            if (const auto opened = link.open(); !opened.ok()) {
                failure = opened.error().code();
                detail = opened.error().detail();
            }
            if (root)
                QCOMPARE(::seteuid(0), 0);
        }
        QCOMPARE(failure, LinkFailure::PortDenied);
        const group *owner = ::getgrgid(st.st_gid);
        QCOMPARE(detail, st.st_gid == 0 || !owner ? QString() : QString::fromLocal8Bit(owner->gr_name));

        ::chmod(device.constData(), 0620);
        SerialLink link; // with the rights, it opens
        link.setPortName(pty.path);
        QCOMPARE(failureOf(link.open()), LinkFailure::None);
    }

    // A second opener is kept out while the port is held, whatever name it uses, and gets
    // in once the port is closed.
    void heldPortIsBusy_data()
    {
        QTest::addColumn<bool>("viaSymlink");
        QTest::newRow("same path") << false;
        QTest::newRow("another name for the device") << true;
    }
    void heldPortIsBusy()
    {
        QFETCH(bool, viaSymlink);
        Pty pty;
        QTemporaryDir dir;
        QString second = pty.path;
        if (viaSymlink) {
            second = dir.filePath("counter");
            QVERIFY(QFile::link(pty.path, second));
        }
        SerialLink first;
        first.setPortName(pty.path);
        QVERIFY(first.open().ok());

        SerialLink other;
        other.setPortName(second);
        QCOMPARE(failureOf(other.open()), kBusy);
        QVERIFY(!other.isOpen());
        QVERIFY(first.write("M").ok()); // the holder is undisturbed
        QCOMPARE(pty.receive(1), QByteArray("M"));

        QVERIFY(first.close().ok());
        QVERIFY(other.open().ok());
        QVERIFY(other.isOpen());
    }

    // The other end going away ends the feed once, leaves the port shown open and the CPU
    // idle; closing is quiet and opening again brings the feed back.
    void hangUpStopsFeedQuietly()
    {
        auto pty = std::make_unique<Pty>();
        SerialLink link;
        Reader reader(link);
        QSignalSpy stopped(&link, &SerialLink::feedStopped);
        link.setPortName(pty->path);
        QVERIFY(link.open().ok());
        pty->send("F  10.000000 MHz\r\n");
        QTRY_COMPARE(reader.received, QByteArray("F  10.000000 MHz\r\n"));

        pty->hangUp();
        QVERIFY(stopped.wait(2000));
        QVERIFY(link.isOpen());

        const double before = processCpuSeconds();
        QTest::qWait(1000);
        const double used = processCpuSeconds() - before;
        QVERIFY2(used < 0.2, qPrintable(QString("%1 s of CPU in 1 s idle").arg(used)));
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(failureOf(link.write("M")), LinkFailure::Write);

        QCOMPARE(failureOf(link.close()), LinkFailure::None);
        QVERIFY(!link.isOpen());

        pty = std::make_unique<Pty>();
        link.setPortName(pty->path);
        QVERIFY(link.open().ok());
        reader.received.clear();
        pty->send("F  10.000001 MHz\r\n");
        QTRY_COMPARE(reader.received, QByteArray("F  10.000001 MHz\r\n"));
        QCOMPARE(stopped.size(), 1);
    }

    // Characters that arrive while a key is being written are handed over after the write,
    // never from inside it.
    void receiveWaitsForWrite()
    {
        Pty pty;
        SerialLink link;
        bool inWrite = false;
        bool nested = false;
        QByteArray received;
        connect(&link, &SerialLink::rxChar, &link, [&](qint64 count) {
            nested = nested || inWrite;
            received += link.read(count).value();
        });
        const Pty::Unread unread(pty);
        link.setPortName(pty.path);
        QVERIFY(link.open().ok());
        const QByteArray line = "F  10.000000 MHz\r\n";
        QVERIFY(pty.send(line));
        QVERIFY(unread.waitFor(int(line.size()))); // it reaches the driver while no event is handled
        inWrite = true;
        QVERIFY(link.write("U").ok());
        inWrite = false;
        QTRY_COMPARE(received, line);
        QVERIFY(!nested);
    }

    // Each injected fault gives its message once and leaves the link as the real failure
    // would.
    void injectedFault_data()
    {
        QTest::addColumn<FaultyPorts::Fault>("fault");
        QTest::addColumn<LinkFailure>("failure");
        QTest::addColumn<bool>("openAfter");
        QTest::newRow("open") << FaultyPorts::Fault::Open << LinkFailure::SetupComm << false;
        QTest::newRow("settings") << FaultyPorts::Fault::SetCommState << LinkFailure::SetCommState
                                  << false;
        QTest::newRow("close") << FaultyPorts::Fault::Close << LinkFailure::EscapeCommFunction
                               << false;
        QTest::newRow("write") << FaultyPorts::Fault::Write << LinkFailure::Write << true;
        QTest::newRow("read") << FaultyPorts::Fault::Read << LinkFailure::Read << true;
        QTest::newRow("port list") << FaultyPorts::Fault::PortList << LinkFailure::PortList << false;
    }
    void injectedFault()
    {
        QFETCH(FaultyPorts::Fault, fault);
        QFETCH(LinkFailure, failure);
        QFETCH(bool, openAfter);
        using F = FaultyPorts::Fault;

        Pty pty;
        const auto ports = FaultyPorts::make();
        SerialLink link(nullptr, ports);
        QSignalSpy stopped(&link, &SerialLink::feedStopped);
        link.setPortName(pty.path);
        if (fault == F::Close || fault == F::Write || fault == F::Read)
            QVERIFY(link.open().ok());
        const auto operation = [&] {
            switch (fault) {
            case F::Open:
            case F::SetCommState: return failureOf(link.open());
            case F::Close: return failureOf(link.close());
            case F::Write: return failureOf(link.write("K"));
            case F::Read: return failureOf(link.read(1));
            case F::PortList: return failureOf(ports->names());
            case F::None: break;
            }
            return LinkFailure::None;
        };

        ports->failNext(fault);
        QCOMPARE(operation(), failure);
        QCOMPARE(link.isOpen(), openAfter);
        QCOMPARE(operation(), LinkFailure::None); // consumed once

        switch (fault) {
        case F::Open:
        case F::SetCommState: // the retry above opened: nothing was left held
            QVERIFY(link.isOpen());
            break;
        case F::Close: {
            SerialLink other; // released although close() threw
            other.setPortName(pty.path);
            QVERIFY(other.open().ok());
            break;
        }
        case F::Write: // the failed write sent nothing
            QCOMPARE(pty.receive(2, 200), QByteArray("K"));
            break;
        case F::Read: // like a read failure: the feed ends quietly, the port looks open
            QVERIFY(stopped.wait(1000));
            QVERIFY(link.isOpen());
            QTest::qWait(50);
            QCOMPARE(stopped.size(), 1);
            QVERIFY(link.close().ok());
            break;
        default:
            break;
        }
        if (fault != F::Read)
            QCOMPARE(stopped.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstLink)
#include "tst_link.moc"

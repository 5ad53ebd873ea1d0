// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/panelcontroller.h"
#include "link/portlistpoller.h"
#include "tests/support/faultyports.h"
#include "tests/support/files.h"
#include "tests/support/hostilefiles.h"
#include "tests/support/pty.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Display = DisplayVisibility::Display;

// A controller with a pseudo-terminal playing the counter, its failures, process-control
// requests and save dialogs captured.
struct Rig
{
    QTemporaryDir data; // the user's data folder: where the recording's journal goes
    Pty pty;
    std::shared_ptr<FaultyPorts> ports = FaultyPorts::make();
    PanelController c{nullptr, ports};
    bool alternate = false;
    QList<Failure> failures;
    QList<PortNotice> notices;
    int restarts = 0;
    int exits = 0;
    QStringList answers; // one per save dialog; "" cancels
    QStringList suggestions;

    Rig()
    {
        c.setJournalFolder(data.filePath("journal"));
        c.setAlternateModeSource([this] { return alternate; });
        c.setProcessControl([this] {
            ++restarts;
            return Result<void, RestartError>();
        }, [this] { ++exits; });
        c.setSaveDialog([this](const QString &suggested) {
            suggestions << suggested;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        QObject::connect(&c, &PanelController::failed, &c, [this](const Failure &f) { failures << f; });
        QObject::connect(&c, &PanelController::portNoticeChanged, &c,
                         [this](const PortNotice &n) { notices << n; });
        c.start();
    }
    // The journals in the data folder, finished or not.
    QStringList journals() const
    {
        return QDir(data.path() + "/journal").entryList({"*.journal*"}, QDir::Files);
    }
    const PanelState &s() const { return c.state(); }
    bool open()
    {
        c.openPort(pty.path);
        return s().portOpen;
    }
    // Sends one chunk and waits until the receive handling has taken all of it in.
    bool feed(const QByteArray &chunk)
    {
        const qint64 target = c.bytesReceived() + chunk.size();
        return pty.send(chunk) && QTest::qWaitFor([&] { return c.bytesReceived() >= target; }, 3000);
    }
    bool line(const QByteArray &text) { return feed(text + "\r\n"); }
    // Hold pressed (or released) by the user, then a clock tick.
    void hold(bool down)
    {
        c.setHold(down);
        c.clockTick();
    }
};

// The value fields of a record file, each line checked for its number and time form.
QList<QByteArray> recordValues(const QByteArray &file)
{
    QList<QByteArray> values;
    const QRegularExpression clock("^\\d{1,2}:\\d{1,2}:\\d{1,2},\\d{1,3}$");
    QList<QByteArray> lines = file.split('\n');
    if (lines.isEmpty() || !lines.takeLast().isEmpty())
        return {"<no final line end>"};
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].endsWith('\r'))
            return {"<no CR>"};
        const QList<QByteArray> fields = lines[i].chopped(1).split(';');
        if (fields.size() != 3 || fields[0] != QByteArray::number(i)
            || !clock.match(QString::fromLatin1(fields[1])).hasMatch())
            return {"<bad line " + lines[i] + ">"};
        values << fields[2];
    }
    return values;
}

} // namespace

Q_DECLARE_METATYPE(Display)
Q_DECLARE_METATYPE(Failure::Kind)

class TstController : public QObject
{
    Q_OBJECT
private slots:
    // Which display the user sees follows from the state alone.
    void visibility_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<bool>("alternateAtHold");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<Display>("shown");
        QTest::addColumn<bool>("liveLcdVisible");
        QTest::newRow("live LCD") << false << false << false << Display::LiveLcd << true;
        QTest::newRow("alternate: live label") << false << false << true << Display::LiveLabel << false;
        QTest::newRow("hold: held LCD") << true << false << false << Display::HeldLcd << true;
        QTest::newRow("hold, alternate on later") << true << false << true << Display::HeldLcd << false;
        QTest::newRow("hold in alternate: held label") << true << true << true << Display::HeldLabel << false;
        QTest::newRow("alternate off during hold") << true << true << false << Display::LiveLcd << true;
    }
    void visibility()
    {
        QFETCH(bool, hold);
        QFETCH(bool, alternateAtHold);
        QFETCH(bool, applied);
        QFETCH(Display, shown);
        QFETCH(bool, liveLcdVisible);
        PanelState s;
        s.hold = hold;
        s.alternateAtHold = alternateAtHold;
        s.appliedAlternate = applied;
        const DisplayVisibility v = displayVisibility(s);
        QCOMPARE(v.shown(), shown);
        QCOMPARE(v.liveLcd, liveLcdVisible);
        QCOMPARE(v.liveLabel, !hold);
        QCOMPARE(v.heldLabel, hold);
    }

    // Hold on and off with alternate mode as it is at the start of hold and afterwards.
    void holdSequences_data()
    {
        QTest::addColumn<bool>("alternateAtHold");
        QTest::addColumn<bool>("alternateAfter");
        QTest::addColumn<Display>("shownInHold");
        QTest::addColumn<bool>("copyEnabled");
        QTest::addColumn<bool>("recordEnabled");
        QTest::addColumn<Display>("shownAfter");
        QTest::newRow("plain") << false << false << Display::HeldLcd << true << false << Display::LiveLcd;
        QTest::newRow("alternate on during hold") << false << true << Display::HeldLcd << true << false
                                                  << Display::LiveLabel;
        QTest::newRow("alternate") << true << true << Display::HeldLabel << false << true << Display::LiveLabel;
        QTest::newRow("alternate off during hold") << true << false << Display::LiveLcd << false << true
                                                   << Display::LiveLcd;
    }
    void holdSequences()
    {
        QFETCH(bool, alternateAtHold);
        QFETCH(bool, alternateAfter);
        QFETCH(Display, shownInHold);
        QFETCH(bool, copyEnabled);
        QFETCH(bool, recordEnabled);
        QFETCH(Display, shownAfter);
        Rig rig;
        QVERIFY(rig.open());
        QVERIFY(rig.line("F  10.000000 MHz"));
        rig.alternate = alternateAtHold;
        rig.c.clockTick();
        rig.hold(true);
        rig.alternate = alternateAfter;
        rig.c.clockTick();
        QVERIFY(rig.line("F  99.999999 MHz")); // the live displays go on underneath
        QCOMPARE(rig.c.visibility().shown(), shownInHold);
        QCOMPARE(rig.s().heldLine, QByteArray("F  10.000000 MHz"));
        QCOMPARE(rig.s().heldLabelText, QByteArray("F  10.000000 MHz"));
        QCOMPARE(rig.s().heldLcdText, alternateAtHold ? QByteArray() : QByteArray("F  10.000000 MHz"));
        QCOMPARE(rig.s().liveLcdText, QByteArray("F  99.999999 MHz"));
        QCOMPARE(rig.s().copyEnabled, copyEnabled);
        QCOMPARE(rig.s().recordEnabled, recordEnabled);
        QCOMPARE(rig.s().indicator, 1); // stands still in hold

        rig.c.setHold(false);
        // Released: both live displays shown at once; the next tick applies alternate mode.
        QCOMPARE(rig.c.visibility().shown(), Display::LiveLcd);
        QVERIFY(rig.c.visibility().liveLabel);
        rig.c.clockTick();
        QCOMPARE(rig.c.visibility().shown(), shownAfter);
        QCOMPARE(rig.s().heldLcdText, QByteArray());
        QVERIFY(!rig.s().copyEnabled && rig.s().recordEnabled);
    }

    void openAndClose()
    {
        Rig rig;
        QSignalSpy changed(&rig.c, &PanelController::stateChanged);
        QVERIFY(!rig.s().keysEnabled() && !rig.s().holdEnabled && !rig.s().recordEnabled);
        QCOMPARE(rig.c.baudRateIndex(), 8);
        QVERIFY(rig.open());
        QVERIFY(rig.s().keysEnabled() && rig.s().holdEnabled && rig.s().recordEnabled);
        QVERIFY(!rig.s().copyEnabled);
        QVERIFY(changed.size() >= 1);
        QCOMPARE(rig.s().liveLcdText, PanelState::kOfflineText); // until a line arrives
        QCOMPARE(rig.s().liveLabelText, QByteArray("QV-274 OFFLINE"));

        QVERIFY(rig.line("F  10.000000 MHz"));
        rig.hold(true);
        rig.c.closePort();
        const PanelState &s = rig.s();
        QVERIFY(!s.portOpen && !s.keysEnabled() && !s.holdEnabled && !s.recordEnabled && !s.copyEnabled);
        QVERIFY(s.hold); // stays down, disabled; the held LCD stays on screen
        QCOMPARE(rig.c.visibility().shown(), Display::HeldLcd);
        QCOMPARE(s.liveLcdText, PanelState::kOfflineText);
        QCOMPARE(s.liveLabelText, PanelState::kOfflineText);
        QCOMPARE(s.indicator, 0);
        QVERIFY(!rig.c.link().isOpen());

        QVERIFY(rig.open()); // hold and record enabled together, copy still disabled
        QVERIFY(rig.s().hold && rig.s().holdEnabled && rig.s().recordEnabled && !rig.s().copyEnabled);
        rig.hold(false);
        QCOMPARE(rig.s().liveLcdText, PanelState::kOfflineText); // no line since the closing
        QVERIFY(rig.line("F  10.000001 MHz"));
        QCOMPARE(rig.s().indicator, 2); // the step count went on from before the closing
        QVERIFY(rig.failures.isEmpty());
    }

    // Each row is a run of chunks, each fed as one receive event.
    void receive_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QByteArray>("live");
        QTest::addColumn<int>("indicator");
        const QByteArray a = "F  10.000000 MHz", b = "F  20.000000 MHz";
        QTest::newRow("one line") << QList<QByteArray>{a + "\r\n"} << a << 1;
        QTest::newRow("two lines, one chunk: one step") << QList<QByteArray>{a + "\r\n" + b + "\r\n"} << b << 1;
        QTest::newRow("a line still arriving") << QList<QByteArray>{"F  10.00"} << PanelState::kOfflineText << 0;
        QTest::newRow("CR LF split: CR is the 17th character")
            << QList<QByteArray>{a + "\r"} << QByteArray(a + "\r") << 0;
        QTest::newRow("CR LF split, completed") << QList<QByteArray>{a + "\r", "\n"} << a << 1;
        QTest::newRow("short line steps, never shows") << QList<QByteArray>{"12345\r\n"} << PanelState::kOfflineText << 1;
        QTest::newRow("20 characters whole") << QList<QByteArray>{"F  10.000000 MHz+4ch\r\n"}
                                             << QByteArray("F  10.000000 MHz+4ch") << 1;
        QTest::newRow("lone LF is a character") << QList<QByteArray>{"F  10.000\n000 MHz\r\n"}
                                                << QByteArray("F  10.000\n000 MHz") << 1;
        QList<QByteArray> eleven;
        for (int i = 0; i < 11; ++i)
            eleven << a + "\r\n";
        QTest::newRow("10 wraps to 1") << eleven << a << 1;
    }
    void receive()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QByteArray, live);
        QFETCH(int, indicator);
        Rig rig;
        QVERIFY(rig.open());
        for (const QByteArray &chunk : chunks)
            QVERIFY(rig.feed(chunk));
        QCOMPARE(rig.s().liveLcdText, live);
        QCOMPARE(rig.s().liveLabelText, live == PanelState::kOfflineText ? QByteArray("QV-274 OFFLINE") : live);
        QCOMPARE(rig.s().indicator, indicator);
    }

    // Every display line once, when it completes: several in one chunk, one cut in two.
    void completedLinesReachListeners()
    {
        Rig rig;
        QSignalSpy lines(&rig.c, &PanelController::lineCompleted);
        QVERIFY(rig.open());
        QVERIFY(rig.feed("F  10.000001 MHz\r\nF  10.000002 MHz\r\nshort\r\nF  10.0000"));
        QVERIFY(rig.feed("03 MHz\r"));
        QVERIFY(rig.feed("\n"));
        rig.hold(true); // hold freezes the display, not the readings
        QVERIFY(rig.line("F  10.000004 MHz"));
        QStringList got;
        for (const QList<QVariant> &args : std::as_const(lines))
            got << args.first().toString();
        QCOMPARE(got, (QStringList{"F  10.000001 MHz", "F  10.000002 MHz", "F  10.000003 MHz", "F  10.000004 MHz"}));
    }

    void keysSendTheirLetters()
    {
        Rig rig;
        QVERIFY(rig.open());
        rig.pty.drain();
        for (char letter : {'M', 'U', 'D', 'K', 'A', 'C'})
            rig.c.sendKey(letter);
        QCOMPARE(rig.pty.receive(6), QByteArray("MUDKAC"));
        QCOMPARE(rig.pty.drain(), QByteArray()); // nothing before, between or after
        rig.hold(true);
        rig.c.sendKey('M'); // keys still work in hold
        QCOMPARE(rig.pty.receive(1), QByteArray("M"));
    }

    void copyTexts_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("copied");
        QTest::addColumn<QByteArray>("number");
        QTest::newRow("frequency") << QByteArray("F  10.000000 MHz") << QByteArray("F  10.000000 MHz")
                                   << QByteArray("10.000000");
        QTest::newRow("offline text") << QByteArray() << PanelState::kOfflineText << QByteArray("274");
        QTest::newRow("stop and comma stay") << QByteArray("V     1.234,5 mV") << QByteArray("V     1.234,5 mV")
                                             << QByteArray("1.234,5");
        QTest::newRow("minus goes") << QByteArray("U        -1,5 V ") << QByteArray("U        -1,5 V ")
                                    << QByteArray("1,5");
        QTest::newRow("no digits: clipboard kept") << QByteArray("  MENU: GATE    ") << QByteArray("  MENU: GATE    ")
                                                   << QByteArray();
    }
    void copyTexts()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, copied);
        QFETCH(QByteArray, number);
        Rig rig;
        QVERIFY(rig.open());
        if (!line.isEmpty())
            QVERIFY(rig.line(line));
        rig.hold(true);
        QVERIFY(rig.line("F  88.888888 MHz"));
        QCOMPARE(rig.c.copyLineText(), copied);
        QCOMPARE(rig.c.copyNumberText().value_or(QByteArray()), number);
        QCOMPARE(rig.c.copyNumberText().has_value(), !number.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<LinkFailure>("failure");
        QTest::addColumn<bool>("openAfter");
        QTest::newRow("no such port") << "missing" << LinkFailure::PortMissing << false;
        QTest::newRow("held by another") << "busy" << LinkFailure::PortBusy << false;
        QTest::newRow("line settings refused") << "settings" << LinkFailure::SetCommState << false;
        QTest::newRow("write") << "write" << LinkFailure::Write << true;
        QTest::newRow("read: closed without a box") << "read" << LinkFailure::None << false;
        QTest::newRow("close: self-restart") << "close" << LinkFailure::None << false;
        QTest::newRow("window closing: exit") << "exit" << LinkFailure::None << false;
        QTest::newRow("port list") << "list" << LinkFailure::PortList << false;
    }
    void failures()
    {
        QFETCH(QString, how);
        QFETCH(LinkFailure, failure);
        QFETCH(bool, openAfter);
        Rig rig;
        SerialLink other;
        if (how == "missing") {
            rig.c.openPort("/dev/qv274-no-such-port");
        } else if (how == "busy") {
            other.setPortName(rig.pty.path);
            QVERIFY(other.open().ok());
            QVERIFY(!rig.open());
        } else if (how == "settings") {
            rig.ports->failNext(FaultyPorts::Fault::SetCommState);
            QVERIFY(!rig.open());
        } else if (how == "list") {
            rig.ports->failNext(FaultyPorts::Fault::PortList);
            rig.c.refreshPorts();
            rig.c.refreshPorts(); // reported once per run of failures
        } else {
            QVERIFY(rig.open());
            QVERIFY(rig.line("F  10.000000 MHz"));
            if (how == "write") {
                rig.ports->failNext(FaultyPorts::Fault::Write);
                rig.c.sendKey('M');
            } else if (how == "read") {
                // A failed read is a lost device: closed as by the close button, told in
                // the notice. A bare pseudo-terminal path is not waited for: a new one under
                // that number would be another program's.
                rig.ports->failNext(FaultyPorts::Fault::Read);
                rig.pty.send("F  20.000000 MHz\r\n");
                QTRY_VERIFY(!rig.s().portOpen);
                QCOMPARE(rig.notices.size(), 1);
                QCOMPARE(rig.notices[0].kind, PortNotice::Kind::Lost);
                QVERIFY(!rig.notices[0].awaited);
                QCOMPARE(rig.s().liveLcdText, PanelState::kOfflineText);
                QCOMPARE(rig.restarts, 0);
            } else if (how == "close") {
                rig.ports->failNext(FaultyPorts::Fault::Close);
                rig.c.closePort();
                QCOMPARE(rig.restarts, 1);
            } else if (how == "exit") {
                rig.ports->failNext(FaultyPorts::Fault::Close);
                QVERIFY(!rig.c.closeForExit());
                QCOMPARE(rig.exits, 1);
            }
        }
        const QList<Failure> expected = failure == LinkFailure::None
                                            ? QList<Failure>{}
                                            : QList<Failure>{{Failure::Kind::Link, failure, {}}};
        QCOMPARE(rig.failures, expected);
        QCOMPARE(rig.c.link().isOpen(), openAfter);
        if (how != "exit") // the window is gone: nothing is left to show the state
            QCOMPARE(rig.s().portOpen, openAfter);
        if (!openAfter && how != "close" && how != "exit")
            QVERIFY(!rig.s().keysEnabled() && !rig.s().holdEnabled && !rig.s().recordEnabled);
        if (how == "read") { // opening again restores the feed
            QVERIFY(rig.open());
            QVERIFY(rig.line("F  30.000000 MHz"));
            QCOMPARE(rig.s().liveLcdText, QByteArray("F  30.000000 MHz"));
        }
    }

    void recording()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        Rig rig;
        QSignalSpy counts(&rig.c, &PanelController::recordCountChanged);
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QVERIFY(rig.s().recording && !rig.s().holdEnabled);
        QVERIFY(rig.feed("F  10.000000 MHz")); // split before its CR LF: recorded once
        QVERIFY(rig.feed("\r\n"));
        QVERIFY(rig.line("  MENU: GATE    ")); // no digits: empty value
        QVERIFY(rig.line("V     1.234,5 mV"));
        QVERIFY(rig.line("short 1.0")); // never a display line
        QCOMPARE(rig.c.recordCountText(), QString("2"));
        QCOMPARE(counts.size(), 3);
        QCOMPARE(counts.first().first().toString(), QString("0")); // the first record is 0
        QVERIFY(!QFile::exists(path)); // nothing is written while recording

        rig.answers << path;
        rig.c.setRecording(false);
        QCOMPARE(rig.suggestions, QStringList{"QV_274 LogFile"});
        QCOMPARE(recordValues(readAll(path)), (QList<QByteArray>{"10,000000", "", "1,234,5"}));
        QCOMPARE(rig.c.recordCountText(), QString());
        QCOMPARE(rig.c.records().count(), 0);
        QVERIFY(!rig.s().recording && rig.s().holdEnabled);

        // A second recording to the same name replaces the file; the dialog offers that name.
        rig.c.setRecording(true);
        QCOMPARE(readAll(path).count('\n'), 3); // starting does not touch the file
        QVERIFY(rig.line("F  11.000000 MHz"));
        rig.answers << path;
        rig.c.setRecording(false);
        QCOMPARE(rig.suggestions.last(), path);
        QCOMPARE(recordValues(readAll(path)), QList<QByteArray>{"11,000000"});

        // Cancelled: nothing written, the list and the count emptied.
        rig.c.setRecording(true);
        QVERIFY(rig.line("F  12.000000 MHz"));
        rig.c.setRecording(false);
        QCOMPARE(recordValues(readAll(path)), QList<QByteArray>{"11,000000"});
        QCOMPARE(rig.c.records().count(), 0);
        QCOMPARE(rig.c.recordCountText(), QString());

        // No records, confirmed: an empty file.
        rig.c.setRecording(true);
        rig.answers << path;
        rig.c.setRecording(false);
        QCOMPARE(readAll(path), QByteArray());
        QVERIFY(rig.failures.isEmpty());
    }

    // A save that fails names the file and the system's reason, keeps the records and the
    // journal, leaves what was at the target as it was, and offers the dialog again until
    // the file is written or the user cancels.
    void saveFailureOffersTheDialogAgain_data()
    {
        QTest::addColumn<QString>("target");  // the first name the user gives
        QTest::addColumn<bool>("thenWritten"); // the second answer: a good name, or cancel
        QTest::addColumn<Failure::Kind>("kind");
        QTest::newRow("under a file, then written") << "not-a-folder/run.csv" << true << Failure::Kind::RecordFile;
        QTest::newRow("under a file, then cancelled") << "not-a-folder/run.csv" << false << Failure::Kind::RecordFile;
        QTest::newRow("a FIFO is never replaced") << "fifo.csv" << true << Failure::Kind::RecordNotRegular;
        // "/dev/null" typed in the dialog, which adds the suffix: a new file among the devices.
        QTest::newRow("/dev/null.csv is refused") << "/dev/null.csv" << true << Failure::Kind::RecordSystemFolder;
        QTest::newRow("a link into /dev is refused") << "devlink/run.csv" << false << Failure::Kind::RecordSystemFolder;
    }
    void saveFailureOffersTheDialogAgain()
    {
        QFETCH(QString, target);
        QFETCH(bool, thenWritten);
        QFETCH(Failure::Kind, kind);
        QTemporaryDir dir;
        writeBytes(dir.filePath("not-a-folder"), "old"); // a target under a file: even root fails
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo.csv")).constData(), 0600), 0);
        QVERIFY(QFile::link("/dev", dir.filePath("devlink")));
        Rig rig;
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(rig.line("F  10.000001 MHz"));
        const QByteArray records = rig.c.records().fileContents();
        QStringList seenAtFailure; // what the journal folder held while the box was up
        int countAtFailure = -1;
        QObject::connect(&rig.c, &PanelController::failed, &rig.c, [&] {
            seenAtFailure = rig.journals();
            countAtFailure = rig.c.records().count();
        });
        const QString bad = QDir(dir.path()).filePath(target);
        const QString good = dir.filePath("run.csv");
        rig.answers << bad << (thenWritten ? good : QString());
        rig.c.setRecording(false);

        QCOMPARE(rig.failures.size(), 1);
        QCOMPARE(rig.failures[0].kind, kind);
        QCOMPARE(rig.failures[0].path, bad);
        if (kind == Failure::Kind::RecordFile)
            QVERIFY(!rig.failures[0].detail.isEmpty()); // the system's reason
        if (kind == Failure::Kind::RecordSystemFolder) {
            QCOMPARE(rig.failures[0].detail, QString("/dev"));
            QVERIFY(!QFileInfo::exists(bad));
        }
        QCOMPARE(countAtFailure, 2);         // kept while the box is up
        QCOMPARE(seenAtFailure.size(), 1);   // and so is the journal
        QCOMPARE(rig.suggestions, (QStringList{"QV_274 LogFile", bad})); // the dialog again
        QCOMPARE(readAll(dir.filePath("not-a-folder")), QByteArray("old"));
        QVERIFY(QFileInfo(dir.filePath("fifo.csv")).exists() && !QFileInfo(dir.filePath("fifo.csv")).isFile());
        QCOMPARE(readAll(good), thenWritten ? records : QByteArray("<unreadable>"));
        // Written or given up: the list, the count and the journal are gone.
        QCOMPARE(rig.c.records().count(), 0);
        QCOMPARE(rig.c.recordCountText(), QString());
        QCOMPARE(rig.journals(), QStringList());
        QVERIFY(!rig.s().recording && rig.s().holdEnabled);
    }

    // Every display line is recorded once, when its CR LF arrives, stamped with that time;
    // the display still follows every chunk.
    void recordsEachLineOnce_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("values");
        const QByteArray a = "F  10.000000 MHz", b = "F  20.000000 MHz", c = "F  30.000000 MHz";
        QTest::newRow("split before its CR LF") << QList<QByteArray>{a, "\r\n"} << QList<QByteArray>{"10,000000"};
        QTest::newRow("split between CR and LF") << QList<QByteArray>{a + "\r", "\n"} << QList<QByteArray>{"10,000000"};
        QTest::newRow("three lines in one chunk")
            << QList<QByteArray>{a + "\r\n" + b + "\r\n" + c + "\r\n"}
            << QList<QByteArray>{"10,000000", "20,000000", "30,000000"};
        QTest::newRow("chunks cut anywhere")
            << QList<QByteArray>{"F  10.0", "00000 MHz\r\nF  20.000000 M", "Hz\r", "\nF  30"}
            << QList<QByteArray>{"10,000000", "20,000000"};
    }
    void recordsEachLineOnce()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, values);
        Rig rig;
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QList<QByteArray> shown;
        QObject::connect(&rig.c, &PanelController::liveTextChanged, &rig.c,
                         [&](const QByteArray &line) { shown << line; });
        for (const QByteArray &chunk : chunks)
            QVERIFY(rig.feed(chunk));
        QList<QByteArray> got;
        for (const QByteArray &line : rig.c.records().lines())
            got << line.split(';').value(2);
        QCOMPARE(got, values);
        QVERIFY(!shown.isEmpty());
    }

    // A line that took a while to complete carries the time its CR LF arrived.
    void recordTimeIsCompletion()
    {
        Rig rig;
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QVERIFY(rig.feed("F  10.000000 MHz"));
        const QTime begun = QTime::currentTime();
        QVERIFY(QTest::qWaitFor([&] { return begun.msecsTo(QTime::currentTime()) >= 300; }));
        QVERIFY(rig.feed("\r\n"));
        QCOMPARE(rig.c.records().count(), 1);
        const QTime stamped = QTime::fromString(QString::fromLatin1(rig.c.records().lines()[0].split(';')[1]), "h:m:s,z");
        QVERIFY2(begun.msecsTo(stamped) >= 300, qPrintable(stamped.toString()));
    }

    // Closing the port keeps the recording; reopening continues its numbering; hold pressed
    // then ends it without the dialog and keeps the list.
    void recordingAcrossReopen()
    {
        Rig rig;
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QVERIFY(rig.line("F  10.000000 MHz"));
        rig.c.closePort();
        QVERIFY(rig.s().recording && !rig.s().recordEnabled);
        QVERIFY(rig.open());
        QVERIFY(rig.s().recordEnabled && rig.s().holdEnabled);
        QVERIFY(rig.line("F  10.000001 MHz"));
        QCOMPARE(rig.c.recordCountText(), QString("1"));
        rig.hold(true);
        QVERIFY(!rig.s().recording && rig.s().hold);
        QVERIFY(rig.suggestions.isEmpty());
        QCOMPARE(rig.c.records().count(), 2);
        QVERIFY(rig.line("F  10.000002 MHz"));
        QCOMPARE(rig.c.records().count(), 2); // no longer recording

        // Record pressed during hold (alternate mode on at hold) releases hold without its
        // action: the held label stays up, frozen.
        rig.hold(false);
        rig.alternate = true;
        rig.hold(true);
        rig.c.setRecording(true);
        QVERIFY(!rig.s().hold && rig.s().recording);
        QCOMPARE(rig.s().heldLabelText, QByteArray("F  10.000002 MHz"));
        QCOMPARE(rig.c.records().count(), 0); // a new recording starts empty
    }

    // The chooser's list is handed on only when the set of port names changed, so a name
    // being typed and an open drop-down are left alone.
    void portsChangeOnlyWithTheSet()
    {
        Rig rig;
        QStringList ports{"COM2", "COM1"};
        rig.ports->listing = [&] { return ports; };
        QSignalSpy changed(&rig.c, &PanelController::portsChanged);
        rig.c.refreshPorts();
        rig.c.refreshPorts();
        rig.c.refreshPorts();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toStringList(), (QStringList{"COM1", "COM2"}));
        ports = {"COM1", "COM2"}; // the same set in another order
        rig.c.refreshPorts();
        QCOMPARE(changed.size(), 1);
        ports = {"COM1", "COM2", "COM10"};
        rig.c.refreshPorts();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(rig.c.ports(), (QStringList{"COM1", "COM10", "COM2"}));
    }

    // A pulled cable closes the port as the close button does, without a box and without a
    // restart; the same name coming back is opened again by itself and the recording goes
    // on with the next numbers. Hold stays as it was.
    void portLostAndBack_data()
    {
        QTest::addColumn<bool>("holdDown");
        QTest::newRow("recording") << false;
        QTest::newRow("hold down") << true;
    }
    void portLostAndBack()
    {
        QFETCH(bool, holdDown);
        Rig rig;
        QTemporaryDir dir;
        const QString name = dir.filePath("counter"); // the name the adapter comes back under
        QVERIFY(QFile::link(rig.pty.path, name));
        rig.c.openPort(name);
        QVERIFY(rig.s().portOpen);
        if (holdDown) {
            QVERIFY(rig.line("F  09.000000 MHz"));
            rig.hold(true);
        } else {
            rig.c.setRecording(true);
        }
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(rig.line("F  10.000001 MHz"));
        const QDateTime beforeLoss = QDateTime::currentDateTime();

        rig.pty.hangUp(); // pulled: the device and its name are gone
        QFile::remove(name);
        QTRY_VERIFY(!rig.s().portOpen);
        const PanelState &s = rig.s();
        QVERIFY(!s.keysEnabled() && !s.holdEnabled && !s.copyEnabled);
        QCOMPARE(s.recordEnabled, !holdDown); // a recording can be ended while the device is away
        QCOMPARE(s.liveLcdText, PanelState::kOfflineText);
        QCOMPARE(s.indicator, 0);
        QCOMPARE(s.recording, !holdDown);
        QCOMPARE(s.hold, holdDown);
        QVERIFY(!rig.c.link().isOpen());
        QCOMPARE(rig.notices.size(), 1);
        QCOMPARE(rig.notices[0].kind, PortNotice::Kind::Lost);
        QCOMPARE(rig.notices[0].port, name);
        QVERIFY(rig.notices[0].awaited);
        QVERIFY(rig.notices[0].lostAt >= beforeLoss.addMSecs(-1));
        const double before = processCpuSeconds();
        QTest::qWait(3 * PanelController::kReturnPollMs); // looking for the name costs nothing
        QVERIFY2(processCpuSeconds() - before < 0.05, "waiting for the port spins");
        QVERIFY(!rig.s().portOpen);

        Pty back; // plugged in again, under the same name
        QVERIFY(QFile::link(back.path, name));
        QTRY_VERIFY(rig.s().portOpen);
        QVERIFY(rig.s().keysEnabled() && rig.s().holdEnabled && rig.s().recordEnabled);
        QCOMPARE(rig.c.link().portName(), name);
        QCOMPARE(rig.notices.size(), 2);
        QCOMPARE(rig.notices[1].kind, PortNotice::Kind::Back);
        QCOMPARE(rig.notices[1].lostAt, rig.notices[0].lostAt);
        QVERIFY(rig.notices[1].backAt >= rig.notices[1].lostAt);
        const qint64 target = rig.c.bytesReceived() + 18;
        QVERIFY(back.send("F  10.000002 MHz\r\n"));
        QTRY_VERIFY(rig.c.bytesReceived() >= target);
        QCOMPARE(rig.s().liveLcdText, QByteArray("F  10.000002 MHz"));
        if (!holdDown) {
            QCOMPARE(rig.c.recordCountText(), QString("2"));
            rig.answers << dir.filePath("run.csv");
            rig.c.setRecording(false);
            QCOMPARE(recordValues(readAll(dir.filePath("run.csv"))),
                     (QList<QByteArray>{"10,000000", "10,000001", "10,000002"}));
        }
        QVERIFY(rig.failures.isEmpty());
        QCOMPARE(rig.restarts, 0);

        rig.c.closePort(); // the user's own close clears the notice
        QCOMPARE(rig.c.portNotice().kind, PortNotice::Kind::None);
    }

    // A line cut by a pulled cable: the record holds only lines sent whole within one
    // opening, none glued from both sides of the loss, none made of the tail of a line the
    // returning port came back in. The user's own close and open lets the display go on with
    // the cut line, but never the record.
    void lineCutByTheLoss_data()
    {
        QTest::addColumn<bool>("pulled");
        QTest::addColumn<QByteArray>("before"); // the last bytes before the loss or close
        QTest::addColumn<QByteArrayList>("after"); // chunks after the return or the open
        QTest::addColumn<QByteArrayList>("values");
        QTest::addColumn<QByteArray>("lcd");
        const QByteArray wide = "F  10.0000000000 MHz"; // a counter with 20-character lines
        QTest::newRow("pulled mid-line, back with a whole line")
            << true << QByteArray("F  10.00") << QByteArrayList{"F  10.000002 MHz\r\n"}
            << QByteArrayList{"10,000000", "10,000002"} << QByteArray("F  10.000002 MHz");
        QTest::newRow("pulled mid-line, back inside a line")
            << true << QByteArray("F  10.00") << QByteArrayList{"0002 MHz\r\n", "F  10.000003 MHz\r\n"}
            << QByteArrayList{"10,000000", "10,000003"} << QByteArray("F  10.000003 MHz");
        QTest::newRow("pulled between CR and LF")
            << true << QByteArray("F  10.000001 MHz\r") << QByteArrayList{"F  10.000002 MHz\r\n"}
            << QByteArrayList{"10,000000", "10,000002"} << QByteArray("F  10.000002 MHz");
        QTest::newRow("back between CR and LF")
            << true << QByteArray() << QByteArrayList{"\n", "F  10.000002 MHz\r\n"}
            << QByteArrayList{"10,000000", "10,000002"} << QByteArray("F  10.000002 MHz");
        QTest::newRow("long lines, back inside one: a tail of display length is no reading")
            << true << wide + "\r\n" << QByteArrayList{wide.mid(4) + "\r\n", "F  10.0000000003 MHz\r\n"}
            << QByteArrayList{"10,000000", "10,0000000000", "10,0000000003"} << QByteArray("F  10.0000000003 MHz");
        QTest::newRow("closed by the user mid-line: shown joined, not recorded")
            << false << QByteArray("F  10.00") << QByteArrayList{"0001 MHz\r\n"}
            << QByteArrayList{"10,000000"} << QByteArray("F  10.000001 MHz");
    }
    void lineCutByTheLoss()
    {
        QFETCH(bool, pulled);
        QFETCH(QByteArray, before);
        QFETCH(QByteArrayList, after);
        QFETCH(QByteArrayList, values);
        QFETCH(QByteArray, lcd);
        Rig rig;
        QTemporaryDir dir;
        ReturningPty device(dir.filePath("counter"));
        const auto send = [&](const QByteArray &chunk) {
            const qint64 target = rig.c.bytesReceived() + chunk.size();
            return (pulled ? *device.pty : rig.pty).send(chunk)
                   && QTest::qWaitFor([&] { return rig.c.bytesReceived() >= target; }, 3000);
        };
        rig.c.openPort(pulled ? device.name : rig.pty.path);
        QVERIFY(rig.s().portOpen);
        rig.c.setRecording(true);
        QVERIFY(send("F  10.000000 MHz\r\n"));
        if (!before.isEmpty())
            QVERIFY(send(before));
        if (pulled) {
            device.pull();
            QTRY_VERIFY(!rig.s().portOpen);
            QCOMPARE(rig.c.portNotice().lineDropped, !before.isEmpty() && !before.endsWith("\r\n"));
            QVERIFY(device.plugIn());
            QTRY_VERIFY(rig.s().portOpen);
        } else {
            rig.c.closePort();
            QVERIFY(rig.open());
        }
        for (const QByteArray &chunk : after)
            QVERIFY(send(chunk));
        QCOMPARE(rig.s().liveLcdText, lcd);
        rig.answers << dir.filePath("run.csv");
        rig.c.setRecording(false);
        QCOMPARE(recordValues(readAll(dir.filePath("run.csv"))), values);
    }

    // The port comes back by itself only while the user leaves the port alone: typing in the
    // chooser, closing, or opening a port ends the wait.
    void userEndsTheWait_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed in the chooser") << "typed";
        QTest::newRow("closed") << "closed";
        QTest::newRow("opened another port") << "opened";
    }
    void userEndsTheWait()
    {
        QFETCH(QString, how);
        Rig rig;
        QTemporaryDir dir;
        ReturningPty device(dir.filePath("counter"));
        rig.c.openPort(device.name);
        QVERIFY(rig.s().portOpen);
        device.pull();
        QTRY_VERIFY(!rig.s().portOpen);
        QVERIFY(rig.c.portNotice().awaited);
        if (how == "typed")
            rig.c.portNameEdited();
        else if (how == "closed")
            rig.c.closePort();
        else
            QVERIFY(rig.open());
        QVERIFY(device.plugIn());
        QTest::qWait(3 * PanelController::kReturnPollMs);
        QCOMPARE(rig.s().portOpen, how == "opened");
        QCOMPARE(rig.c.link().portName(), how == "opened" ? rig.pty.path : device.name);
        if (how == "typed") { // still told that the port went, no longer that it is awaited
            QCOMPARE(rig.c.portNotice().kind, PortNotice::Kind::Lost);
            QVERIFY(!rig.c.portNotice().awaited);
        } else {
            QCOMPARE(rig.c.portNotice().kind, PortNotice::Kind::None);
        }
        QVERIFY(rig.failures.isEmpty());
    }

    // A pseudo-terminal opened by its own path is not taken back when a new one gets its
    // number: that one is another program's (another test's simulated counter, a terminal).
    void bareTerminalNotTakenBack()
    {
        Rig rig;
        QVERIFY(rig.open());
        const QString path = rig.pty.path;
        rig.pty.hangUp();
        QTRY_VERIFY(!rig.s().portOpen);
        std::vector<std::unique_ptr<Pty>> others;
        while (others.size() < 20 && (others.empty() || others.back()->path != path))
            others.push_back(std::make_unique<Pty>());
        if (others.back()->path != path)
            QSKIP("no new pseudo-terminal took the number");
        QTest::qWait(3 * PanelController::kReturnPollMs);
        QVERIFY(!rig.s().portOpen);
        QVERIFY(others.back()->send("M"));
        QVERIFY(rig.failures.isEmpty());
    }

    // A self-restart that cannot start the new instance says why and leaves this one
    // running with the port closed.
    void restartThatCannotStart()
    {
        const auto restarted = PanelController::restartProcess("/nonexistent/qv274-panel");
        if (restarted.ok())
            QFAIL("returned without a new instance");
        const RestartError &e = restarted.error();
        QVERIFY2(e.reason().contains(qt_error_string(ENOENT)), qPrintable(e.reason()));

        Rig rig;
        // The journal is let go for the new instance to find, and taken back when none came.
        const auto heldByAnother = [&rig] {
            const int fd = ::open(QFile::encodeName(rig.c.journalPath()).constData(), O_RDONLY | O_CLOEXEC);
            const bool held = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            return held;
        };
        bool letGo = false;
        rig.c.setProcessControl([&] {
            letGo = !heldByAnother();
            return PanelController::restartProcess("/nonexistent/qv274-panel");
        }, {});
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(heldByAnother());
        rig.ports->failNext(FaultyPorts::Fault::Close);
        rig.c.closePort();
        QVERIFY(letGo);
        QVERIFY(heldByAnother());
        QCOMPARE(rig.failures.size(), 1);
        QCOMPARE(rig.failures[0].kind, Failure::Kind::Restart);
        QVERIFY(rig.failures[0].detail.contains(qt_error_string(ENOENT)));
        const PanelState &s = rig.s();
        QVERIFY(!s.portOpen && !s.holdEnabled && !s.recordEnabled && s.recording);
        QCOMPARE(s.liveLcdText, PanelState::kOfflineText);
        QVERIFY(!rig.c.link().isOpen());
        QVERIFY(rig.open()); // and it goes on: the recording too, with its journal
        QVERIFY(rig.line("F  10.000001 MHz"));
        QCOMPARE(rig.c.records().count(), 2);
        QCOMPARE(readAll(rig.c.journalPath()).split('\n').size(), 4); // header, 2 records, end
    }

    // The journal holds, as they come, exactly the bytes the record file will get, and it
    // goes when they reached the file or the user gave them up; a recording that hold ended
    // leaves its journal for the next start of the program.
    void journalFollowsTheRecording()
    {
        QTemporaryDir dir;
        Rig rig;
        QVERIFY(rig.open());
        QCOMPARE(rig.journals(), QStringList()); // nothing before a recording
        rig.c.setRecording(true);
        const QString journal = rig.c.journalPath();
        QCOMPARE(rig.journals(), QStringList{QFileInfo(journal).fileName()});
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(rig.feed("F  10.000001 MHz\r\nF  10.000"));
        QCOMPARE(readAll(journal).split('\n').size(), 4); // header, two records, nothing of the third
        QVERIFY(readAll(journal).endsWith(rig.c.records().fileContents()));
        const QByteArray records = rig.c.records().fileContents();
        rig.answers << dir.filePath("run.csv");
        rig.c.setRecording(false);
        QCOMPARE(readAll(dir.filePath("run.csv")), records);
        QCOMPARE(rig.journals(), QStringList());

        rig.c.setRecording(true); // cancelled: gone too
        QVERIFY(rig.line("F  10.000002 MHz"));
        rig.c.setRecording(false);
        QCOMPARE(rig.journals(), QStringList());

        rig.c.setRecording(true); // ended by hold: kept, and kept past the next start
        QVERIFY(rig.line("F  10.000003 MHz"));
        rig.c.closePort();
        QVERIFY(rig.open());
        rig.hold(true);
        QCOMPARE(rig.journals().size(), 1);
        rig.hold(false);
        rig.c.setRecording(true);
        QCOMPARE(rig.journals().size(), 2);
        QVERIFY(rig.failures.isEmpty());
    }

    // A disk that fills during a recording: the journal keeps every record it had, whole,
    // the user is told once, and the journal catches up when there is room again. A disk
    // full from the start gets its journal when room comes.
    void journalOnAFullDisk_data()
    {
        QTest::addColumn<bool>("fullAtStart");
        QTest::newRow("fills during the recording") << false;
        QTest::newRow("full when the recording starts") << true;
    }
    void journalOnAFullDisk()
    {
        QFETCH(bool, fullAtStart);
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const auto fill = [&] { QVERIFY(disk.fill(0)); };
        Rig rig;
        rig.c.setJournalFolder(disk.filePath("journal"));
        QVERIFY(rig.open());
        int sent = 0;
        const auto next = [&] { return rig.line(QByteArray("F  10.") + QByteArray::number(100000 + sent++) + " MHz"); };
        if (fullAtStart)
            fill();
        rig.c.setRecording(true);
        QVERIFY(next());
        QVERIFY(next());
        if (!fullAtStart)
            fill();
        // Lines until the journal finds no room (its last block may take a few yet).
        while (rig.failures.isEmpty() && sent < 400)
            QVERIFY(next());
        QCOMPARE(rig.failures.size(), 1);
        QCOMPARE(rig.failures[0].kind, Failure::Kind::Journal);
        const QString journal = rig.c.journalPath();
        const auto journalRecords = [&] {
            const QByteArray text = readAll(rig.c.journalPath());
            return text.mid(text.indexOf("\r\n") + 2);
        };
        if (fullAtStart) {
            QVERIFY(journal.isEmpty());
        } else {
            // Kept, whole records only, each of them one the recording has.
            QVERIFY(QFileInfo::exists(journal));
            const QByteArray kept = journalRecords();
            QVERIFY(kept.endsWith("\r\n") && kept.count('\n') >= 2);
            QVERIFY(rig.c.records().fileContents().startsWith(kept));
            QVERIFY(kept.size() < rig.c.records().fileContents().size());
        }
        QVERIFY(next()); // still full: nothing more said
        QVERIFY(next());
        QVERIFY(QFile::remove(disk.filePath("filler")));
        QVERIFY(next());
        QCOMPARE(journalRecords(), rig.c.records().fileContents());
        QCOMPARE(rig.c.records().count(), sent);
        QTest::qWait(0);
        QCOMPARE(rig.failures.size(), 1);
    }

    // A journal that cannot be kept is said once; the recording itself goes on in memory.
    void journalThatCannotBeKept()
    {
        Rig rig;
        writeBytes(rig.data.filePath("journal"), "a file where the folder would be");
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(rig.line("F  10.000001 MHz"));
        QTRY_COMPARE(rig.failures.size(), 1);
        QCOMPARE(rig.failures[0].kind, Failure::Kind::Journal);
        QVERIFY(!rig.failures[0].detail.isEmpty());
        QCOMPARE(rig.c.records().count(), 2);
        QVERIFY(rig.s().recording);
    }
};

QTEST_GUILESS_MAIN(TstController)
#include "tst_controller.moc"

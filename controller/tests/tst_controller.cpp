#include "files.h"
#include "panelcontroller.h"
#include "portlist.h"
#include "pty.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Display = DisplayVisibility::Display;

// A controller with a pseudo-terminal playing the counter, its failures, process-control
// requests and save dialogs captured.
struct Rig
{
    Pty pty;
    PanelController c;
    bool alternate = false;
    QList<Failure> failures;
    int restarts = 0;
    int exits = 0;
    QStringList answers; // one per save dialog; "" cancels
    QStringList suggestions;

    Rig()
    {
        c.setAlternateModeSource([this] { return alternate; });
        c.setProcessControl([this] { ++restarts; }, [this] { ++exits; });
        c.setSaveDialog([this](const QString &suggested) {
            suggestions << suggested;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        QObject::connect(&c, &PanelController::failed, &c, [this](const Failure &f) { failures << f; });
        c.start();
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
        QTest::newRow("read: silent") << "read" << LinkFailure::None << true;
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
            other.open();
            QVERIFY(!rig.open());
        } else if (how == "settings") {
            rig.c.link().injectFault(SerialLink::Fault::SetCommState);
            QVERIFY(!rig.open());
        } else if (how == "list") {
            SerialLink::injectPortListFault();
            rig.c.refreshPorts();
            rig.c.refreshPorts(); // reported once per run of failures
        } else {
            QVERIFY(rig.open());
            QVERIFY(rig.line("F  10.000000 MHz"));
            if (how == "write") {
                rig.c.link().injectFault(SerialLink::Fault::Write);
                rig.c.sendKey('M');
            } else if (how == "read") {
                rig.c.link().injectFault(SerialLink::Fault::Read);
                rig.pty.send("F  20.000000 MHz\r\n");
                QTest::qWait(200);
                QCOMPARE(rig.s().liveLcdText, QByteArray("F  10.000000 MHz"));
            } else if (how == "close") {
                rig.c.link().injectFault(SerialLink::Fault::Close);
                rig.c.closePort();
                QCOMPARE(rig.restarts, 1);
            } else if (how == "exit") {
                rig.c.link().injectFault(SerialLink::Fault::Close);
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
        if (how == "read") { // closing and opening again restores the feed
            rig.c.closePort();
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
        QVERIFY(rig.feed("F  10.000000 MHz")); // split before its CR LF: recorded twice
        QVERIFY(rig.feed("\r\n"));
        QVERIFY(rig.line("  MENU: GATE    ")); // no digits: empty value
        QVERIFY(rig.line("V     1.234,5 mV"));
        QVERIFY(rig.line("short 1.0")); // never a display line
        QCOMPARE(rig.c.recordCountText(), QString("3"));
        QCOMPARE(counts.size(), 4);
        QCOMPARE(counts.first().first().toString(), QString("0")); // the first record is 0
        QVERIFY(!QFile::exists(path)); // nothing is written while recording

        rig.answers << path;
        rig.c.setRecording(false);
        QCOMPARE(rig.suggestions, QStringList{"QV_274 LogFile"});
        QCOMPARE(recordValues(readAll(path)),
                 (QList<QByteArray>{"10,000000", "10,000000", "", "1,234,5"}));
        QCOMPARE(rig.c.recordCountText(), QString());
        QCOMPARE(rig.c.records().count(), 0);
        QVERIFY(!rig.s().recording && rig.s().holdEnabled);

        // A second recording to the same name replaces the file; the dialog offers that name.
        rig.c.setRecording(true);
        QCOMPARE(readAll(path).count('\n'), 4); // starting does not touch the file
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

    void recordFileFailureKeepsTheRecords()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("not-a-folder")); // a target under a file: even root fails
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Rig rig;
        QVERIFY(rig.open());
        rig.c.setRecording(true);
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(rig.line("F  10.000001 MHz"));
        rig.answers << dir.filePath("not-a-folder/run.csv");
        rig.c.setRecording(false);
        QCOMPARE(rig.failures.size(), 1);
        QCOMPARE(rig.failures[0].kind, Failure::Kind::RecordFile);
        QVERIFY2(rig.failures[0].detail.contains("not-a-folder/run.csv"), qPrintable(rig.failures[0].detail));
        QCOMPARE(rig.c.records().count(), 2); // kept for another try
        QCOMPARE(rig.c.recordCountText(), QString("1"));
        QVERIFY(!rig.s().recording && rig.s().holdEnabled);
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
};

QTEST_GUILESS_MAIN(TstController)
#include "tst_controller.moc"

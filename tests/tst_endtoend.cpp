// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcd/tlcdline.h"
#include "link/seriallink.h"
#include "panel/mainwindow.h"
#include "tests/support/pty.h"
#include "tests/support/simulator.h"
#include "tests/support/watched.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Window wraps a TForm1 built with BoxCapture's services, so any message box it raises lands in
// boxes. The tests find its widgets by object name to read the label and LCD line and to press its
// buttons.
struct Window : BoxCapture
{
    TForm1 form{nullptr, {}, services()};

    QString shown() const { return form.findChild<QLabel *>("sLabel1")->text().trimmed(); }
    QByteArray lcd() const { return form.findChild<TLCDLine *>("LCDLine1")->text(); }
    // Types the port into the editable combo box and clicks Button1, then reports whether that
    // click left the form's link open.
    bool open(const QString &port)
    {
        form.findChild<QComboBox *>("sComboBox1")->setEditText(port);
        QTest::mouseClick(form.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        return form.link().isOpen();
    }
    void close() { QTest::mouseClick(form.findChild<QPushButton *>("Button2"), Qt::LeftButton); }
    void key(const char *name) { QTest::mouseClick(form.findChild<QPushButton *>(name), Qt::LeftButton); }
    // Polls for up to five seconds for a 16-byte LCD line that starts with "F " and ends with
    // "MHz", which is the shape of a reading.
    bool showsReading()
    {
        return QTest::qWaitFor([&] { return lcd().size() == 16 && lcd().startsWith("F ") && lcd().endsWith("MHz"); }, 5000);
    }
};

} // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void mirrorsAndDrivesTheCounter()
    {
        Simulator sim;
        QVERIFY(sim.start({"--interval", "30"}));
        Window w;
        QVERIFY(w.open(sim.port));
        QVERIFY(w.showsReading());

        w.key("sBitBtn4"); // MENU
        QVERIFY(QTest::qWaitFor([&] { return w.shown() == "Время счета 1с"; }, 3000));
        // Compares raw LCD bytes rather than the label's decoded text, so this checks what the LCD
        // widget itself holds.
        QCOMPARE(w.lcd().left(12), QByteArray("\xC2\xF0\xE5\xEC\xFF \xF1\xF7\xE5\xF2\xE0 ")); // cp1251 bytes
        w.key("sBitBtn2"); // DOWN
        QVERIFY(QTest::qWaitFor([&] { return w.shown().startsWith("Яркость"); }, 3000));
        w.key("sBitBtn4"); // MENU again leaves the menu
        QVERIFY(w.showsReading());

        // Pulling the counter away closes the port as the close button would, and leaves
        // the window idle and responsive.
        sim.process.terminate();
        QVERIFY(sim.process.waitForFinished(3000));
        QTRY_VERIFY(!w.form.link().isOpen());
        // Measures CPU time over one idle second: a loop still polling the dead port would use
        // more than the 0.2 s allowed.
        const double before = processCpuSeconds();
        QTest::qWait(1000);
        QVERIFY2(processCpuSeconds() - before < 0.2, "the window spins after a hang-up");
        QCOMPARE(w.lcd(), QByteArray(" QV-274 OFFLINE"));
        QVERIFY(w.form.findChild<QPushButton *>("Button1")->isVisibleTo(&w.form));
        // An empty list means the hang-up raised no message box, just like a normal close.
        QVERIFY(w.boxes.isEmpty());
    }

    // The simulator logs each key it receives: every button reaches it as its letter.
    void keysReachTheCounter()
    {
        Simulator sim;
        QVERIFY(sim.start({"--interval", "1000"}));
        Window w;
        QVERIFY(w.open(sim.port));
        for (const char *name : {"sBitBtn1", "sBitBtn2", "sBitBtn3"})
            w.key(name);
        QByteArray log;
        // Standard error is appended to inside the wait because each read drains it. Three "KEY "
        // entries mean all three clicks arrived.
        QVERIFY(QTest::qWaitFor([&] {
            log += sim.process.readAllStandardError();
            return log.count("KEY ") >= 3;
        }, 3000));
        QVERIFY2(log.contains("KEY U") && log.contains("KEY D") && log.contains("KEY A"), log.constData());
    }

    // A counter that hangs up and comes back under the same name: the window opens it again
    // by itself and the feed goes on.
    void reconnectAfterHangUp()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("qv274");
        Simulator sim;
        // The simulator is reached through a path in a temporary folder, so it can come back under
        // the same name after its hang-up.
        QVERIFY(sim.start({"--interval", "30", "--link", link, "--hangup-after", "1", "--reconnect"}));
        Window w;
        QVERIFY(w.open(link));
        QVERIFY(w.showsReading());
        // The spy is created only after the first reading, so the feedStopped it catches is the
        // hang-up.
        QSignalSpy stopped(&w.form.link(), &SerialLink::feedStopped);
        QVERIFY(stopped.wait(5000));
        QVERIFY(QTest::qWaitFor([&] { return w.form.link().isOpen(); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return w.lcd().endsWith("MHz"); }, 5000));
        QVERIFY(w.form.findChild<QPushButton *>("Button2")->isVisibleTo(&w.form));
        QVERIFY(w.boxes.isEmpty());
    }
};

// QTEST_MAIN supplies main() with an application object, which these widget-based tests need.
QTEST_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"

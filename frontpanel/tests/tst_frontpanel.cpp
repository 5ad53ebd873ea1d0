// SPDX-License-Identifier: GPL-3.0-or-later
// What the front panel costs to show: paints gathered into display frames, an exchange
// indicator that looks like the skinned progress bar without its drawing, and display labels
// that show text as text and draw nothing where it has no ink.
#include "frontpanel/displaylabel.h"
#include "frontpanel/exchangeindicator.h"
#include "frontpanel/framepacer.h"
#include "frontpanel/frontpanel.h"
#include "frontpanel/leftrecordings.h"
#include "lcd/lcdrender.h"
#include "lcd/tlcdline.h"
#include "tests/support/painting.h"
#include "tests/support/pty.h"
#include "tests/support/questionbox.h"
#include "toolkit/fonts.h"
#include "toolkit/skins.h"

#include <QComboBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The smallest window on a front panel: the display area with its labels, the keys and the
// port controls; process control only counted.
class PanelWindow : public FrontPanelWindow
{
public:
    PanelWindow()
    {
        FrontPanelLook look;
        look.openCaption = "OPEN";
        look.closeCaption = "CLOSE";
        look.keys = {{{"Key1", "M", {}, {}}, {"Key2", "U", {}, {}}, {"Key3", "D", {}, {}},
                      {"Key4", "K", {}, {}}, {"Key5", "A", {}, {}}, {"Key6", "C", {}, {}}}};
        look.recordButton = false;
        setFixedSize(760, 130);
        buildFrontPanel(this, look);
    }

protected:
    Result<void, RestartError> restartProgram() override { return {}; }
    void exitNow() override {}
};

// The same picture, but for the anti-aliased rim of rounded corners: drawn into a picture
// first and then onto the window, an edge pixel may round a step or two differently.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 || qAbs(qBlue(p) - qBlue(q)) > 2)
                return false;
        }
    return true;
}

QByteArray displayLine(int i)
{
    return QByteArray("F ") + QByteArray::number(10.0 + i * 1e-6, 'f', 6).rightJustified(10, ' ') + " MHz";
}

// Shows the window with its port open on pty and no text cursor blinking.
bool showOpenOn(PanelWindow &window, const Pty &pty)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.findChild<QComboBox *>("sComboBox1")->setEditText(pty.path);
    window.findChild<QPushButton *>("Button1")->click();
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    return window.link().isOpen();
}

// Sends a display line and waits until the window has taken it in.
bool sendLine(PanelWindow &window, Pty &pty, const QByteArray &line)
{
    const qint64 target = window.controller().bytesReceived() + line.size() + 2;
    return pty.send(line + "\r\n")
        && QTest::qWaitFor([&] { return window.controller().bytesReceived() >= target; }, 3000);
}

} // namespace

class TstFrontPanel : public QObject
{
    Q_OBJECT
private slots:
    // The question after a just-ended recording's cancelled dialog: Escape goes back to the
    // dialog, the discard button says how many readings go, and there is no "later".
    void endedRecordingQuestion_data()
    {
        QTest::addColumn<QString>("press"); // a button's text, or "Escape"
        QTest::addColumn<LeftRecordingChoice>("choice");
        QTest::newRow("Escape: back to the dialog") << "Escape" << LeftRecordingChoice::Save;
        QTest::newRow("Enter: back to the dialog") << "Enter" << LeftRecordingChoice::Save;
        QTest::newRow("discard") << "Удалить 2 отсчета" << LeftRecordingChoice::Discard;
    }
    void endedRecordingQuestion()
    {
        QFETCH(QString, press);
        QFETCH(LeftRecordingChoice, choice);
        QuestionBoxSeen seen;
        answerNextQuestionBox(press, seen);
        const QDateTime started(QDate(2026, 3, 1), QTime(10, 0));
        const LeftRecording left{2, started, started.addSecs(5), 0, {}, LeftRecording::Moment::Ended};
        QCOMPARE(LeftRecordings::ask(left, nullptr), choice);
        QVERIFY2(seen.text.contains("2 отсчета"), qPrintable(seen.text));
        QCOMPARE(seen.buttons.size(), 2);
        QVERIFY(!seen.buttons.contains("Оставить на потом"));
    }

    void initTestCase() { Fonts::installSubstitutions(); }

    // Lines arriving within one frame: the LCD holds each line as soon as it is received, the
    // first is painted at once and the others together at the end of the frame.
    void linesWithinOneFramePaintTwice()
    {
        Pty pty;
        PanelWindow window;
        window.framePacer().setFrameInterval(2s); // "within one frame" even in a slow build
        QVERIFY(showOpenOn(window, pty));
        QTRY_VERIFY_WITH_TIMEOUT(window.framePacer().idle(), 5000); // a frame without paints

        TLCDLine *lcd = window.frontPanel().liveLcd;
        PaintWatch watch(lcd);
        for (int i = 0; i < 100; ++i) {
            const QByteArray line = displayLine(i);
            QVERIFY(sendLine(window, pty, line));
            QCOMPARE(lcd->text(), line);
        }
        QCOMPARE(watch.paints, 1); // the first line's, at once
        QVERIFY(window.framePacer().waiting());

        QTRY_COMPARE_WITH_TIMEOUT(watch.paints, 2, 5000);
        Lcd::Props last = lcd->props();
        last.text = displayLine(99);
        QCOMPARE(lcd->image(), Lcd::paint(last, lcd->size()));
        QVERIFY(!window.framePacer().waiting());
        QCOMPARE(watch.paints, 2);
    }

    // Under the LCD the live label shows only its lowest strip. Lines whose ink stays above
    // it repaint nothing of the label or of the window behind it, yet the label holds each
    // line; a line with ink in the strip repaints the strip alone. The screen shows what a
    // fresh paint of the window shows, under the LCD and without it.
    void labelRepaintsOnlyWhereItsInkChanges()
    {
        Pty pty;
        PanelWindow window;
        window.framePacer().setFrameInterval(0ms); // every change painted at once
        QVERIFY(showOpenOn(window, pty));
        DisplayLabel *label = window.frontPanel().liveLabel;
        TLCDLine *lcd = window.frontPanel().liveLcd;
        QVERIFY(label->isVisible() && lcd->isVisible());
        const QRect strip(0, lcd->geometry().bottom() + 1 - label->y(), label->width(),
                          label->geometry().bottom() - lcd->geometry().bottom());
        QCOMPARE(label->visibleRegion(), QRegion(strip));
        auto inWindow = [&](const QRect &r) { return QRect(label->mapTo(&window, r.topLeft()), r.size()); };
        auto screen = [&](const QRect &r) { return screenCopy(&window, inWindow(r)); };
        auto fresh = [&](const QRect &r) {
            return window.grab(inWindow(r)).toImage().convertToFormat(QImage::Format_RGB32);
        };
        auto send = [&](const QByteArray &line) {
            const bool taken = sendLine(window, pty, line);
            QCoreApplication::sendPostedEvents(); // the paint it asks for
            return taken;
        };
        QVERIFY(send(displayLine(0)));

        PaintWatch self(label), behind(label->parentWidget()), display(lcd);
        for (int i = 1; i <= 100; ++i) {
            QVERIFY(send(displayLine(i)));
            QCOMPARE(label->text(), QString::fromLatin1(displayLine(i)));
        }
        QVERIFY(display.paints > 0);
        QCOMPARE(self.paints, 0);
        QVERIFY(!behind.painted.intersects(label->geometry()));

        QVERIFY(send("V     1.234,5 mV")); // the comma reaches into the strip
        QCOMPARE(self.paints, 1);
        QVERIFY(strip.contains(self.painted.boundingRect()));
        QCOMPARE(screen(strip), fresh(strip));
        QVERIFY(screen(strip) != screen(strip.translated(0, label->height()))); // ink, not background
        const int grabbed = self.paints; // a fresh paint paints the label too
        self.painted = QRegion();
        QVERIFY(send(displayLine(1))); // and it goes again
        QCOMPARE(self.paints, grabbed + 1);
        QVERIFY(strip.contains(self.painted.boundingRect()));
        QCOMPARE(screen(strip), fresh(strip));

        // Without the LCD, the label shows whole.
        lcd->hide();
        QCoreApplication::sendPostedEvents();
        for (const QByteArray &line : {QByteArray("V     1.234,5 mV"), displayLine(2), QByteArray("\x01 x")}) {
            QVERIFY(send(line));
            QCOMPARE(screen(label->rect()), fresh(label->rect()));
        }
    }

    // A clock ticking at the frame's own rate paints at each tick: a tick that comes a little
    // early on its grid goes at once, not a timer's wake-up later; one well inside the frame
    // still waits for the frame's end.
    void changeNearTheFrameEndPaintsAtOnce_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("a little early") << 950 << true;
        QTest::newRow("after the frame") << 1100 << true;
        QTest::newRow("well inside") << 300 << false;
    }
    void changeNearTheFrameEndPaintsAtOnce()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, atOnce);
        QWidget window;
        window.resize(100, 40);
        auto *pacer = new FramePacer(&window);
        pacer->setFrameInterval(1s);
        auto *child = new QWidget(&window);
        child->setGeometry(10, 10, 20, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(pacer->idle(), 5000);
        PaintWatch watch(child);
        child->update();
        QTRY_COMPARE(watch.paints, 1); // the first paint after a quiet frame: at once
        QTest::qWait(afterMs);
        child->update();
        QCoreApplication::sendPostedEvents(); // the window's request to paint
        QCOMPARE(watch.paints, atOnce ? 2 : 1);
        QCOMPARE(pacer->waiting(), !atOnce);
    }

    // Each step of the indicator is the picture the skinned progress bar shows, also after
    // the skin changes.
    void indicatorLooksLikeTheProgressBar()
    {
        TSkinManager skins;
        QWidget window;
        window.resize(260, 40);
        auto *indicator = new ExchangeIndicator(&window);
        indicator->setGeometry(10, 10, 111, 17);
        indicator->setRange(0, 10);
        auto *bar = new QProgressBar(&window);
        bar->setGeometry(140, 10, 111, 17);
        bar->setRange(0, 10);
        bar->setTextVisible(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString &skin : {Skins::kDefaultSkin, QString("Matrix_contrast (internal)"), QString("Air (internal)")}) {
            skins.setSkinName(skin);
            skins.reload();
            for (int value : {0, 1, 5, 10}) {
                indicator->setValue(value);
                bar->setValue(value);
                QCOMPARE(indicator->value(), value);
                const QImage shown = window.grab(indicator->geometry()).toImage();
                const QImage wanted = window.grab(bar->geometry()).toImage();
                QVERIFY2(alike(shown, wanted), qPrintable(skin + " " + QString::number(value)));
            }
        }
        qApp->setStyleSheet({});
        indicator->setValue(11); // out of range: ignored, as by a progress bar
        QCOMPARE(indicator->value(), 10);
    }

    // A step asks for a paint of the indicator's own rectangle, later, and nothing else.
    void indicatorStepPaintsOnlyItself()
    {
        QWidget window;
        window.resize(260, 40);
        auto *indicator = new ExchangeIndicator(&window);
        indicator->setGeometry(10, 10, 111, 17);
        indicator->setRange(0, 10);
        auto *neighbour = new QPushButton("OK", &window);
        neighbour->setGeometry(140, 10, 60, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.testAttribute(Qt::WA_WState_InPaintEvent));
        PaintWatch self(indicator), parent(&window), other(neighbour);
        indicator->setValue(3);
        QCOMPARE(self.paints, 0); // not at once: update(), not repaint()
        indicator->setValue(3);   // no change
        QTRY_COMPARE(self.paints, 1);
        QCOMPARE(other.paints, 0);
        QVERIFY(indicator->geometry().contains(parent.painted.boundingRect()) || parent.painted.isEmpty());
    }

    // The label's text draws only where it has ink: under the LCD (which leaves its lowest
    // 11 pixels showing) a line of digits draws nothing, one with a descender draws as a plain
    // label would.
    void labelDrawsOnlyWhereItHasInk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("inkUnderTheLcd");
        for (const int alignment : {int(Qt::AlignHCenter | Qt::AlignTop), int(Qt::AlignCenter)}) {
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(QString(name) + (alignment & Qt::AlignTop ? ", top" : ", middle")));
            };
            *row("digits and capitals") << "F  10.000000 MHz" << alignment << false;
            *row("the tail of Q") << " QV-274 OFFLINE" << alignment << true;
            *row("Cyrillic descender") << "Время счета 1с" << alignment << true;
            *row("comma") << "V     1.234,5 mV" << alignment << true;
            *row("a control character") << QString("F 10\x01 MHz") << alignment << true;
            *row("empty") << QString() << alignment << false;
            *row("markup shows as text") << "<b>F</b>  10.00000 <i>MHz</i>" << alignment << true;
        }
    }
    void labelDrawsOnlyWhereItHasInk()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(bool, inkUnderTheLcd);
        QFont font("Trebuchet MS");
        font.setPixelSize(60);
        font.setBold(true);
        DisplayLabel label; // a display line is text, never markup
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        for (QLabel *l : {static_cast<QLabel *>(&label), &plain}) {
            l->resize(601, 76);
            l->setAlignment(Qt::Alignment(alignment));
            l->setFont(font);
            l->setText(text);
        }
        const QRegion strip(0, 65, 601, 11); // below the 65-pixel LCD
        QCOMPARE(label.inkIn(strip), inkUnderTheLcd);
        // The strip, and every single row: a paint of any part shows what a plain label shows.
        QList<QRegion> regions{strip};
        for (int y = 0; y < label.height(); ++y)
            regions << QRegion(0, y, label.width(), 1);
        for (const QRegion &region : std::as_const(regions)) {
            QImage shown(label.size(), QImage::Format_ARGB32_Premultiplied), wanted = shown;
            shown.fill(Qt::white);
            wanted.fill(Qt::white);
            label.render(&shown, {}, region, QWidget::DrawChildren);
            plain.render(&wanted, {}, region, QWidget::DrawChildren);
            QCOMPARE(shown, wanted);
        }
    }
};

QTEST_MAIN(TstFrontPanel)
#include "tst_frontpanel.moc"

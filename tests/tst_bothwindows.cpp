// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour both programs' windows must show, as one table run against each, then what
// only the compact program has.
#include "lcd/tlcdline.h"
#include "link/portlistpoller.h"
#include "panel-lite/litewindow.h"
#include "panel/mainwindow.h"
#include "tests/support/faultyports.h"
#include "tests/support/pty.h"
#include "tests/support/watched.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

enum class Program { Panel, Lite };

// One program's window, a pseudo-terminal playing the counter, and the error boxes.
struct Rig : BoxCapture
{
    Pty pty;
    std::shared_ptr<FaultyPorts> ports = FaultyPorts::make();
    std::unique_ptr<FrontPanelWindow> window;
    int *restarts = nullptr;
    int *exits = nullptr;
    QStringList keyNames;

    explicit Rig(Program program)
    {
        if (program == Program::Panel) {
            auto *w = new Watched<TForm1>(nullptr, QString(), services(ports));
            restarts = &w->restarts;
            exits = &w->exits;
            window.reset(w);
            keyNames = {"sBitBtn4", "sBitBtn1", "sBitBtn2", "sBitBtn5", "sBitBtn3", "sBitBtn6"};
        } else {
            auto *w = new Watched<LiteWindow>(nullptr, services(ports));
            restarts = &w->restarts;
            exits = &w->exits;
            window.reset(w);
            keyNames = {"Button3", "Button4", "Button5", "Button6", "Button7", "Button8"};
        }
    }
    template <typename T = QWidget> T *get(const QString &name) const
    {
        T *w = window->findChild<T *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    TLCDLine *liveLcd() const { return get<TLCDLine>("LCDLine1"); }
    TLCDLine *heldLcd() const { return get<TLCDLine>("LCDLine2"); }
    QToolButton *hold() const { return get<QToolButton>("sSpeedButton1"); }
    ExchangeIndicator *indicator() const { return get<ExchangeIndicator>("sProgressBar1"); }
    bool shown(const char *name) const { return get(name)->isVisibleTo(window.get()); }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    void click(const QString &name) { click(get<QAbstractButton>(name)); }

    bool open(const QString &path = {})
    {
        get<QComboBox>("sComboBox1")->setEditText(path.isEmpty() ? pty.path : path);
        click("Button1");
        return window->link().isOpen();
    }
    void close() { click("Button2"); }
    bool feed(const QByteArray &chunk)
    {
        const qint64 target = window->controller().bytesReceived() + chunk.size();
        return pty.send(chunk)
               && QTest::qWaitFor([&] { return window->controller().bytesReceived() >= target; }, 3000);
    }
    bool line(const QByteArray &text) { return feed(text + "\r\n"); }
    bool enabled(const QStringList &names) const
    {
        for (const QString &n : names)
            if (!get(n)->isEnabled())
                return false;
        return true;
    }
    bool disabled(const QStringList &names) const
    {
        for (const QString &n : names)
            if (get(n)->isEnabled())
                return false;
        return true;
    }
};

void addPrograms()
{
    QTest::addColumn<Program>("program");
    QTest::newRow("panel") << Program::Panel;
    QTest::newRow("panel-lite") << Program::Lite;
}

const QStringList kCopy{"sSpeedButton2", "sSpeedButton3"};

} // namespace

Q_DECLARE_METATYPE(Program)

class TstBothWindows : public QObject
{
    Q_OBJECT
private slots:
    void openAndClose_data() { addPrograms(); }
    void openAndClose()
    {
        QFETCH(Program, program);
        Rig rig(program);
        const QStringList keys = rig.keyNames;
        QVERIFY(rig.shown("Button1") && !rig.shown("Button2"));
        QVERIFY(rig.disabled(keys + kCopy + QStringList{"sSpeedButton1"}));
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE"));
        QVERIFY(rig.shown("LCDLine1") && !rig.shown("LCDLine2"));
        QCOMPARE(rig.indicator()->value(), 0);
        QCOMPARE(rig.get<QComboBox>("cbBaudRate")->currentText(), QString("19200"));

        QVERIFY(rig.open());
        QVERIFY(!rig.shown("Button1") && rig.shown("Button2"));
        QVERIFY(rig.enabled(keys + QStringList{"sSpeedButton1"}));
        QVERIFY(rig.disabled(kCopy));
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE")); // until a line arrives
        QVERIFY(rig.line("F  10.000000 MHz"));
        QCOMPARE(rig.liveLcd()->text(), QByteArray("F  10.000000 MHz"));
        QCOMPARE(rig.indicator()->value(), 1);
        QVERIFY(rig.line("12345")); // steps, but is never shown
        QCOMPARE(rig.liveLcd()->text(), QByteArray("F  10.000000 MHz"));
        QCOMPARE(rig.indicator()->value(), 2);

        rig.close();
        QVERIFY(rig.shown("Button1") && !rig.shown("Button2"));
        QVERIFY(rig.disabled(keys + kCopy + QStringList{"sSpeedButton1"}));
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE"));
        QCOMPARE(rig.indicator()->value(), 0);
        QVERIFY(!rig.window->link().isOpen());

        QVERIFY(rig.open()); // the indicator goes on from the step count before closing
        QVERIFY(rig.line("F  10.000001 MHz"));
        QCOMPARE(rig.indicator()->value(), 3);
        QVERIFY(rig.boxes.isEmpty());
    }

    void keysSendTheirLetters_data() { addPrograms(); }
    void keysSendTheirLetters()
    {
        QFETCH(Program, program);
        Rig rig(program);
        QVERIFY(rig.open());
        rig.pty.drain();
        for (const QString &name : rig.keyNames)
            rig.click(name);
        QCOMPARE(rig.pty.receive(6), QByteArray("MUDKAC"));
        QCOMPARE(rig.pty.drain(), QByteArray()); // nothing before, between or after
    }

    void holdAndCopy_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("number");
        for (Program p : {Program::Panel, Program::Lite}) {
            const char *name = p == Program::Panel ? "panel" : "lite";
            QTest::addRow("%s: frequency", name) << p << QByteArray("F  10.000000 MHz") << "F  10.000000 MHz"
                                                 << "10.000000";
            QTest::addRow("%s: offline text", name) << p << QByteArray() << " QV-274 OFFLINE" << "274";
            QTest::addRow("%s: Cyrillic, longer than 16", name)
                << p << QByteArray("\xD7\xE0\xF1\xF2\xEE\xF2\xE0 12,5 \xCC\xC3\xF6 \xA8") << "Частота 12,5 МГц Ё"
                << "12,5";
            QTest::addRow("%s: no digits keep the clipboard", name)
                << p << QByteArray("  MENU: GATE    ") << "  MENU: GATE    " << "kept";
        }
    }
    void holdAndCopy()
    {
        QFETCH(Program, program);
        QFETCH(QByteArray, line);
        QFETCH(QString, copied);
        QFETCH(QString, number);
        Rig rig(program);
        rig.window->show();
        QVERIFY(rig.open());
        if (!line.isEmpty())
            QVERIFY(rig.line(line));
        rig.click(rig.hold());
        QVERIFY(rig.hold()->isChecked());
        QVERIFY(rig.enabled(kCopy));
        QVERIFY(rig.heldLcd()->isVisible());
        QVERIFY(rig.line("F  88.888888 MHz")); // newer lines arrive underneath
        QCOMPARE(rig.indicator()->value(), line.isEmpty() ? 0 : 1); // stands still in hold
        rig.click("sSpeedButton2");
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QGuiApplication::clipboard()->setText("kept");
        rig.click("sSpeedButton3");
        QCOMPARE(QGuiApplication::clipboard()->text(), number);

        rig.click(rig.hold());
        QCOMPARE(rig.liveLcd()->text(), QByteArray("F  88.888888 MHz")); // the latest at once
        QVERIFY(rig.liveLcd()->isVisible() && !rig.heldLcd()->isVisible());
        QCOMPARE(rig.heldLcd()->text(), QByteArray());
        QVERIFY(rig.disabled(kCopy));
    }

    // Closing with hold on keeps the held LCD up and the hold button down and disabled.
    void closeDuringHold_data() { addPrograms(); }
    void closeDuringHold()
    {
        QFETCH(Program, program);
        Rig rig(program);
        rig.window->show();
        QVERIFY(rig.open());
        QVERIFY(rig.line("F  10.000000 MHz"));
        rig.click(rig.hold());
        rig.close();
        QVERIFY(rig.heldLcd()->isVisible());
        QCOMPARE(rig.heldLcd()->text(), QByteArray("F  10.000000 MHz"));
        QVERIFY(rig.hold()->isChecked() && !rig.hold()->isEnabled());
        QVERIFY(rig.disabled(kCopy));
        QVERIFY(rig.open());
        QVERIFY(rig.hold()->isChecked() && rig.hold()->isEnabled());
        QVERIFY(rig.disabled(kCopy));
        rig.click(rig.hold());
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE")); // nothing arrived since
        QVERIFY(rig.liveLcd()->isVisible());
    }

    void failures_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("boxes");
        for (Program p : {Program::Panel, Program::Lite}) {
            const char *name = p == Program::Panel ? "panel" : "lite";
            QTest::addRow("%s: no such port", name) << p << "missing"
                                                    << QStringList{"Попытка открыть несуществующий COM-порт."};
            QTest::addRow("%s: held by another", name) << p << "busy"
                                                       << QStringList{"Порт занят другой программой."};
            QTest::addRow("%s: write", name) << p << "write" << QStringList{"Ошибка записи в порт."};
            QTest::addRow("%s: close restarts", name) << p << "close" << QStringList{};
            QTest::addRow("%s: closing the window exits", name) << p << "exit" << QStringList{};
        }
    }
    void failures()
    {
        QFETCH(Program, program);
        QFETCH(QString, how);
        QFETCH(QStringList, boxes);
        Rig rig(program);
        SerialLink other;
        if (how == "missing") {
            QVERIFY(!rig.open("/dev/qv274-no-such-port"));
        } else if (how == "busy") {
            other.setPortName(rig.pty.path);
            QVERIFY(other.open().ok());
            QVERIFY(!rig.open());
        } else {
            QVERIFY(rig.open());
            if (how == "write") {
                rig.ports->failNext(FaultyPorts::Fault::Write);
                rig.click(rig.keyNames.first());
                QVERIFY(rig.window->link().isOpen() && rig.get(rig.keyNames.first())->isEnabled());
            } else if (how == "close") {
                rig.ports->failNext(FaultyPorts::Fault::Close);
                rig.close();
                QCOMPARE(*rig.restarts, 1);
            } else {
                rig.window->show();
                rig.ports->failNext(FaultyPorts::Fault::Close);
                rig.window->close();
                QCOMPARE(*rig.exits, 1);
            }
        }
        QCOMPARE(rig.boxes, boxes);
        if (how == "missing" || how == "busy") { // exactly as before the click
            QVERIFY(rig.shown("Button1"));
            QVERIFY(rig.disabled(rig.keyNames + QStringList{"sSpeedButton1"}));
        }
    }

    // A pulled cable: the window closes the port as its close button would, says so in a
    // line of its own (no box, no focus taken), and opens the port again when the same name
    // is back.
    void portLostAndBack_data() { addPrograms(); }
    void portLostAndBack()
    {
        QFETCH(Program, program);
        Rig rig(program);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QTemporaryDir dir;
        const QString name = dir.filePath("counter");
        QVERIFY(QFile::link(rig.pty.path, name));
        QVERIFY(rig.open(name));
        QVERIFY(rig.line("F  10.000000 MHz"));
        auto *notice = rig.get<QLabel>("PortNotice");
        QVERIFY(notice && !notice->isVisible());
        QWidget *focused = QApplication::focusWidget();

        rig.pty.hangUp();
        QFile::remove(name);
        QTRY_VERIFY(rig.shown("Button1") && !rig.shown("Button2"));
        QVERIFY(rig.disabled(rig.keyNames + kCopy + QStringList{"sSpeedButton1"}));
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE"));
        QCOMPARE(rig.indicator()->value(), 0);
        QVERIFY(notice->isVisible());
        // Each program speaks its own language.
        const bool lite = program == Program::Lite;
        QVERIFY2(notice->text().contains(lite ? "Port" : "Порт"), qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(lite ? "disconnected" : "отключился"), qPrintable(notice->text()));
        QVERIFY2(notice->toolTip().contains(name), qPrintable(notice->toolTip()));
        QVERIFY(rig.boxes.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QApplication::focusWidget(), focused);
        // Inside the window, over none of its controls.
        const QRect line = notice->geometry();
        QVERIFY(notice->parentWidget()->rect().contains(line));
        for (QWidget *control : notice->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control != notice && control->isVisible() && control->objectName() != "sStatusBar1"
                && !qobject_cast<QLabel *>(control))
                QVERIFY2(!control->geometry().intersects(line), qPrintable(control->objectName()));
        }

        Pty back;
        QVERIFY(QFile::link(back.path, name));
        QTRY_VERIFY(rig.shown("Button2"));
        QVERIFY(rig.enabled(rig.keyNames + QStringList{"sSpeedButton1"}));
        QVERIFY2(notice->text().contains(lite ? "open again" : "снова открыт"), qPrintable(notice->text()));
        QVERIFY(back.send("F  10.000001 MHz\r\n"));
        QTRY_COMPARE(rig.liveLcd()->text(), QByteArray("F  10.000001 MHz"));
        rig.close(); // the user's own action: the notice has had its say
        QVERIFY(!notice->isVisible());
        QVERIFY(rig.boxes.isEmpty());
    }

    // A lost port comes back by itself only while the chooser is left alone: a name typed or
    // picked from the list ends the wait; a refresh of the list is no edit.
    void chooserEditEndsTheWait_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("edit");
        for (const auto &[name, program] : {std::pair{"panel", Program::Panel}, {"panel-lite", Program::Lite}}) {
            QTest::addRow("%s, typed", name) << program << "typed";
            QTest::addRow("%s, picked", name) << program << "picked";
            QTest::addRow("%s, list refreshed", name) << program << "refreshed";
        }
    }
    void chooserEditEndsTheWait()
    {
        QFETCH(Program, program);
        QFETCH(QString, edit);
        Rig rig(program);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QTemporaryDir dir;
        ReturningPty device(dir.filePath("counter"));
        auto *chooser = rig.get<QComboBox>("sComboBox1");
        QStringList ports{"COM1", "COM2"};
        rig.ports->listing = [&] { return ports; };
        rig.window->refreshPorts();
        QVERIFY(rig.open(device.name));
        device.pull();
        QTRY_VERIFY(rig.shown("Button1"));
        if (edit == "typed") {
            QTest::keyClicks(chooser->lineEdit(), "X");
        } else if (edit == "picked") {
            // From the drop-down list, as the mouse picks (arrow keys never change the name).
            chooser->showPopup();
            QAbstractItemView *list = chooser->view();
            QTRY_VERIFY(list->isVisible());
            const QRect item = list->visualRect(list->model()->index(0, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
            QTRY_VERIFY(chooser->currentText().startsWith("COM"));
        } else {
            ports << "COM10";
            rig.window->refreshPorts();
            QCOMPARE(chooser->currentText(), device.name);
        }
        QVERIFY(device.plugIn());
        if (edit == "refreshed") {
            QTRY_VERIFY(rig.shown("Button2"));
            QCOMPARE(rig.window->link().portName(), device.name);
            return;
        }
        QTest::qWait(3 * PanelController::kReturnPollMs);
        QVERIFY(rig.shown("Button1"));
        QVERIFY(!rig.window->link().isOpen());
        const QString notice = rig.get<QLabel>("PortNotice")->text();
        QVERIFY2(!notice.contains("ждем") && !notice.contains("waiting"), qPrintable(notice));
    }

    // The port list refresh leaves the chooser alone while no port came or went: a name
    // being typed keeps its cursor.
    void chooserLeftAloneWhilePortsStay_data() { addPrograms(); }
    void chooserLeftAloneWhilePortsStay()
    {
        QFETCH(Program, program);
        Rig rig(program);
        rig.window->show();
        auto *chooser = rig.get<QComboBox>("sComboBox1");
        QStringList ports{"COM1", "COM2"};
        rig.ports->listing = [&] { return ports; };
        rig.window->refreshPorts();
        chooser->setEditText("COM7");
        chooser->lineEdit()->setCursorPosition(0); // Home
        rig.window->refreshPorts();
        rig.window->refreshPorts();
        QTest::keyClicks(chooser->lineEdit(), "X");
        QCOMPARE(chooser->currentText(), QString("XCOM7"));

        ports << "COM10"; // a port came: the list is replaced, the text kept
        rig.window->refreshPorts();
        QCOMPARE(chooser->count(), 3);
        QCOMPARE(chooser->itemText(1), QString("COM10"));
        QCOMPARE(chooser->currentText(), QString("XCOM7"));
    }

    // The compact window: its own captions, places and pointer, and nothing of panel's extras.
    void liteWindow()
    {
        Rig rig(Program::Lite);
        QWidget &w = *rig.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.objectName(), QString("TForm1"));
        QCOMPARE(w.windowTitle(), QString("QV-274 Control panel v1.3"));
        QCOMPARE(w.size(), QSize(757, 132));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint)); // the platform's title bar
        struct Control { const char *name; QRect geometry; QString text; };
        const Control controls[] = {
            {"Button1", {632, 8, 110, 25}, "CONNECT"},
            {"Button2", {632, 8, 110, 25}, "DISCONECT"},
            {"sComboBox1", {632, 40, 110, 21}, "Выбор порта"},
            {"sProgressBar1", {632, 66, 111, 17}, "Индикатор обмена данными"},
            {"LCDLine1", {16, 8, 601, 65}, {}},
            {"LCDLine2", {16, 8, 601, 65}, {}},
            {"Button3", {32, 88, 89, 33}, "MENU"},
            {"Button4", {128, 88, 89, 33}, "UP"},
            {"Button5", {224, 88, 89, 33}, "DOWN"},
            {"Button6", {320, 88, 89, 33}, "OK"},
            {"Button7", {416, 88, 89, 33}, "UP+DOWN"},
            {"Button8", {512, 88, 89, 33}, "MENU+OK"},
            {"sSpeedButton1", {632, 88, 33, 33}, "Режим удержания вкл/выкл (Ctrl+Shift+H)"},
            {"sSpeedButton2", {671, 88, 33, 33}, "Копировать строку в буфер (Ctrl+Shift+C)"},
            {"sSpeedButton3", {711, 88, 33, 33}, "Копировать в буфер только числовое значение (Ctrl+Shift+N)"},
        };
        for (const Control &c : controls) {
            QWidget *control = rig.get(c.name);
            QVERIFY2(control, c.name);
            QCOMPARE(control->geometry(), c.geometry);
            QString text = control->toolTip();
            if (auto *b = qobject_cast<QPushButton *>(control)) {
                text = b->text();
                QVERIFY2(b->icon().isNull(), c.name); // captions only, no glyphs
                if (QString(c.name) >= "Button3")
                    QVERIFY2(b->font().bold(), c.name);
            }
            QCOMPARE(text, c.text);
            QVERIFY2(!control->testAttribute(Qt::WA_SetCursor), c.name); // the default pointer
        }
        QVERIFY(!w.findChild<QToolButton *>("sSpeedButton4"));
        QVERIFY(!w.findChild<QLabel *>("sLabel1") && !w.findChild<QLabel *>("sLabel2"));
        QVERIFY(!w.findChild<QObject *>("Timer2"));

        // The LCDs exactly as built: no frame, aqua live, silver held, not lowered.
        struct Lcd { TLCDLine *lcd; TColor board; };
        for (const Lcd &l : {Lcd{rig.liveLcd(), clAqua}, Lcd{rig.heldLcd(), clSilver}}) {
            QCOMPARE(l.lcd->cellSize(), 5);
            QCOMPARE(l.lcd->cellSpace(), 1);
            QCOMPARE(l.lcd->frameSize(), 0);
            QCOMPARE(l.lcd->frameColor(), clBtnFace);
            QCOMPARE(l.lcd->frameStyle(), TLCDLine::TFrameStyle::Relief);
            QCOMPARE(l.lcd->boardColor(), l.board);
            QCOMPARE(l.lcd->cellColorOff(), l.board);
            QCOMPARE(l.lcd->cellColorOn(), clBlack);
        }
    }
};

QTEST_MAIN(TstBothWindows)
#include "tst_bothwindows.moc"

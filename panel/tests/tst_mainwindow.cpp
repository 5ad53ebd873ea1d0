// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/framepacer.h"
#include "frontpanel/leftrecordings.h"
#include "lcd/tlcdline.h"
#include "link/portlistpoller.h"
#include "link/seriallink.h"
#include "panel/mainwindow.h"
#include "panel/settingswindow.h"
#include "panel/statswindow.h"
#include "panel/statuspanel.h"
#include "tests/support/faultyports.h"
#include "tests/support/pty.h"
#include "tests/support/watched.h"
#include "toolkit/errorbox.h"
#include "toolkit/fonts.h"
#include "toolkit/inifile.h"
#include "toolkit/skins.h"

#include <QClipboard>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

using Form = Watched<TForm1>;

// A window, a pseudo-terminal playing the counter, and the error boxes captured.
struct Rig : BoxCapture
{
    QTemporaryDir folder; // the program's folder: where the settings file lives
    Pty pty;
    std::shared_ptr<FaultyPorts> ports;
    Form form;
    bool alternate = false;
    QStringList dialogAnswers; // one per save dialog; "" cancels
    QStringList dialogSuggestions;

    explicit Rig(std::shared_ptr<FaultyPorts> faulty = FaultyPorts::make())
        : ports(std::move(faulty)), form(nullptr, settingsFilePath(folder.path()), services(ports))
    {
        form.setAlternateModeSource([this] { return alternate; });
        form.setSaveDialog([this](QWidget *, const QString &suggested) {
            dialogSuggestions << suggested;
            return dialogAnswers.isEmpty() ? QString() : dialogAnswers.takeFirst();
        });
    }
    template <typename T = QWidget> T *get(const char *name) const
    {
        T *w = form.findChild<T *>(name);
        if (!w)
            qWarning("no control %s", name);
        return w;
    }
    // Two ticks of the clock: at least one whole tick after whatever changed before.
    bool clockTicks()
    {
        QSignalSpy ticks(&form.controller(), &PanelController::clockTextChanged);
        return QTest::qWaitFor([&] { return ticks.size() >= 2; }, 5000);
    }
    TLCDLine *liveLcd() const { return get<TLCDLine>("LCDLine1"); }
    TLCDLine *heldLcd() const { return get<TLCDLine>("LCDLine2"); }
    QLabel *liveLabel() const { return get<QLabel>("sLabel1"); }
    QLabel *heldLabel() const { return get<QLabel>("sLabel2"); }
    QToolButton *hold() const { return get<QToolButton>("sSpeedButton1"); }
    QToolButton *record() const { return get<QToolButton>("sSpeedButton4"); }
    QToolButton *copyLine() const { return get<QToolButton>("sSpeedButton2"); }
    QToolButton *copyNumber() const { return get<QToolButton>("sSpeedButton3"); }
    ExchangeIndicator *indicator() const { return get<ExchangeIndicator>("sProgressBar1"); }
    QString panel(int i) const { return get<StatusPanel>(qPrintable(QString("StatusPanel%1").arg(i)))->text(); }

    bool open(const QString &path = {})
    {
        get<QComboBox>("sComboBox1")->setEditText(path.isEmpty() ? pty.path : path);
        QTest::mouseClick(get<QPushButton>("Button1"), Qt::LeftButton);
        return form.link().isOpen();
    }
    void close() { QTest::mouseClick(get<QPushButton>("Button2"), Qt::LeftButton); }
    void click(QToolButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Sends one chunk and waits until the window has taken all of it in.
    bool feed(const QByteArray &chunk)
    {
        const qint64 target = form.controller().bytesReceived() + chunk.size();
        return pty.send(chunk)
               && QTest::qWaitFor([&] { return form.controller().bytesReceived() >= target; }, 3000);
    }
    // A display line of the counter, CR LF included, as one chunk.
    bool line(const QByteArray &text) { return feed(text + "\r\n"); }
};

struct Control
{
    const char *name;
    QRect geometry;
    bool visible, enabled;
    QString text; // caption or hint
};

} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setApplicationDisplayName("QV-274 Control panel"); }

    // Every visible control at its place, with its caption or hint and initial state.
    void controlsAtStart()
    {
        Rig rig;
        rig.form.show();
        QCOMPARE(rig.get("Client")->size(), QSize(753, 148));
        QCOMPARE(rig.form.minimumSize(), rig.form.maximumSize()); // fixed size
        QVERIFY(!(rig.form.windowFlags() & Qt::WindowMaximizeButtonHint));
        const Control controls[] = {
            {"Button1", {632, 8, 110, 25}, true, true, "ОТКРЫТЬ ПОРТ"},
            {"Button2", {632, 8, 110, 25}, false, true, "ЗАКРЫТЬ ПОРТ"},
            {"sComboBox1", {632, 40, 113, 21}, true, true, "Выбор порта"},
            {"sProgressBar1", {632, 66, 111, 17}, true, true, "Индикатор обмена данными"},
            {"LCDLine1", {16, 8, 601, 65}, true, true, {}},
            {"LCDLine2", {16, 8, 601, 65}, false, true, {}},
            {"sLabel1", {16, 8, 601, 76}, true, true, "QV-274 OFFLINE"},
            {"sLabel2", {16, 8, 601, 76}, false, true, "QV -274 OFFLINE"},
            {"sBitBtn4", {16, 88, 89, 33}, true, false, "МЕНЮ"},
            {"sBitBtn1", {112, 88, 89, 33}, true, false, {}},
            {"sBitBtn2", {208, 88, 89, 33}, true, false, {}},
            {"sBitBtn5", {304, 88, 89, 33}, true, false, "ВВОД"},
            {"sBitBtn3", {400, 88, 89, 33}, true, false, {}},
            {"sBitBtn6", {496, 88, 89, 33}, true, false, "МЕНЮ+ВВОД"},
            {"sSpeedButton4", {592, 88, 33, 33}, true, false, "Запись в файл вкл/выкл"},
            {"sSpeedButton1", {632, 88, 33, 33}, true, false, "Режим удержания вкл/выкл (Ctrl+Shift+H)"},
            {"sSpeedButton2", {671, 88, 33, 33}, true, false, "Копировать строку в буфер (Ctrl+Shift+C)"},
            {"sSpeedButton3", {711, 88, 33, 33}, true, false,
             "Копировать в буфер только числовое значение (Ctrl+Shift+N)"},
            {"sStatusBar1", {0, 129, 753, 19}, true, true, {}},
        };
        for (const Control &c : controls) {
            QWidget *w = rig.get(c.name);
            QVERIFY2(w, c.name);
            QCOMPARE(w->geometry(), c.geometry);
            QVERIFY2(w->isVisible() == c.visible, c.name);
            QVERIFY2(w->isEnabled() == c.enabled, c.name);
            QString text = w->toolTip();
            if (auto *b = qobject_cast<QPushButton *>(w))
                text = b->text();
            if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            QCOMPARE(text, c.text);
            if (qobject_cast<QAbstractButton *>(w))
                QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE"));
        QCOMPARE(rig.indicator()->value(), 0);
        QCOMPARE(rig.get<QComboBox>("cbBaudRate")->currentText(), QString("19200"));
        QCOMPARE(rig.get<QComboBox>("cbBaudRate")->count(), 15);
        QCOMPARE(rig.panel(1), QString("Системное время:"));
        QCOMPARE(rig.panel(3), QString("Записано отсчетов:"));
        QCOMPARE(rig.panel(4), QString());
        QVERIFY(rig.boxes.isEmpty());
    }

    // The large label lies under the LCD and is 11 pixels taller: none of its text may show in
    // the strip below the LCD.
    void labelStaysUnderTheLcd()
    {
        Rig rig;
        rig.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
        const QImage client = rig.get("Client")->grab().toImage();
        const QColor text = rig.liveLabel()->palette().color(QPalette::WindowText);
        int near = 0;
        for (int y = 73; y < 84; ++y)
            for (int x = 16; x < 617; ++x) {
                const QColor c = client.pixelColor(x, y);
                near += qAbs(c.red() - text.red()) + qAbs(c.green() - text.green()) + qAbs(c.blue() - text.blue()) < 90;
            }
        QCOMPARE(near, 0);
    }

    // Not even the faint edge of a glyph shows in that strip while an LCD lies over the
    // label: the strip is the window's own background, in light and dark skins.
    void stripBelowTheLcdIsBlank_data()
    {
        QTest::addColumn<QString>("skin");
        for (const char *skin : {"Aluminium (internal)", "Black Box (internal)", "XPLuna (internal)",
                                 "Matrix_contrast (internal)"})
            QTest::newRow(skin) << skin;
    }
    void stripBelowTheLcdIsBlank()
    {
        QFETCH(QString, skin);
        Fonts::installSubstitutions(); // the programs' faces, whose tails reach lowest
        Rig rig;
        rig.form.skins().setSkinName(skin);
        rig.form.skins().reload();
        rig.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
        const QImage client = rig.get("Client")->grab().toImage();
        const QColor ground = client.pixelColor(8, 78); // left of the display area
        int marked = 0;
        for (int y = 73; y < 84; ++y)
            for (int x = 16; x < 617; ++x) {
                const QColor c = client.pixelColor(x, y);
                marked += qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue()) > 6;
            }
        QCOMPARE(marked, 0);
    }

    // The title bar's About item opens the About window modally; OK closes it. It names the
    // version the build was made as and the licence.
    void aboutFromTheTitleBar()
    {
        Rig rig;
        rig.form.show();
        QString title;
        QString text;
        bool modal = false;
        QTimer::singleShot(50, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            title = dialog->windowTitle();
            modal = dialog->isModal() && dialog->objectName() == "TForm3";
            text = dialog->findChild<QLabel *>("AboutText")->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>("AboutOk"), Qt::LeftButton);
        });
        QCOMPARE(rig.form.aboutItem()->toolTip(), QString("О программе"));
        rig.form.aboutItem()->click();
        QCOMPARE(title, QString("О программе"));
        QVERIFY(modal);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(text.contains("QV-274 Control panel v" QV_PROJECT_VERSION "<"), qPrintable(text));
        QVERIFY2(text.contains("GNU General Public License"), qPrintable(text));
        QCOMPARE(rig.get<QLabel>("TitleInfo")->text(), QString("QV-274 Control panel v1.5    "));
    }

    // The settings item opens the settings window modally; its check box is the alternate-mode
    // input; Save reaches the settings file, and the next start finds the colours there.
    void settingsFromTheTitleBar()
    {
        auto rig = std::make_unique<Rig>();
        const QString path = settingsFilePath(rig->folder.path());
        Form &form = rig->form;
        TForm2 *settings = form.settingsWindow();
        // Back to the input the window is built with (the rig replaces it).
        form.setAlternateModeSource([settings] { return settings->alternateMode(); });
        form.show();
        QCOMPARE(form.skins().skinName(), QString("Aluminium (internal)"));
        QVERIFY(!QFile::exists(path)); // reading creates nothing
        QCOMPARE(form.settingsItem()->toolTip(), QString("Настройка внешний вид"));
        settings->setColourDialog([](QWidget *, TColor) { return std::optional<TColor>(clRed); });
        bool modal = false;
        bool labelShown = false;
        QTimer::singleShot(50, [&] {
            modal = QApplication::activeModalWidget() == settings && settings->windowTitle() == "Настройки внешнего вида";
            settings->findChild<QCheckBox *>("sCheckBox1")->click();
            // The main window goes on ticking while the window is open.
            labelShown = QTest::qWaitFor([&] { return rig->liveLabel()->isVisible() && !rig->liveLcd()->isVisible(); }, 1000);
            settings->findChild<QAbstractButton *>("sColorSelect1")->click(); // board: red preview
            settings->findChild<QAbstractButton *>("sBitBtn1")->click();       // Save
        });
        form.settingsItem()->click();
        QVERIFY(modal);
        QVERIFY(labelShown);
        QVERIFY(!settings->isVisible());
        QCOMPARE(rig->liveLcd()->boardColor(), clRed);
        QVERIFY(QFile::exists(path));
        QVERIFY(rig->boxes.isEmpty());

        // The next start reads the file: the colour is back, and so is alternate mode.
        QTemporaryDir keep;
        QVERIFY(QFile::copy(path, keep.filePath("settings.ini")));
        rig.reset();
        Form again(nullptr, keep.filePath("settings.ini"));
        QCOMPARE(again.findChild<TLCDLine *>("LCDLine1")->boardColor(), clRed);
        QVERIFY(again.alternateMode());
    }

    // A port list that cannot be read at start-up is reported once; the window still starts.
    void startUpWithoutPortList()
    {
        const auto ports = FaultyPorts::make();
        ports->failNext(FaultyPorts::Fault::PortList);
        Rig rig(ports); // the boxes are captured before the window reads the list
        QCOMPARE(rig.boxes, QStringList{"Ошибка обращения к системному реестру."});
        QCOMPARE(rig.get<QComboBox>("cbBaudRate")->currentIndex(), 8);
        QCOMPARE(rig.get<QComboBox>("sComboBox1")->currentText(), QString("COM1"));
        QVERIFY(rig.open());
    }

    // The clock runs and re-applies the live LCD's visibility at every tick, which must cost
    // no repaint of the LCD while nothing changes.
    void clockTicksWithoutRepaintingTheLcd()
    {
        Rig rig;
        rig.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
        // The first paints over: none queued, none waiting for the end of a frame.
        const auto painted = [&] {
            QCoreApplication::sendPostedEvents();
            return !rig.form.framePacer().waiting();
        };
        QTRY_VERIFY(painted());
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        rig.liveLcd()->installEventFilter(&counter);
        QSet<QString> clockTexts;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500) {
            clockTexts << rig.panel(2);
            QTest::qWait(5);
        }
        QCOMPARE(counter.paints, 0);
        QVERIFY2(clockTexts.size() >= 10, qPrintable(QString::number(clockTexts.size()))); // >= 20 a second
        const QTime now = QTime::currentTime();
        const QTime shown = QTime::fromString(rig.panel(2), "h:m:s,z");
        QVERIFY(shown.isValid());
        QVERIFY(qAbs(shown.msecsTo(now)) < 1000);
    }

    void portList()
    {
        Rig rig;
        auto *chooser = rig.get<QComboBox>("sComboBox1");
        auto *poller = rig.form.findChild<PortListPoller *>("Timer1");
        QVERIFY(poller);
        QStringList ports{"COM2", "COM10", "COM1"};
        bool fail = false;
        rig.ports->listing = [&]() -> Result<QStringList, LinkError> {
            if (fail)
                return ::fail(LinkError(LinkFailure::PortList));
            return ports;
        };
        chooser->setEditText("COM1");
        rig.form.refreshPorts();
        QStringList listed;
        for (int i = 0; i < chooser->count(); ++i)
            listed << chooser->itemText(i);
        QCOMPARE(listed, (QStringList{"COM1", "COM10", "COM2"}));

        chooser->setEditText("/dev/my-counter"); // typed, not listed
        rig.form.refreshPorts();
        ports = {"COM3"}; // the chosen port disappears
        rig.form.refreshPorts();
        QCOMPARE(chooser->currentText(), QString("/dev/my-counter"));
        QCOMPARE(chooser->count(), 1);

        fail = true;
        for (int i = 0; i < 3; ++i)
            rig.form.refreshPorts();
        QCOMPARE(rig.boxes, QStringList{"Ошибка обращения к системному реестру."}); // once
        QCOMPARE(chooser->count(), 1); // the list keeps its contents
    }

    void openFeedAndClose()
    {
        Rig rig;
        QVERIFY(rig.open());
        for (const char *name : {"sBitBtn4", "sBitBtn1", "sBitBtn2", "sBitBtn5", "sBitBtn3", "sBitBtn6",
                                 "sSpeedButton1", "sSpeedButton4", "Button2"})
            QVERIFY2(rig.get(name)->isEnabled() && rig.get(name)->isVisibleTo(&rig.form), name);
        QVERIFY(!rig.get("Button1")->isVisibleTo(&rig.form));
        QVERIFY(!rig.copyLine()->isEnabled() && !rig.copyNumber()->isEnabled());
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE")); // until a line arrives

        QVERIFY(rig.line("F  10.000000 MHz"));
        QCOMPARE(rig.liveLcd()->text(), QByteArray("F  10.000000 MHz"));
        QCOMPARE(rig.liveLabel()->text(), QString("F  10.000000 MHz"));
        QCOMPARE(rig.indicator()->value(), 1);
        QVERIFY(rig.line("\xC2\xF0\xE5\xEC\xFF \xF1\xF7\xE5\xF2\xE0 1\xF1   ")); // cp1251
        QCOMPARE(rig.liveLabel()->text(), QString("Время счета 1с   "));
        QCOMPARE(rig.indicator()->value(), 2);

        rig.close();
        for (const char *name : {"sBitBtn4", "sBitBtn1", "sBitBtn2", "sBitBtn5", "sBitBtn3", "sBitBtn6",
                                 "sSpeedButton1", "sSpeedButton4", "sSpeedButton2", "sSpeedButton3"})
            QVERIFY2(!rig.get(name)->isEnabled(), name);
        QVERIFY(rig.get("Button1")->isVisibleTo(&rig.form));
        QVERIFY(!rig.get("Button2")->isVisibleTo(&rig.form));
        QVERIFY(!rig.form.link().isOpen());
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE"));
        QCOMPARE(rig.liveLabel()->text(), QString(" QV-274 OFFLINE"));
        QCOMPARE(rig.indicator()->value(), 0);

        // The step count survives: the first step after reopening continues from 2.
        QVERIFY(rig.open());
        QVERIFY(rig.line("F  10.000001 MHz"));
        QCOMPARE(rig.indicator()->value(), 3);
        QVERIFY(rig.boxes.isEmpty());
    }

    // A pulled adapter neither crashes nor spins.
    void hangUpStaysIdle()
    {
        Rig rig;
        QVERIFY(rig.open());
        QVERIFY(rig.line("F  10.000000 MHz"));
        rig.pty.hangUp();
        QTRY_VERIFY(!rig.form.link().isOpen()); // closed as by the close button
        const double before = processCpuSeconds();
        QTest::qWait(1000);
        const double used = processCpuSeconds() - before;
        QVERIFY2(used < 0.2, qPrintable(QString("%1 s of CPU in 1 s").arg(used)));
        QCOMPARE(rig.liveLcd()->text(), QByteArray(" QV-274 OFFLINE"));
        QVERIFY(rig.get("Button1")->isVisibleTo(&rig.form));
        QVERIFY(rig.boxes.isEmpty());
    }

    // Which display shows, for hold and alternate mode.
    void displayArea_data()
    {
        QTest::addColumn<bool>("holdDown");
        QTest::addColumn<bool>("alternateAtHold");
        QTest::addColumn<bool>("alternateAfter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("live LCD") << false << false << false << "LCDLine1";
        QTest::newRow("alternate: live label") << false << true << true << "sLabel1";
        QTest::newRow("hold: held LCD") << true << false << false << "LCDLine2";
        QTest::newRow("hold, alternate on later: held LCD") << true << false << true << "LCDLine2";
        QTest::newRow("hold in alternate: held label") << true << true << true << "sLabel2";
        QTest::newRow("alternate off during hold: live LCD") << true << true << false << "LCDLine1";
    }
    void displayArea()
    {
        QFETCH(bool, holdDown);
        QFETCH(bool, alternateAtHold);
        QFETCH(bool, alternateAfter);
        QFETCH(QString, shown);
        Rig rig;
        rig.form.show();
        QVERIFY(rig.open());
        QVERIFY(rig.line("F  10.000000 MHz"));
        rig.alternate = alternateAtHold;
        QVERIFY(rig.clockTicks());
        if (holdDown)
            rig.click(rig.hold());
        rig.alternate = alternateAfter;
        QVERIFY(rig.clockTicks()); // a clock tick re-applies alternate mode
        // What the user sees is the last visible control in stacking order.
        QString top;
        for (const char *name : {"sLabel1", "sLabel2", "LCDLine1", "LCDLine2"})
            if (rig.get(name)->isVisible())
                top = name;
        QCOMPARE(top, shown);
        if (holdDown) {
            QCOMPARE(rig.heldLabel()->text(), QString("F  10.000000 MHz"));
            QCOMPARE(rig.copyLine()->isEnabled(), !alternateAtHold);
            QCOMPARE(rig.record()->isEnabled(), alternateAtHold);
            rig.click(rig.hold()); // off again: both live displays shown, then the tick decides
            QVERIFY(rig.liveLcd()->isVisible() && rig.liveLabel()->isVisible());
            QVERIFY(rig.clockTicks());
            QVERIFY(rig.liveLcd()->isVisible() == !alternateAfter);
            QVERIFY(!rig.heldLcd()->isVisible() && !rig.heldLabel()->isVisible());
            QCOMPARE(rig.heldLcd()->text(), QByteArray());
            QVERIFY(rig.record()->isEnabled() && !rig.copyLine()->isEnabled());
        }
    }

    void recordingToFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        Rig rig;
        QVERIFY(rig.open());
        rig.click(rig.record());
        QVERIFY(!rig.hold()->isEnabled());
        QCOMPARE(rig.panel(4), QString());
        QVERIFY(rig.feed("F  10.000000 MHz")); // split before its CR LF: recorded once
        QVERIFY(rig.feed("\r\n"));
        QVERIFY(rig.line("  MENU: GATE    ")); // no digits: empty value
        QVERIFY(rig.line("V     1.234,5 mV"));
        QVERIFY(rig.line("short 1.0")); // never a display line
        QCOMPARE(rig.panel(4), QString("2"));
        rig.dialogAnswers << path;
        rig.click(rig.record());
        QCOMPARE(rig.dialogSuggestions, QStringList{"QV_274 LogFile"});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 4);
        const QRegularExpression clock("^\\d{1,2}:\\d{1,2}:\\d{1,2},\\d{1,3}$");
        const QByteArray values[] = {"10,000000\r", "\r", "1,234,5\r"};
        for (int i = 0; i < 3; ++i) {
            const QList<QByteArray> fields = lines[i].split(';');
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields[0], QByteArray::number(i));
            QVERIFY2(clock.match(QString::fromLatin1(fields[1])).hasMatch(), fields[1].constData());
            QCOMPARE(fields[2], values[i]);
        }
        QCOMPARE(lines[3], QByteArray()); // the last line ends with CR LF too
        QCOMPARE(rig.panel(4), QString());
        QVERIFY(rig.hold()->isEnabled());

        // A second recording to the same name replaces the file; the dialog offers that name.
        rig.click(rig.record());
        QVERIFY(rig.line("F  11.000000 MHz"));
        rig.dialogAnswers << path;
        rig.click(rig.record());
        QCOMPARE(rig.dialogSuggestions.last(), path);
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray second = f.readAll();
        QVERIFY2(second.startsWith("0;") && second.endsWith(";11,000000\r\n") && second.count('\n') == 1,
                 second.constData());
    }

    // Each key of the counter, hold and the two copies have a key of the keyboard, named in
    // the button's tooltip; it works wherever the focus is, the chooser included.
    void shortcuts_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QByteArray>("sent");      // the letter the counter gets
        QTest::addColumn<QString>("clipboard");    // what a copy leaves there
        QTest::addColumn<bool>("inChooser");
        const char *keys[] = {"sBitBtn4", "sBitBtn1", "sBitBtn2", "sBitBtn5", "sBitBtn3", "sBitBtn6"};
        const char letters[] = "MUDKAC";
        for (int i = 0; i < 6; ++i)
            for (bool inChooser : {false, true})
                QTest::addRow("%s%s", keys[i], inChooser ? " from the chooser" : "")
                    << keys[i] << QKeySequence(Qt::CTRL | (Qt::Key_1 + i)) << QByteArray(1, letters[i]) << QString()
                    << inChooser;
        for (bool inChooser : {false, true}) {
            const char *where = inChooser ? " from the chooser" : "";
            QTest::addRow("hold%s", where) << "sSpeedButton1" << QKeySequence("Ctrl+Shift+H") << QByteArray()
                                           << QString() << inChooser;
            QTest::addRow("copy line%s", where) << "sSpeedButton2" << QKeySequence("Ctrl+Shift+C") << QByteArray()
                                                << "F  10.000000 MHz" << inChooser;
            QTest::addRow("copy number%s", where) << "sSpeedButton3" << QKeySequence("Ctrl+Shift+N")
                                                  << QByteArray() << "10.000000" << inChooser;
        }
    }
    void shortcuts()
    {
        QFETCH(QString, button);
        QFETCH(QKeySequence, key);
        QFETCH(QByteArray, sent);
        QFETCH(QString, clipboard);
        QFETCH(bool, inChooser);
        Rig rig;
        rig.form.show();
        rig.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.form));
        QVERIFY(rig.open());
        QVERIFY(rig.line("F  10.000000 MHz"));
        if (!clipboard.isEmpty()) {
            rig.click(rig.hold());
            QGuiApplication::clipboard()->setText("before");
        }
        auto *chooser = rig.get<QComboBox>("sComboBox1");
        const QString name = chooser->currentText();
        if (inChooser)
            chooser->setFocus(Qt::MouseFocusReason);
        else
            rig.get("sBitBtn4")->setFocus(Qt::TabFocusReason);
        rig.pty.drain();

        QWidget *target = rig.get(qPrintable(button));
        QVERIFY2(target->toolTip().endsWith(" (" + key.toString(QKeySequence::NativeText) + ")"),
                 qPrintable(target->toolTip()));
        QTest::keySequence(QApplication::focusWidget(), key);
        if (!sent.isEmpty()) {
            QByteArray got; // the button is pressed on screen for a moment, then clicked
            QTRY_VERIFY((got += rig.pty.receive(1, 10)).size() >= 1);
            QCOMPARE(got, sent);
        }
        else if (!clipboard.isEmpty())
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), clipboard);
        else
            QTRY_VERIFY(rig.hold()->isChecked() && rig.form.controller().state().hold);
        QCOMPARE(chooser->currentText(), name); // nothing typed into the chooser
        QVERIFY(rig.boxes.isEmpty());
    }

    // Enter in the chooser opens the port it names, as the open button does; with the port
    // open it does nothing.
    void enterInTheChooserOpens()
    {
        Rig rig;
        rig.form.show();
        rig.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.form));
        auto *chooser = rig.get<QComboBox>("sComboBox1");
        chooser->setFocus(Qt::MouseFocusReason);
        chooser->setEditText(rig.pty.path);
        QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(rig.form.link().isOpen());
        QVERIFY(rig.get("Button2")->isVisible());
        QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
        QVERIFY(rig.form.link().isOpen());
        QCOMPARE(chooser->currentText(), rig.pty.path);
        QVERIFY(rig.boxes.isEmpty());
    }

    // A newcomer without a mouse: Tab to the chooser, type the port, Enter; Tab to the record
    // button, Space to start and to stop and save; then hold and both copies by their keys.
    void keyboardAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        Rig rig;
        rig.form.show();
        rig.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.form));
        auto *chooser = rig.get<QComboBox>("sComboBox1");
        auto focused = [] { return QApplication::focusWidget(); };
        // Tab until the widget has the focus; false when a whole round of the window misses it.
        auto tabTo = [&](QWidget *target) {
            for (int i = 0; i < 40; ++i) {
                QWidget *now = focused();
                if (now == target || (target == chooser && now == chooser->lineEdit()))
                    return true;
                QTest::keyClick(now ? now : &rig.form, Qt::Key_Tab);
            }
            return false;
        };

        QVERIFY(tabTo(chooser));
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), rig.pty.path);
        QCOMPARE(chooser->currentText(), rig.pty.path);
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(rig.form.link().isOpen());

        QVERIFY(tabTo(rig.record()));
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(rig.form.controller().state().recording);
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(rig.line("F  10.000001 MHz"));
        rig.dialogAnswers << path;
        QVERIFY(tabTo(rig.record())); // the focus may have moved while the hold button went grey
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(!rig.form.controller().state().recording);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        QVERIFY2(saved.count('\n') == 2 && saved.endsWith(";10,000001\r\n"), saved.constData());

        QTest::keySequence(focused(), QKeySequence("Ctrl+Shift+H"));
        QTRY_VERIFY(rig.form.controller().state().hold);
        QVERIFY(rig.line("F  12.000000 MHz")); // held: the copies keep the frozen reading
        QTest::keySequence(focused(), QKeySequence("Ctrl+Shift+C"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("F  10.000001 MHz"));
        QTest::keySequence(focused(), QKeySequence("Ctrl+Shift+N"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("10.000001"));
        QVERIFY(rig.boxes.isEmpty());
    }

    // Arrow keys never carry the focus into the chooser, nor replace the name in it: a
    // newcomer pressing them to step the counter's menu would otherwise lose the port.
    void arrowsStayOutOfTheChooser_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<int>("key");
        for (int key : {int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_Down)}) {
            const QString name = QKeySequence(key).toString();
            QTest::addRow("open button, %s", qPrintable(name)) << "Button1" << false << key;
            QTest::addRow("a key, %s", qPrintable(name)) << "sBitBtn5" << true << key;
            QTest::addRow("close button, %s", qPrintable(name)) << "Button2" << true << key;
            QTest::addRow("the chooser, %s", qPrintable(name)) << "sComboBox1" << false << key;
        }
        QTest::addRow("the chooser, PgDown") << "sComboBox1" << false << int(Qt::Key_PageDown);
        QTest::addRow("the chooser, PgUp") << "sComboBox1" << false << int(Qt::Key_PageUp);
    }
    void arrowsStayOutOfTheChooser()
    {
        QFETCH(QString, start);
        QFETCH(bool, portOpen);
        QFETCH(int, key);
        Rig rig;
        rig.form.show();
        rig.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.form));
        if (portOpen)
            QVERIFY(rig.open());
        auto *chooser = rig.get<QComboBox>("sComboBox1");
        {
            const QSignalBlocker block(chooser);
            chooser->addItems({"COM1", "COM2", "COM3"});
        }
        const QString typed = portOpen ? rig.pty.path : QString("COM7");
        chooser->setEditText(typed);
        QWidget *first = rig.get(qPrintable(start));
        first->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first->hasFocus());
        for (int i = 0; i < 24; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QCOMPARE(chooser->currentText(), typed);
            if (start != "sComboBox1")
                QVERIFY2(QApplication::focusWidget() != chooser && QApplication::focusWidget() != chooser->lineEdit(),
                         qPrintable(QString("press %1").arg(i + 1)));
        }
    }

    // Escape and Ctrl+W close the About window and the statistics window.
    void closingKeys_data()
    {
        QTest::addColumn<bool>("about");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("About, Escape") << true << QKeySequence(Qt::Key_Escape);
        QTest::newRow("About, Ctrl+W") << true << QKeySequence("Ctrl+W");
        QTest::newRow("statistics, Escape") << false << QKeySequence(Qt::Key_Escape);
        QTest::newRow("statistics, Ctrl+W") << false << QKeySequence("Ctrl+W");
    }
    void closingKeys()
    {
        QFETCH(bool, about);
        QFETCH(QKeySequence, key);
        Rig rig;
        rig.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
        if (about) {
            bool closedByKey = false;
            QTimer::singleShot(50, [&] {
                QWidget *dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                QTest::keySequence(dialog, key);
                closedByKey = !dialog->isVisible();
                if (!closedByKey)
                    dialog->close(); // the test goes on, failing
            });
            rig.form.aboutItem()->click();
            QVERIFY(closedByKey);
            return;
        }
        rig.form.statsItem()->click();
        QWidget *stats = rig.form.statsWindow();
        QVERIFY(stats && stats->isVisible());
        QApplication::setActiveWindow(stats); // the offscreen platform leaves the main one active
        QTRY_COMPARE(QApplication::activeWindow(), stats);
        QTest::keySequence(stats, key);
        QTRY_VERIFY(!stats->isVisible());
        QVERIFY(rig.form.isVisible());
    }

    // The port that opened and the folder a record went to are there at the next start, from
    // a file of their own; a damaged one means the defaults, without a word.
    void remembersPortAndFolder()
    {
        QTemporaryDir home, records;
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", home.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", saved); });
        Pty counter; // outlives both runs, as a device does
        QString settings;
        {
            Rig rig;
            settings = settingsFilePath(rig.folder.path());
            QVERIFY(rig.open(counter.path));
            rig.click(rig.record());
            rig.dialogAnswers << records.filePath("run.csv");
            rig.click(rig.record());
            QVERIFY(QFile::exists(records.filePath("run.csv")));
        }
        QVERIFY(QFile::exists(home.filePath("qv274/state.ini")));
        {
            Rig rig;
            QCOMPARE(rig.get<QComboBox>("sComboBox1")->currentText(), counter.path);
            QVERIFY(rig.open());
            rig.click(rig.record());
            rig.click(rig.record());
            QCOMPARE(rig.dialogSuggestions, QStringList{QDir(records.path()).filePath("QV_274 LogFile")});
            QVERIFY(rig.boxes.isEmpty());
        }
        if (QFile::exists(settings)) { // the settings file keeps its own keys only
            QFile f(settings);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY2(!text.contains("Folders") && !text.contains(counter.path.toUtf8()), text.constData());
        }

        QFile damaged(home.filePath("qv274/state.ini"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("\x00\xff[Port]\nLast=", 14) + counter.path.toUtf8());
        damaged.close();
        Rig rig;
        QVERIFY(rig.get<QComboBox>("sComboBox1")->currentText() != counter.path);
        rig.click(rig.record()); // disabled: nothing happens
        QVERIFY(rig.boxes.isEmpty());
    }

    // Cancelling the save dialog of a recording asks once what to do: back to the dialog, or
    // discard the readings; one key never throws a recording away.
    void cancelledSaveAsks_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("dialog");   // "" cancels; "*" the record file
        QTest::addColumn<QList<int>>("answers");   // to each question, a LeftRecordingChoice
        QTest::addColumn<bool>("written");
        const int save = int(LeftRecordingChoice::Save), discard = int(LeftRecordingChoice::Discard);
        QTest::newRow("discard") << 2 << QStringList{""} << QList<int>{discard} << false;
        QTest::newRow("back to the dialog, saved") << 2 << QStringList{"", "*"} << QList<int>{save} << true;
        QTest::newRow("back twice, then discard") << 2 << QStringList{"", "", ""} << QList<int>{save, save, discard}
                                                  << false;
        QTest::newRow("nothing recorded: no question") << 0 << QStringList{""} << QList<int>{} << false;
    }
    void cancelledSaveAsks()
    {
        QFETCH(int, lines);
        QFETCH(QStringList, dialog);
        QFETCH(QList<int>, answers);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString file = dir.filePath("run.csv");
        Rig rig;
        QStringList asked;
        rig.presenter->answer = [&](const QString &text) {
            asked << text;
            return int(answers.isEmpty() ? LeftRecordingChoice::Discard : LeftRecordingChoice(answers.takeFirst()));
        };
        QVERIFY(rig.open());
        rig.click(rig.record());
        const QString journal = rig.form.controller().journalPath();
        for (int i = 0; i < lines; ++i)
            QVERIFY(rig.line("F  10.00000" + QByteArray::number(i) + " MHz"));
        for (const QString &a : dialog)
            rig.dialogAnswers << (a == "*" ? file : a);
        const int questions = int(answers.size());
        rig.click(rig.record());
        QCOMPARE(asked.size(), questions);
        for (const QString &text : asked)
            QVERIFY2(text.contains("2 отсчета"), qPrintable(text));
        QCOMPARE(rig.dialogSuggestions.size(), int(dialog.size()));
        QCOMPARE(QFile::exists(file), written);
        QVERIFY(!QFile::exists(journal)); // saved or discarded: nothing left to offer
        QCOMPARE(rig.panel(4), QString());
        QVERIFY(rig.hold()->isEnabled());
    }

    // While the program waits for a lost device, the record button ends the recording and
    // saves it; closing the window then asks what to do with it.
    void recordingWhileTheDeviceIsAway_data()
    {
        QTest::addColumn<QString>("how");          // "button", or closing the window
        QTest::addColumn<int>("answer");           // to the closing question
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("journalKept");
        QTest::newRow("record button") << "button" << -1 << true << false;
        QTest::newRow("closing: save") << "close" << int(LeftRecordingChoice::Save) << true << false;
        QTest::newRow("closing: keep for the next start") << "close" << int(LeftRecordingChoice::KeepForLater)
                                                          << false << true;
        QTest::newRow("closing: discard") << "close" << int(LeftRecordingChoice::Discard) << false << false;
    }
    void recordingWhileTheDeviceIsAway()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, written);
        QFETCH(bool, journalKept);
        QTemporaryDir dir;
        const QString file = dir.filePath("run.csv");
        const QString cable = dir.filePath("ttyQV"); // a name that is waited for when it goes
        Rig rig;
        QVERIFY(QFile::link(rig.pty.path, cable));
        QStringList asked;
        rig.presenter->answer = [&](const QString &text) {
            asked << text;
            return answer;
        };
        rig.form.show();
        QVERIFY(rig.open(cable));
        rig.click(rig.record());
        const QString journal = rig.form.controller().journalPath();
        QVERIFY(rig.line("F  10.000000 MHz"));
        rig.pty.hangUp();
        QTRY_VERIFY(!rig.form.link().isOpen());
        QVERIFY(rig.record()->isEnabled() && rig.record()->isChecked());
        QVERIFY(!rig.hold()->isEnabled());
        if (how == "button") {
            rig.dialogAnswers << file;
            rig.click(rig.record());
            QVERIFY(!rig.record()->isChecked());
            QVERIFY(!rig.record()->isEnabled() && !rig.hold()->isEnabled()); // until the device is back
            QVERIFY(asked.isEmpty());
        } else {
            if (answer == int(LeftRecordingChoice::Save))
                rig.dialogAnswers << file;
            QVERIFY(rig.form.close());
            QCOMPARE(asked.size(), 1);
            QVERIFY2(asked[0].contains("1 отсчет"), qPrintable(asked[0]));
        }
        QCOMPARE(QFile::exists(file), written);
        if (written)
            QVERIFY(QFile(file).size() > 0);
        QCOMPARE(QFile::exists(journal), journalKept);
        QVERIFY(rig.boxes.isEmpty());
    }

    // Closing the window during a recording ends the program without asking or writing.
    void closingWhileRecordingAsksNothing()
    {
        Rig rig;
        rig.form.show();
        QVERIFY(rig.open());
        rig.click(rig.record());
        QVERIFY(rig.line("F  10.000000 MHz"));
        QVERIFY(rig.form.close());
        QVERIFY(rig.dialogSuggestions.isEmpty());
        QVERIFY(!rig.form.link().isOpen());
        QCOMPARE(rig.form.exits, 0);
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"

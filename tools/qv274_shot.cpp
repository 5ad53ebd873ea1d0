// SPDX-License-Identifier: GPL-3.0-or-later
// qv274-shot: renders one program's window into a PNG file, for the README and for checking
// looks by eye. Runs headless (offscreen) unless a display is given.
//   qv274-shot [--lite | --skin NAME] [--port PATH] [--hold] [--settings | --stats] [--wait MS] [--clock TEXT]
//              out.png
//   qv274-shot --skins sheet.png
// With --port the window opens that port (a simulated counter) and shows what it sends;
// --hold then freezes the reading. --settings pictures panel's settings window instead.
// --skin draws panel in one of its skins instead of the default one, such as a dark one.
// --skins draws panel's main and settings windows in each of the 30 skins on one sheet.
// --clock puts a fixed text in panel's status-bar clock, so a picture comes out the same twice.
// --stats pictures panel's statistics window over ten minutes of readings made from a fixed seed.
#include "controller/recordlog.h"
#include "panel-lite/litewindow.h"
#include "panel/mainwindow.h"
#include "panel/settingswindow.h"
#include "panel/statswindow.h"
#include "panel/statuspanel.h"
#include "toolkit/boxpresenter.h"
#include "toolkit/fonts.h"
#include "toolkit/skins.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QComboBox>
#include <QFile>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <random>

namespace {

// A picture tool must never wait on a box nobody sees: an error ends it, named.
class ErrorsEnd : public MessageBoxPresenter
{
public:
    void error(const QString &text, QWidget *) override
    {
        std::fprintf(stderr, "qv274-shot: %s\n", qPrintable(text));
        std::exit(1);
    }
};

// The clock text to show instead of the time of day; empty for the running clock. Set right
// before each grab, which paints at once, so no clock tick comes between.
QString g_clockText;

void freezeClock(QWidget *window)
{
    if (g_clockText.isEmpty())
        return;
    if (auto *clock = window->findChild<StatusPanel *>("StatusPanel2"))
        clock->setText(g_clockText);
}

// A record file as panel writes it: ten minutes of a 10 MHz source read once a second (1 Hz
// resolution), wandering slowly. A fixed seed, so the statistics picture repeats.
QByteArray sampleRecords()
{
    std::mt19937 rng(274);
    std::normal_distribution<double> noise(0.0, 1.5), wander(0.0, 0.2);
    double offset = 3;
    QByteArray bytes;
    QTime t(14, 17, 5, 318);
    for (int n = 0; n < 600; ++n) {
        offset += wander(rng);
        bytes += recordLine(n, clockText(t), QByteArray::number(10 + (offset + noise(rng)) / 1e6, 'f', 6));
        t = t.addMSecs(1000);
    }
    return bytes;
}

// Every skin's main window and settings window, side by side, three skins to a row.
QImage contactSheet(TForm1 &main, TForm2 &settings)
{
    constexpr int kColumns = 3;
    const QSize mainSize = main.size() / 2;
    const QSize settingsSize(mainSize.height() * settings.width() / settings.height(), mainSize.height());
    const QSize cell(mainSize.width() + settingsSize.width() + 24, mainSize.height() + 30);
    const QStringList names = Skins::names();
    const int rows = int((names.size() + kColumns - 1) / kColumns);
    QImage sheet(cell.width() * kColumns, cell.height() * rows, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < names.size(); ++i) {
        main.skins().setSkinName(names[i]);
        main.skins().reload();
        freezeClock(&main);
        const QPoint at((i % kColumns) * cell.width() + 8, (i / kColumns) * cell.height() + 4);
        p.setPen(Qt::black);
        p.drawText(QRect(at, QSize(cell.width(), 20)), Qt::AlignLeft | Qt::AlignVCenter, names[i]);
        p.drawPixmap(QRect(at + QPoint(0, 22), mainSize), main.grab());
        p.drawPixmap(QRect(at + QPoint(mainSize.width() + 8, 22), settingsSize), settings.grab());
    }
    return sheet;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Renders panel's (or panel-lite's) window into a PNG file.");
    parser.addHelpOption();
    const QCommandLineOption lite("lite", "panel-lite's window instead of panel's.");
    const QCommandLineOption port("port", "Open this serial port first.", "path");
    const QCommandLineOption hold("hold", "Switch hold mode on before the picture.");
    const QCommandLineOption settings("settings", "panel's settings window instead of its main window.");
    const QCommandLineOption skins("skins", "A sheet of panel's windows in each of the 30 skins.");
    const QCommandLineOption wait("wait", "Milliseconds to run before the picture (default 600).", "ms",
                                  "600");
    const QCommandLineOption stats("stats",
                                   "panel's statistics window over a sample recording instead of its main window.");
    const QCommandLineOption clock("clock", "Show this text in panel's status-bar clock instead of the time.",
                                   "text");
    const QCommandLineOption skin("skin", "Draw panel in this skin, such as \"Black Box (internal)\".", "name");
    parser.addOptions({lite, port, hold, settings, skins, skin, wait, clock, stats});
    parser.addPositionalArgument("out.png", "The picture to write.");
    parser.process(app);
    Fonts::installSubstitutions(); // as the programs do
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString out = parser.positionalArguments().constFirst();
    g_clockText = parser.value(clock);

    const WindowServices services{SystemSerialPorts::instance(), std::make_shared<ErrorsEnd>()};
    // The settings file of a fresh installation: the pictures show the program as built.
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath("settings qv-274cp.ini");
    // Nor may what the user's panel remembered (last port, journals) show in a picture, or the
    // pictures' ports end up in the user's memory.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath("state")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
    if (parser.isSet(skins)) {
        TForm1 main(nullptr, settingsPath, services);
        main.show();
        return contactSheet(main, *main.settingsWindow()).save(out) ? 0 : 1;
    }
    // A misspelt skin would quietly draw the default one: refuse it, and panel-lite has none.
    if (parser.isSet(skin) && (parser.isSet(lite) || Skins::indexOf(parser.value(skin)) < 0)) {
        std::fprintf(stderr, "qv274-shot: --skin needs panel and one of: %s\n",
                     qPrintable(Skins::names().join(", ")));
        return 2;
    }
    std::unique_ptr<FrontPanelWindow> window;
    if (parser.isSet(lite)) {
        window = std::make_unique<LiteWindow>(nullptr, services);
    } else {
        auto main = std::make_unique<TForm1>(nullptr, settingsPath, services);
        if (parser.isSet(skin)) {
            main->skins().setSkinName(parser.value(skin));
            main->skins().reload();
        }
        window = std::move(main);
    }
    window->show();
    if (parser.isSet(port)) {
        window->findChild<QComboBox *>("sComboBox1")->setEditText(parser.value(port));
        window->findChild<QPushButton *>("Button1")->click();
    }
    int status = 0;
    QTimer::singleShot(parser.value(wait).toInt(), [&] {
        if (parser.isSet(hold))
            window->findChild<QToolButton *>("sSpeedButton1")->click();
        auto *main = qobject_cast<TForm1 *>(window.get());
        if (parser.isSet(stats) && main) {
            const QString records = folder.filePath("QV_274 LogFile.csv");
            if (const auto written = writeRecordFile(records, sampleRecords()); !written.ok()) {
                std::fprintf(stderr, "qv274-shot: cannot write %s: %s\n", qPrintable(records),
                             qPrintable(written.error().reason));
                std::exit(1);
            }
            main->statsItem()->click();
            main->statsWindow()->setOpenDialog([records](QWidget *) { return records; });
            main->statsWindow()->openFile();
        }
        QTimer::singleShot(100, [&] {
            QWidget *shown = window.get();
            if (auto *main = qobject_cast<TForm1 *>(window.get())) {
                if (parser.isSet(settings))
                    shown = main->settingsWindow();
                else if (parser.isSet(stats))
                    shown = main->statsWindow();
            }
            freezeClock(window.get());
            if (!shown->grab().save(out)) {
                std::fprintf(stderr, "qv274-shot: cannot write %s\n", qPrintable(out));
                status = 1;
            }
            app.quit();
        });
    });
    app.exec();
    return status;
}

// qv274-shot: renders one program's window into a PNG file, for the README and for checking
// looks by eye. Runs headless (offscreen) unless a display is given.
//   qv274-shot [--lite] [--port PATH] [--hold] [--wait MS] out.png
// With --port the window opens that port (a simulated counter) and shows what it sends;
// --hold then freezes the reading.
#include "errorbox.h"
#include "litewindow.h"
#include "mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>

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
    const QCommandLineOption wait("wait", "Milliseconds to run before the picture (default 600).", "ms",
                                  "600");
    parser.addOptions({lite, port, hold, wait});
    parser.addPositionalArgument("out.png", "The picture to write.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString out = parser.positionalArguments().constFirst();

    // A picture tool must never wait on a box nobody sees.
    ErrorBox::setSink([](const QString &text) {
        std::fprintf(stderr, "qv274-shot: %s\n", qPrintable(text));
        std::exit(1);
    });
    std::unique_ptr<FrontPanelWindow> window;
    if (parser.isSet(lite))
        window = std::make_unique<LiteWindow>();
    else
        window = std::make_unique<TForm1>();
    window->show();
    if (parser.isSet(port)) {
        window->findChild<QComboBox *>("sComboBox1")->setEditText(parser.value(port));
        window->findChild<QPushButton *>("Button1")->click();
    }
    int status = 0;
    QTimer::singleShot(parser.value(wait).toInt(), [&] {
        if (parser.isSet(hold))
            window->findChild<QToolButton *>("sSpeedButton1")->click();
        QTimer::singleShot(100, [&] {
            if (!window->grab().save(out)) {
                std::fprintf(stderr, "qv274-shot: cannot write %s\n", qPrintable(out));
                status = 1;
            }
            app.quit();
        });
    });
    app.exec();
    return status;
}

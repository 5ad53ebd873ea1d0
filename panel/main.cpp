#include "fonts.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application title (error boxes) comes from Identity; Qt's display name would be
    // appended to every window caption.
    QApplication::setApplicationName("panel");
    Fonts::installSubstitutions();
    // A Russian program: Qt's own dialogs, buttons and the system's reasons in Russian too.
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);
    TForm1 window;
    window.show();
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/mainwindow.h"
#include "toolkit/fonts.h"

#include "frontpanel/windowsystem.h"
#include "panel/russian.h"
#include "toolkit/version.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (Version::requested(argc, argv))
        return Version::print("panel");
    prepareWindowSystem();
    QApplication app(argc, argv);
    // The application title (error boxes) comes from Identity; Qt's display name would be
    // appended to every window caption.
    QApplication::setApplicationName("panel");
    Fonts::installSubstitutions();
    identifyApplication("ru.qv274.panel"); // its menu entry: the taskbar's icon and name
    installQtRussian();
    TForm1 window;
    window.show();
    return app.exec();
}

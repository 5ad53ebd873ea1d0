// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/windowsystem.h"
#include "panel-lite/litewindow.h"
#include "toolkit/fonts.h"
#include "toolkit/version.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (Version::requested(argc, argv))
        return Version::print("panel-lite");
    prepareWindowSystem();
    QApplication app(argc, argv);
    // The application title (error boxes) comes from Identity; Qt's display name would be
    // appended to every window caption.
    QApplication::setApplicationName("panel-lite");
    Fonts::installSubstitutions();
    identifyApplication("ru.qv274.panel_lite"); // its menu entry: the taskbar's icon and name
    LiteWindow window;
    window.show();
    return app.exec();
}

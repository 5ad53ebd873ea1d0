// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/windowsystem.h"

#include "toolkit/glyphs.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>

void prepareWindowSystem()
{
    // On X11, Qt hands painted pixels over in shared memory, and before each paint it waits
    // for the X server to have finished with the previous picture: a round trip per clock
    // tick, twenty times a second, that costs more than sending the few kilobytes a tick
    // changes over the connection. (The whole window is 757 pixels wide; the largest change,
    // a new LCD frame, is 150 kB at most 20 times a second.)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
    // Qt's own event loop instead of GLib's: every wake-up (a clock tick, a display line)
    // costs about a fifth less, and nothing here needs GLib's loop. Only a GTK dialog would,
    // and every dialog of these programs is Qt's own.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}

void identifyApplication(const QString &desktopFileName)
{
    QGuiApplication::setDesktopFileName(desktopFileName);
    QApplication::setWindowIcon(Glyphs::application());
}

QPoint centredOnScreen(QSize outerSize, const QRect &available)
{
    const QPoint centred = available.center() - QRect(QPoint(), outerSize).center();
    const int x = std::max(available.left(), std::min(centred.x(), available.right() + 1 - outerSize.width()));
    const int y = std::max(available.top(), std::min(centred.y(), available.bottom() + 1 - outerSize.height()));
    return {x, y};
}

void placeCentred(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(centredOnScreen(window->frameGeometry().size(), screen->availableGeometry()));
}

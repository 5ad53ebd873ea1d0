#include "windowsystem.h"

#include <QByteArray>
#include <QtGlobal>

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

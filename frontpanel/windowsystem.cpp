#include "windowsystem.h"

#include <QByteArray>
#include <QtGlobal>

void prepareWindowSystem()
{
    // On X11, Qt hands painted pixels over in shared memory, and before each paint it waits
    // for the X server to have finished with the previous picture: a round trip per clock
    // tick, twenty times a second, that costs more than sending the few kilobytes a tick
    // changes over the connection. (The whole window is 757 pixels wide; the largest change,
    // a new LCD frame, is 150 kB at most 30 times a second.)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

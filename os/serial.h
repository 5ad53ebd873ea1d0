// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/files.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

// What the link needs from the operating system beyond QSerialPort, and the simulator's end
// of a serial line. Everything that differs between Linux and Windows (system calls, error
// codes) stays in serial.cpp.
namespace os {

// --- the link: a port's device, and an open port's handle (QSerialPort::handle()) ---

// Where the device of a port name lives: a path as it is, a bare name where the system keeps
// its serial devices.
QString portLocation(const QString &portName);

// Whether a port (or anything) is at the location now.
bool portExists(const QString &location);

// Whether a device that went away may come back at the location, so that waiting for it
// makes sense.
bool mayComeBack(const QString &location);

// Whether something other than a device sits at the location (a file, a folder, a FIFO):
// no serial port can be there.
bool existsButNoDevice(const QString &location);

// Whether the user may not read and write the device for want of rights, as opposed to
// another program holding it.
bool lacksRights(const QString &location);

// The group a user joins to be allowed to open the device; empty when there is none.
QString deviceGroup(const QString &location);

// Whether the device is a terminal (a serial line) at all. Opens it briefly, so asked only
// after QSerialPort failed on it; true when it cannot tell.
bool isTerminalDevice(const QString &location);

// Takes the open device for this program alone; false only when another one holds it.
bool claimExclusively(FileHandle port);

// Bytes received by the device's driver and not yet read; 0 when it cannot tell.
qint64 waitingInput(FileHandle port);

// DTR and RTS on. Devices without modem lines refuse, and the link works without them.
void raiseModemLines(FileHandle port);

// DTR and RTS off; false only when a device that has modem lines failed to switch them.
bool lowerModemLines(FileHandle port);

// Changes whenever a serial device appears or goes; empty when the system offers no cheap
// way to tell, so that the port list is asked every time.
QByteArray serialDeviceKey();

// --- qv274-sim: the counter's end of a line ---

// Opens the counter's end of a line, 19200 baud, raw, not waiting on reads or writes: a new
// pseudo-terminal on Linux (port must be empty), the named end of a null-modem pair on
// Windows. *name is what a panel opens; on failure, kNoFile and the message in *error.
FileHandle openCounterLine(const std::string &port, std::string *name, std::string *error);
void closeCounterLine(FileHandle line);
// Whether a panel has the other end open now.
bool panelListening(FileHandle line);
// Writes what fits now; -1 when nothing could be written.
long long writeToLine(FileHandle line, const char *data, std::size_t size);
// Waits at most timeoutMs (< 0: no limit) for keys and reads them into keys; the count read.
// With watch false, only waits. wantRoom also ends the wait when the line takes writes again.
// Windows cuts every wait to a tenth of a second, after which the caller simply tries again.
int awaitKeys(FileHandle line, bool watch, bool wantRoom, int timeoutMs, char *keys, int capacity);

// Points a symbolic link at target, replacing what the link was; false with *error otherwise.
bool pointLink(const std::string &link, const std::string &target, std::string *error);
void removeLink(const std::string &link);

} // namespace os

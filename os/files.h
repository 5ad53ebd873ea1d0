// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <type_traits>

class QFile;
class QFileDevice;

// The file calls under the journal, the record files and qv274 log that Qt does not offer:
// locks, syncs to the disk, appends that never stop part way unnoticed, files that stay open
// while they are renamed or removed. Everything that differs between Linux and Windows stays
// in files.cpp.
namespace os {

// An open file, stream or line: a descriptor on Linux, a HANDLE on Windows.
using FileHandle = qintptr;
constexpr FileHandle kNoFile = -1;

// A system handle as given by Qt (QSerialPort::handle() is an int or a HANDLE) as a FileHandle.
template <typename Native>
FileHandle fileHandleOf(Native native)
{
    if constexpr (std::is_pointer_v<Native>)
        return reinterpret_cast<FileHandle>(native);
    else
        return FileHandle(native);
}

FileHandle standardOutput();

// A new file for reading and appending, readable by its owner only; kNoFile if it exists.
FileHandle createNewFile(const QString &path);
// An existing file for reading and appending. It may be renamed or removed while open.
FileHandle openForAppend(const QString &path);
// A file for writing at its end, made if missing.
FileHandle openOrCreateForAppend(const QString &path);
// False when the last of the written data could not be stored. kNoFile is closed at once.
bool closeFile(FileHandle file);

// Locks the whole file for this open file alone without waiting; false if someone holds it.
bool lockExclusively(FileHandle file);
// Whether the file was removed while open (or cannot be asked): it is no file any more.
bool isRemoved(FileHandle file);

// Writes all of data, at the end of a file (a pipe or a terminal has none), going on after
// interruptions. A write that takes nothing without saying why fails as an I/O error rather
// than being tried for ever; what went out before stays, as after any failure.
bool writeAll(FileHandle file, const char *data, qsizetype size);
bool writeAll(FileHandle file, const QByteArray &bytes);
// writeAll() for one record: when it fails at the end of a regular file (a full disk), the
// file is cut back to the length it had, so that no part of the record stays to be read
// back as a record. A pipe or a terminal keeps what went out. The error stays the write's.
bool writeWhole(FileHandle file, const QByteArray &bytes);
// Cuts the file back to its first `size` bytes (a write that stopped part way).
bool truncateFile(FileHandle file, qint64 size);
// Waits until what was written is on the disk; a pipe or a terminal cannot be synced.
bool syncData(FileHandle file);
// Waits until what was written through a QFile (opened, not buffered) is on the disk.
bool syncData(QFileDevice &file);
// The whole file, read from its start whatever was appended.
QByteArray readWhole(FileHandle file);

// Why openRegularForReading() failed: the system's words, or "not a regular file".
struct OpenError
{
    QString message;
    bool notRegularFile = false;
};
// Opens file (by its name) for reading only if it is a regular file, a link to one included,
// and never waits on the way: a FIFO would wait for a writer, a device could feed a reader
// for ever.
Result<void, OpenError> openRegularForReading(QFile &file);

// Renames a file, even one that is open; what was at `to` is replaced.
bool renameFile(const QString &from, const QString &to);
// Makes the names in a folder (a new file, a rename) survive a power loss.
void syncFolder(const QString &folder);
// Removes a file's name, even while it is open and locked.
void removeFile(const QString &path);

// The system's words for the last failure of one of the calls of this library.
QString lastErrorText();
// Whether that failure was a write to a pipe whose reader has gone (qv274 log | head).
bool lastErrorWasClosedPipe();
// The system's words for a folder that cannot be made, and for a file no longer open.
QString accessDeniedText();
QString notOpenText();

} // namespace os

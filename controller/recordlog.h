// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

// The time of day as the status bar and the records show it: hour ":" minute ":" second
// "," millisecond, no leading zeros ("9:5:7,42" for 09:05:07.042). Empty for an invalid time.
QString clockText(const QTime &t);

// The local time of day now, for the clock and the records' times.
QTime localTimeNow();

// The value field of a record: the numeric part of a display line with every '.' made ','.
QByteArray recordValue(const QByteArray &numericPart);

// One record line with its CR LF: "n;clock;value".
QByteArray recordLine(qint64 n, const QString &clock, const QByteArray &numericPart);

// The records of one recording, kept in memory until the recording ends. They are kept as
// the bytes of the record file itself: about 27 bytes a record rather than 80 as a list of
// lines, which matters for a recording of hours at 100 lines a second.
class RecordLog
{
public:
    // A new recording begins with an empty list, so its first record is numbered 0.
    void start();
    // Appends "n;clock;value", n being the number of records before this one; returns n.
    int add(const QString &clock, const QByteArray &numericPart);
    int count() const;
    void clear();
    QList<QByteArray> lines() const;
    // The record file: every line followed by CR LF, no header. No records, no bytes.
    const QByteArray &fileContents() const;

private:
    QByteArray m_contents;
    int m_count = 0;
};

// Why a record file was not written. The target stays as it was in every case.
struct RecordFileError
{
    enum class Kind {
        CannotCreate,   // creating or writing failed; the reason is the system's
        NotRegularFile, // the name is taken by a FIFO, a device or a socket: never replaced
        SystemFolder,   // the name lies among the system's devices or state (reason: which folder)
    };
    Kind kind = Kind::CannotCreate;
    QString reason;

    friend bool operator==(const RecordFileError &, const RecordFileError &) = default;
};

// The system folder ("/dev", "/proc" or "/sys") that path lies in, links followed; empty when
// it lies in none. No record file belongs there: /dev/null.csv would be a file in a device
// folder, or in memory only.
QString systemFolderOf(const QString &path);

// Creates or replaces the file at path with contents, whole or not at all: a failed write
// leaves an existing file as it was, and every failure is caught before anything replaces it.
Result<void, RecordFileError> writeRecordFile(const QString &path, const QByteArray &contents);

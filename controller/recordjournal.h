// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// A recording's records on disk as they come, so that a crash, a kill, a power loss or a
// closed window loses at most the record being written. The file holds one header line and
// then the record lines exactly as the record file will (each ended by CR LF), so what is
// recovered is byte for byte what the normal end of the recording would have written.
//
// Each journal is locked by the program that holds it, for as long as it holds it,
// so two programs running at once never mix their records and never take each other's: a
// journal is left behind exactly when no running program holds it any more.
class RecordJournal
{
public:
    // The user's data folder for journals.
    static QString defaultFolder();

    // A new, empty journal for a recording that began at start, or why none could be made.
    static Result<std::unique_ptr<RecordJournal>, QString> create(const QString &folder,
                                                                  const QDateTime &start);

    // The journals in folder that no running program holds, oldest first, each locked for
    // this program now. Journals with nothing recorded are removed on the way. A damaged
    // journal is renamed aside (damagedSuffix) and offered with what could be read of it;
    // one from which nothing could be read stays aside and is not offered again.
    static std::vector<std::unique_ptr<RecordJournal>> takeLeftBehind(const QString &folder);
    static inline const QString damagedSuffix = QStringLiteral(".damaged");

    ~RecordJournal(); // lets go of the file and keeps it
    RecordJournal(const RecordJournal &) = delete;
    RecordJournal &operator=(const RecordJournal &) = delete;

    // Appends record lines and waits until they are on the disk. On failure (a full disk)
    // the journal is cut back to the records it held before, and keeps them.
    Result<void, QString> append(const QByteArray &recordLines);
    // How many bytes of record lines the journal holds: what a later append carries on from.
    qint64 recordBytes() const { return m_recordBytes; }
    // The records reached the user's file, or the user gave them up: the journal goes.
    void remove();
    // Keeps the file and lets go of it, so the next start of the program offers it.
    void release();
    // Takes the file back after release(); false if another program took it meanwhile.
    bool reacquire();

    QString path() const { return m_path; }
    QDateTime started() const { return m_started; }
    // Read back from a journal left behind: its complete records, their count, and when the
    // last was written. A record cut short by the crash is left out.
    QByteArray records() const { return m_records; }
    int recordCount() const { return m_count; }
    QDateTime lastWritten() const { return m_lastWritten; }
    // The lines that could not be read as the header or as a record; none in a sound journal.
    int unreadableLines() const { return m_unreadable; }
    bool isDamaged() const { return m_unreadable > 0; }

private:
    RecordJournal() = default;
    void readBack();
    void setAside();

    qintptr m_fd = -1; // an os::FileHandle
    QString m_path;
    QDateTime m_started;
    qint64 m_headerBytes = 0;
    qint64 m_recordBytes = 0;
    bool m_torn = false; // a failed append may have left part of a line behind
    QByteArray m_records;
    int m_count = 0;
    int m_unreadable = 0;
    QDateTime m_lastWritten;
};

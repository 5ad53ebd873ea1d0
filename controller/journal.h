#pragma once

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

    // A new, empty journal for a recording that began at start. Nothing on error.
    static std::unique_ptr<RecordJournal> create(const QString &folder, const QDateTime &start,
                                                 QString *error);

    // The journals in folder that no running program holds, oldest first, each locked for
    // this program now. Journals with no complete record are removed on the way.
    static std::vector<std::unique_ptr<RecordJournal>> takeLeftBehind(const QString &folder);

    ~RecordJournal(); // lets go of the file and keeps it
    RecordJournal(const RecordJournal &) = delete;
    RecordJournal &operator=(const RecordJournal &) = delete;

    // Appends record lines and waits until they are on the disk.
    bool append(const QByteArray &recordLines, QString *error);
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

private:
    RecordJournal() = default;
    bool readBack();

    qintptr m_fd = -1; // a controllerplatform::FileHandle
    QString m_path;
    QDateTime m_started;
    QByteArray m_records;
    int m_count = 0;
    QDateTime m_lastWritten;
};

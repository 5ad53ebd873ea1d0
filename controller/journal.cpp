#include "journal.h"

#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

using namespace controllerplatform;

const QByteArray kHeader = "QV-274 journal 1 ";
const QString kSuffix = QStringLiteral(".journal");
const QString kNewSuffix = QStringLiteral(".journal.new"); // not yet complete: never offered

// The journals this process made. Another window of the same process (tests make several)
// never takes them as left behind, even after it let go of their lock.
QSet<QString> &ownJournals()
{
    static QSet<QString> names;
    return names;
}

// Holds the file for this program alone, or fails at once if another program holds it.
FileHandle openLocked(const QString &path)
{
    const FileHandle fd = openForAppend(path);
    if (fd == kNoFile)
        return kNoFile;
    // A journal another program removed while this one waited is no journal any more.
    if (!lockExclusively(fd) || isRemoved(fd)) {
        closeFile(fd);
        return kNoFile;
    }
    return fd;
}

bool isDigits(const QByteArray &field, const char *also = "")
{
    return std::all_of(field.begin(), field.end(), [also](char c) {
        return (c >= '0' && c <= '9') || (c != 0 && std::strchr(also, c));
    });
}

// A record line as RecordLog writes it, numbered `index`: "n;h:m:s,ms;value".
bool isRecord(const QByteArray &line, int index)
{
    const QList<QByteArray> fields = line.split(';');
    if (fields.size() != 3 || fields[0] != QByteArray::number(index))
        return false;
    const QByteArray &clock = fields[1];
    return !clock.isEmpty() && isDigits(clock, ":,") && clock.count(':') == 2 && clock.count(',') == 1
           && isDigits(fields[2], ",");
}

// A failure as the user is told it: the file or folder, then the system's reason.
QString failureText(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QString RecordJournal::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal");
}

std::unique_ptr<RecordJournal> RecordJournal::create(const QString &folder, const QDateTime &start,
                                                     QString *error)
{
    static std::atomic<int> serial{0};
    if (!QDir().mkpath(folder)) {
        *error = failureText(folder, accessDeniedText());
        return nullptr;
    }
    const QString base = QDir(folder).filePath(QStringLiteral("recording-%1-%2-%3")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(start.toMSecsSinceEpoch())
                                                   .arg(serial++));
    const QString incomplete = base + kNewSuffix;
    // Made under a name no one offers, locked, and only then given its real name: a program
    // starting at this moment never sees it unlocked.
    const FileHandle fd = createNewFile(incomplete);
    if (fd == kNoFile) {
        *error = failureText(incomplete, lastErrorText());
        return nullptr;
    }
    std::unique_ptr<RecordJournal> journal(new RecordJournal);
    journal->m_fd = fd;
    journal->m_path = incomplete;
    journal->m_started = start;
    const QByteArray header = kHeader + start.toString(Qt::ISODateWithMs).toLatin1() + "\r\n";
    if (!lockExclusively(fd) || !appendAll(fd, header.constData(), header.size()) || !syncData(fd)
        || !renameFile(incomplete, base + kSuffix)) {
        *error = failureText(incomplete, lastErrorText());
        journal->remove();
        return nullptr;
    }
    journal->m_path = base + kSuffix;
    ownJournals().insert(journal->m_path);
    syncFolder(folder); // the new name itself must survive a power loss
    return journal;
}

std::vector<std::unique_ptr<RecordJournal>> RecordJournal::takeLeftBehind(const QString &folder)
{
    std::vector<std::unique_ptr<RecordJournal>> left;
    const QFileInfoList files = QDir(folder).entryInfoList({QLatin1Char('*') + kSuffix, QLatin1Char('*') + kNewSuffix},
                                                           QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        if (ownJournals().contains(path))
            continue;
        const FileHandle fd = openLocked(path);
        if (fd == kNoFile)
            continue; // a running program holds it
        std::unique_ptr<RecordJournal> journal(new RecordJournal);
        journal->m_fd = fd;
        journal->m_path = path;
        if (path.endsWith(kNewSuffix) || !journal->readBack() || journal->m_count == 0) {
            journal->remove(); // nothing was recorded in it
            continue;
        }
        left.push_back(std::move(journal));
    }
    std::sort(left.begin(), left.end(), [](const auto &a, const auto &b) {
        return a->m_started < b->m_started || (a->m_started == b->m_started && a->m_path < b->m_path);
    });
    return left;
}

RecordJournal::~RecordJournal() { closeFile(m_fd); }

bool RecordJournal::append(const QByteArray &recordLines, QString *error)
{
    // A record written but not synced would survive a crash of the program but not a
    // power loss; a sync a record costs little at the counter's rate (bench_record).
    if (m_fd == kNoFile || !appendAll(m_fd, recordLines.constData(), recordLines.size()) || !syncData(m_fd)) {
        *error = failureText(m_path, m_fd == kNoFile ? notOpenText() : lastErrorText());
        return false;
    }
    return true;
}

void RecordJournal::remove()
{
    // Removed while still locked: a program that opened it meanwhile finds it gone.
    if (!m_path.isEmpty())
        removeFile(m_path);
    ownJournals().remove(m_path);
    release();
}

void RecordJournal::release()
{
    closeFile(m_fd);
    m_fd = kNoFile;
}

bool RecordJournal::reacquire()
{
    if (m_fd != kNoFile)
        return true;
    m_fd = openLocked(m_path);
    return m_fd != kNoFile;
}

bool RecordJournal::readBack()
{
    const QByteArray text = readWhole(m_fd);
    const qsizetype headerEnd = text.indexOf("\r\n");
    if (!text.startsWith(kHeader) || headerEnd < 0)
        return false;
    m_started = QDateTime::fromString(QString::fromLatin1(text.mid(kHeader.size(), headerEnd - kHeader.size())),
                                      Qt::ISODateWithMs);
    if (!m_started.isValid())
        return false;
    // Every complete record in order; a line cut short or torn by the crash ends it.
    qsizetype at = headerEnd + 2;
    m_count = 0;
    for (;;) {
        const qsizetype end = text.indexOf("\r\n", at);
        if (end < 0 || !isRecord(text.mid(at, end - at), m_count))
            break;
        ++m_count;
        at = end + 2;
    }
    m_records = text.mid(headerEnd + 2, at - headerEnd - 2);
    if (const QDateTime written = QFileInfo(m_path).lastModified(); written.isValid())
        m_lastWritten = written;
    return true;
}

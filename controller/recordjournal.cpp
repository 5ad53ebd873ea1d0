// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/recordjournal.h"

#include "os/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

using namespace os;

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

// The sequence number of a record line as RecordLog writes it, "n;h:m:s,ms;value" without
// its CR LF; -1 for anything else.
qint64 recordNumber(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split(';');
    if (fields.size() != 3 || fields[0].isEmpty() || fields[0].size() > 10 || !isDigits(fields[0]))
        return -1;
    const QByteArray &clock = fields[1];
    if (clock.isEmpty() || !isDigits(clock, ":,") || clock.count(':') != 2 || clock.count(',') != 1
        || !isDigits(fields[2], ","))
        return -1;
    const qint64 n = fields[0].toLongLong();
    return QByteArray::number(n) == fields[0] ? n : -1; // written without leading zeros
}

// When the recording began, as its journal's name tells it: for a journal whose header is
// damaged.
QDateTime startFromName(const QString &path)
{
    static const QRegularExpression name(QStringLiteral("^recording-\\d+-(\\d+)-\\d+\\.journal"));
    const QRegularExpressionMatch match = name.match(QFileInfo(path).fileName());
    return match.hasMatch() ? QDateTime::fromMSecsSinceEpoch(match.captured(1).toLongLong()) : QDateTime();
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

Result<std::unique_ptr<RecordJournal>, QString> RecordJournal::create(const QString &folder,
                                                                      const QDateTime &start)
{
    static std::atomic<int> serial{0};
    if (!QDir().mkpath(folder)) {
        return fail(failureText(folder, accessDeniedText()));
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
        return fail(failureText(incomplete, lastErrorText()));
    }
    std::unique_ptr<RecordJournal> journal(new RecordJournal);
    journal->m_fd = fd;
    journal->m_path = incomplete;
    journal->m_started = start;
    const QByteArray header = kHeader + start.toString(Qt::ISODateWithMs).toLatin1() + "\r\n";
    if (!lockExclusively(fd) || !writeAll(fd, header) || !syncData(fd)
        || !renameFile(incomplete, base + kSuffix)) {
        const QString why = failureText(incomplete, lastErrorText());
        journal->remove();
        return fail(why);
    }
    journal->m_path = base + kSuffix;
    journal->m_headerBytes = header.size();
    ownJournals().insert(journal->m_path);
    syncFolder(folder); // the new name itself must survive a power loss
    return journal;
}

std::vector<std::unique_ptr<RecordJournal>> RecordJournal::takeLeftBehind(const QString &folder)
{
    std::vector<std::unique_ptr<RecordJournal>> left;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QLatin1Char('*') + kSuffix, QLatin1Char('*') + kNewSuffix, QLatin1Char('*') + kSuffix + damagedSuffix},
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
        if (path.endsWith(kNewSuffix)) {
            journal->remove(); // never got its header: nothing was recorded in it
            continue;
        }
        journal->readBack();
        if (journal->m_count == 0 && !journal->isDamaged()) {
            journal->remove(); // nothing was recorded in it
            continue;
        }
        // Nothing readable in it, and the user was told so when it was set aside: it stays
        // there for the user, and is not offered again.
        if (journal->m_count == 0 && path.endsWith(damagedSuffix))
            continue;
        if (journal->isDamaged())
            journal->setAside();
        left.push_back(std::move(journal));
    }
    std::sort(left.begin(), left.end(), [](const auto &a, const auto &b) {
        return a->m_started < b->m_started || (a->m_started == b->m_started && a->m_path < b->m_path);
    });
    return left;
}

RecordJournal::~RecordJournal() { closeFile(m_fd); }

Result<void, QString> RecordJournal::append(const QByteArray &recordLines)
{
    if (m_fd == kNoFile) {
        return fail(failureText(m_path, notOpenText()));
    }
    // The part of a line that a failed append left is cut off first, so that a line never
    // joins the bytes of two appends.
    if (m_torn && !truncateFile(m_fd, m_headerBytes + m_recordBytes))
        return fail(failureText(m_path, lastErrorText()));
    m_torn = false;
    // A record written but not synced would survive a crash of the program but not a
    // power loss; a sync a record costs little at the counter's rate (bench_record).
    if (!writeAll(m_fd, recordLines) || !syncData(m_fd)) {
        const QString why = failureText(m_path, lastErrorText());
        // The records already there stay; the caller offers these lines again later.
        m_torn = !truncateFile(m_fd, m_headerBytes + m_recordBytes);
        return fail(why);
    }
    m_recordBytes += recordLines.size();
    return {};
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

void RecordJournal::setAside()
{
    if (m_path.endsWith(damagedSuffix))
        return;
    // Renamed while still held, so no other program takes it meanwhile. Should the rename
    // fail, it is offered under its own name all the same.
    const QString aside = m_path + damagedSuffix;
    if (renameFile(m_path, aside)) {
        m_path = aside;
        syncFolder(QFileInfo(aside).absolutePath());
    }
}

void RecordJournal::readBack()
{
    const QByteArray text = readWhole(m_fd);
    m_records.clear();
    m_count = 0;
    m_unreadable = 0;
    m_started = QDateTime();
    // Every line is read on its own, so damage costs the lines it touches and no more. A line
    // counts only with its CR LF: a bare LF or a cut end never passes part of a value off as
    // a reading. Records come numbered in turn; a number out of turn is damage too, unless
    // it follows damage (the records between were lost).
    qint64 last = -1;
    bool lostSinceLast = false;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype lf = text.indexOf('\n', at);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        const QByteArray line = text.mid(at, end - at);
        const bool first = at == 0;
        at = end;
        const bool whole = line.endsWith("\r\n");
        const QByteArray body = whole ? line.chopped(2) : QByteArray();
        if (first && whole && body.startsWith(kHeader)) {
            m_started = QDateTime::fromString(QString::fromLatin1(body.mid(kHeader.size())), Qt::ISODateWithMs);
            if (m_started.isValid())
                continue;
        }
        const qint64 n = whole ? recordNumber(body) : -1;
        if (n >= 0 && (n == last + 1 || (lostSinceLast && n > last))) {
            m_records += line;
            ++m_count;
            last = n;
            lostSinceLast = false;
        } else {
            ++m_unreadable;
            lostSinceLast = true;
        }
    }
    if (const QDateTime written = QFileInfo(m_path).lastModified(); written.isValid())
        m_lastWritten = written;
    if (!m_started.isValid())
        m_started = startFromName(m_path);
    if (!m_started.isValid())
        m_started = m_lastWritten;
}

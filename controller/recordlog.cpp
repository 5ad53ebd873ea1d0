// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/recordlog.h"

#include "os/files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString clockText(const QTime &t)
{
    if (!t.isValid())
        return QString();
    // Written out by hand: the clock asks for this twenty times a second, and four arg()
    // calls would make four strings each time.
    char16_t buffer[16];
    qsizetype n = 0;
    const auto put = [&](int value) {
        if (value >= 100)
            buffer[n++] = char16_t(u'0' + value / 100);
        if (value >= 10)
            buffer[n++] = char16_t(u'0' + value / 10 % 10);
        buffer[n++] = char16_t(u'0' + value % 10);
    };
    put(t.hour());
    buffer[n++] = u':';
    put(t.minute());
    buffer[n++] = u':';
    put(t.second());
    buffer[n++] = u',';
    put(t.msec());
    return QString(reinterpret_cast<const QChar *>(buffer), n);
}

// The local time of day for the clock. Asked of the time-zone rules, local time costs a look
// at the zone file every time (25 times a second here); instead the offset from UTC is taken
// afresh once a second, which follows a zone or daylight-saving change within that second.
QTime localTimeNow()
{
    static qint64 offsetMs = 0;
    static qint64 offsetSecond = -1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / 1000 != offsetSecond) {
        offsetSecond = now / 1000;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc()) * 1000;
    }
    constexpr qint64 kDay = 86'400'000;
    return QTime::fromMSecsSinceStartOfDay(int(((now + offsetMs) % kDay + kDay) % kDay));
}

QByteArray recordValue(const QByteArray &numericPart)
{
    QByteArray value = numericPart;
    value.replace('.', ',');
    return value;
}

QByteArray recordLine(qint64 n, const QString &clock, const QByteArray &numericPart)
{
    QByteArray line = QByteArray::number(n);
    line += ';';
    line += clock.toLatin1();
    line += ';';
    line += recordValue(numericPart);
    line += "\r\n";
    return line;
}

void RecordLog::start() { clear(); }

int RecordLog::add(const QString &clock, const QByteArray &numericPart)
{
    const int n = m_count++;
    m_contents += recordLine(n, clock, numericPart);
    return n;
}

int RecordLog::count() const { return m_count; }

void RecordLog::clear()
{
    m_contents = QByteArray(); // the memory of a long recording goes back too
    m_count = 0;
}

QList<QByteArray> RecordLog::lines() const
{
    QList<QByteArray> lines = m_contents.split('\n');
    lines.removeLast(); // after the last CR LF
    for (QByteArray &line : lines)
        line.chop(1);
    return lines;
}

const QByteArray &RecordLog::fileContents() const { return m_contents; }

QString systemFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const QFileInfo target(path);
    // The folder the name is in, and, for a link, the folder of what it points to (which is
    // where a write lands), each as the system finds it: links and ".." resolved.
    QStringList folders{target.absolutePath()};
    if (target.isSymLink())
        folders << QFileInfo(target.symLinkTarget()).absolutePath();
    for (const QString &folder : std::as_const(folders)) {
        QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty())
            real = QDir::cleanPath(folder);
        static const QStringList roots{QStringLiteral("/dev"), QStringLiteral("/proc"), QStringLiteral("/sys")};
        for (const QString &root : roots) {
            if (real == root || real.startsWith(root + QLatin1Char('/')))
                return root;
        }
    }
#else
    Q_UNUSED(path)
#endif
    return {};
}

Result<void, RecordFileError> writeRecordFile(const QString &path, const QByteArray &contents)
{
    using Kind = RecordFileError::Kind;
    // QSaveFile would rename its new file over a FIFO or a device node: refuse instead.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        return fail(RecordFileError{Kind::NotRegularFile, {}});
    if (const QString folder = systemFolderOf(path); !folder.isEmpty())
        return fail(RecordFileError{Kind::SystemFolder, folder});

    // QSaveFile writes a temporary file beside the target and renames it over the target
    // only at commit(), so a full disk or a locked file cannot leave the user with half of
    // the new records and none of the old ones. But Qt 6.4's commit() renames even when its
    // own final flush failed. So nothing is left in a buffer for commit() to flush: the
    // file is written unbuffered, to the end, and a write that stops short is asked again,
    // so the system's reason comes back (a short write alone gives "Unknown error").
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(RecordFileError{Kind::CannotCreate, file.errorString()});
    for (qsizetype done = 0; done < contents.size();) {
        const qint64 n = file.write(contents.constData() + done, contents.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fail(RecordFileError{Kind::CannotCreate, reason});
        }
        done += n;
    }
    if (!os::syncData(file)) { // a disk that fills late says so here
        const QString reason = os::lastErrorText();
        file.cancelWriting();
        return fail(RecordFileError{Kind::CannotCreate, reason});
    }
    if (!file.commit())
        return fail(RecordFileError{Kind::CannotCreate, file.errorString()});
    return {};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Any journal a program left behind, taken back. The input is one byte of flags (bit 0: the
// journal was already set aside as damaged) and then the file's bytes.
// - Taking it back never crashes, and never loses or changes a byte the user may want: a
//   journal with anything readable is offered, and one set aside keeps its bytes.
// - What is offered is whole record lines of the file, each ended by CR LF, numbered upwards,
//   as many as it says; a sound journal is those records, numbered from 0 on, after its header
//   line, and nothing else.
// - The recording's start is always known: from the header, else from the file's name.
// - A journal without records and without damage is removed; nothing else is.

#include "controller/recordjournal.h"
#include "tests/fuzz/check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString folder()
{
    // Memory-backed where there is such a folder: a run writes the file thousands of times.
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/qv274-fuzz-journal-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/qv274-fuzz-journal-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}

// The start a program that made the journal puts in its name.
const qint64 kStartMs = 1797069600000; // 2026-12-12 10:00 UTC

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void clear(QDir dir)
{
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        FUZZ_CHECK(dir.remove(name));
}

// Record lines as the journal keeps them: "n;h:m:s,ms;value" with CR LF, n going up; from 0
// in steps of 1 where nothing was lost.
void checkRecords(const QByteArray &records, int count, const QByteArray &file, bool sound)
{
    FUZZ_CHECK(records.isEmpty() || records.endsWith("\r\n"));
    QList<QByteArray> lines = records.split('\n');
    lines.removeLast(); // after the last line end
    FUZZ_CHECK(lines.size() == count);
    qint64 last = -1;
    qsizetype at = 0;
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(line.endsWith('\r') && !line.chopped(1).contains('\r'));
        const QList<QByteArray> fields = line.chopped(1).split(';');
        FUZZ_CHECK(fields.size() == 3);
        bool ok = false;
        const qint64 n = fields[0].toLongLong(&ok);
        FUZZ_CHECK(ok && n > last && (!sound || n == last + 1));
        last = n;
        // Each is a whole line of the file, in the file's order.
        const QByteArray whole = line + '\n';
        qsizetype found = file.indexOf(whole, at);
        while (found > 0 && file[found - 1] != '\n') // the same bytes at the end of a longer line
            found = file.indexOf(whole, found + 1);
        FUZZ_CHECK(found >= 0);
        at = found + whole.size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool setAside = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QDir dir(folder());
    clear(dir);
    QString name = QStringLiteral("recording-4242-%1-0.journal").arg(kStartMs);
    if (setAside)
        name += RecordJournal::damagedSuffix;
    {
        QFile f(dir.filePath(name));
        FUZZ_CHECK(f.open(QIODevice::WriteOnly));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
    }

    const auto left = RecordJournal::takeLeftBehind(dir.path());
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    FUZZ_CHECK(left.size() <= 1);
    FUZZ_CHECK(files.size() <= 1);
    if (files.isEmpty()) {
        FUZZ_CHECK(left.empty()); // removed: nothing was recorded in it
        return 0;
    }
    // Whatever stays keeps every byte, under the name it was offered with.
    const QString kept = dir.filePath(files.first());
    FUZZ_CHECK(fileBytes(kept) == bytes);
    if (left.empty()) {
        // Not offered again: set aside before, and nothing readable in it.
        FUZZ_CHECK(setAside && files.first() == name);
        return 0;
    }

    const RecordJournal &j = *left.front();
    FUZZ_CHECK(QFileInfo(j.path()).absoluteFilePath() == QFileInfo(kept).absoluteFilePath());
    FUZZ_CHECK(j.path().endsWith(RecordJournal::damagedSuffix) == (setAside || j.isDamaged()));
    FUZZ_CHECK(j.recordCount() > 0 || j.isDamaged());
    FUZZ_CHECK(j.started().isValid());
    checkRecords(j.records(), j.recordCount(), bytes, !j.isDamaged());
    // Sound: the records and at most a header line before them.
    if (!j.isDamaged()) {
        const bool headed = bytes.startsWith("QV-274 journal 1 ");
        FUZZ_CHECK(bytes.mid(headed ? bytes.indexOf("\r\n") + 2 : 0) == j.records());
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Any record file, read as a file is (through a device, in chunks) and line by line.
// - Reading never crashes, whatever the bytes: every complete line that is not blank counts
//   as a record or as a bad line, and a last line without its line end as unfinished.
// - The device reader and the line reader agree: the chunks never split or join a line.
// - Every series holds finite times that never go back, and as many readings as it says;
//   together no more than there were records. Its figures and its stability table come out
//   of any such series without a crash.

#include "stats/recordfile.h"
#include "tests/fuzz/check.h"

#include <QBuffer>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The reader's view of the bytes: the complete lines, and whether the last one is cut.
struct Lines
{
    QList<QByteArray> complete;
    bool unfinished = false;
};

Lines linesOf(const QByteArray &bytes)
{
    Lines out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', at);
        if (lf < 0) {
            out.unfinished = true;
            break;
        }
        out.complete.append(bytes.mid(at, lf + 1 - at));
        at = lf + 1;
    }
    return out;
}

bool blank(QByteArrayView line)
{
    for (const char c : line)
        if (c != '\r' && c != '\n')
            return false;
    return true;
}

void checkSeries(const Series &s)
{
    const auto times = s.times(), values = s.values();
    FUZZ_CHECK(times.size() == values.size());
    FUZZ_CHECK(qint64(times.size()) == s.size());
    FUZZ_CHECK(s.size() > 0);
    for (std::size_t i = 0; i < times.size(); ++i) {
        FUZZ_CHECK(std::isfinite(times[i]) && std::isfinite(values[i]));
        FUZZ_CHECK(i == 0 || times[i] >= times[i - 1]);
    }
    const auto summary = s.summary();
    FUZZ_CHECK(summary && summary->count == s.size());
    FUZZ_CHECK(summary->min <= summary->max);
    if (s.size() <= 256) // the table's cost grows faster than the series
        (void)s.stability();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QBuffer device;
    device.setData(bytes);
    FUZZ_CHECK(device.open(QIODevice::ReadOnly));
    const auto file = readRecordFile(device);
    FUZZ_CHECK(file.ok());

    const Lines lines = linesOf(bytes);
    RecordReader byLine;
    qint64 filled = 0;
    for (const QByteArray &line : lines.complete) {
        byLine.addLine(line);
        filled += !blank(line);
    }

    const RecordReader &r = *file;
    FUZZ_CHECK(r.records() + r.badLines() == filled);
    FUZZ_CHECK(r.unfinishedLines() == (lines.unfinished ? 1 : 0));
    FUZZ_CHECK(byLine.records() == r.records() && byLine.badLines() == r.badLines());
    FUZZ_CHECK(byLine.splitter().begun() == r.splitter().begun());

    qint64 readings = 0;
    const auto &series = r.splitter().series();
    FUZZ_CHECK(qint64(series.size()) == r.splitter().begun());
    FUZZ_CHECK(series.size() == byLine.splitter().series().size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        checkSeries(series[i]);
        FUZZ_CHECK(series[i].size() == byLine.splitter().series()[i].size());
        readings += series[i].size();
    }
    FUZZ_CHECK(readings <= r.records());
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/statsmodel.h"

#include <algorithm>

// This clears everything tied to the previous readings but keeps the nominal value, which only
// openFile clears. It bumps generation so that viewers know the readings restarted.
void StatsModel::begin(Source source)
{
    m_source = source;
    m_live.clear();
    m_records = std::make_unique<RecordReader>();
    m_recordBytes = 0;
    m_firstRecord.clear();
    m_fileName.clear();
    m_shownIndex.reset();
    ++m_generation;
    changed();
}

void StatsModel::startLive() { begin(Source::SinceReset); }

void StatsModel::addLine(double time, const QByteArray &line)
{
    // Lines from another source are dropped. So are CR-ended partial lines.
    if (m_source != Source::SinceReset || line.endsWith('\r'))
        return;
    m_live.addLine(time, line);
    changed();
}

void StatsModel::startRecording() { begin(Source::Recording); }

void StatsModel::followRecords(const QByteArray &contents)
{
    if (m_source != Source::Recording || contents.isEmpty())
        return;
    // A shorter buffer, or one with a different first record, counts as a new recording and is
    // reread from byte 0. An empty m_firstRecord matches any start.
    if (contents.size() < m_recordBytes || !contents.startsWith(m_firstRecord))
        begin(Source::Recording); // a new recording: from its start
    // lastIndexOf gives -1 when there is no LF, so end is 0 and nothing is read. For "a\nb\nc",
    // end is 4 and "c" waits for its LF.
    const qsizetype end = contents.lastIndexOf('\n') + 1; // complete records only
    if (end <= m_recordBytes)
        return;
    // fresh always ends at an LF, so the indexOf in the loop always finds one.
    const QByteArrayView fresh = QByteArrayView(contents).sliced(m_recordBytes, end - m_recordBytes);
    qsizetype from = 0;
    while (from < fresh.size()) {
        const qsizetype lf = fresh.indexOf('\n', from);
        m_records->addLine(fresh.sliced(from, lf - from));
        from = lf + 1;
    }
    if (m_recordBytes == 0)
        m_firstRecord = contents.first(contents.indexOf('\n') + 1);
    m_recordBytes = end;
    changed();
}

Result<void, RecordReadError> StatsModel::openFile(const QString &path)
{
    auto file = readRecordFile(path);
    if (!file.ok())
        return fail(file.error());
    // begin runs only after a successful read, so a failed open leaves the shown readings
    // untouched.
    begin(Source::File);
    *m_records = std::move(*file);
    m_fileName = path;
    m_nominal.reset();
    return {};
}

const SeriesSplitter &StatsModel::splitter() const
{
    return m_source == Source::SinceReset ? m_live : m_records->splitter();
}

void StatsModel::showSeries(qint64 index)
{
    if (index < 0 || index >= seriesCount() || index == shownIndex())
        return;
    m_shownIndex = index;
    changed();
}

qint64 StatsModel::shownIndex() const
{
    const qint64 last = seriesCount() - 1;
    // With no user choice this is the last series, so live sources follow the newest one. A chosen
    // index is clamped to the last series. When there are no series the result is -1, and shown()
    // returns null.
    return m_shownIndex ? std::min(*m_shownIndex, last) : last;
}

const Series *StatsModel::shown() const
{
    const qint64 i = shownIndex();
    return i < 0 ? nullptr : &splitter().series()[size_t(i)];
}

std::optional<Summary> StatsModel::summary() const
{
    const Series *s = shown();
    if (!s)
        return std::nullopt;
    std::optional<double> nominal;
    if (m_nominal)
        nominal = *m_nominal * s->unit().scale;
    return s->summary(nominal);
}

qint64 RefreshPacer::nextIntervalMs(qint64 costNs) const
{
    // Nanoseconds become milliseconds, then are divided by the budget fraction. For example, 5 ms
    // at 0.005 gives 1000 ms. The minimum interval is the floor.
    const double budgeted = double(costNs) / 1e6 / m_budget;
    return std::max<qint64>(m_minMs, qint64(budgeted));
}

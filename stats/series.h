// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/allan.h"
#include "stats/reading.h"
#include "stats/readingstore.h"
#include "stats/runningstats.h"
#include "stats/stability.h"

#include <QByteArray>

#include <deque>
#include <optional>
#include <span>
#include <vector>

// Why a series began.
struct SeriesStart
{
    enum class Reason {
        First,        // the first reading
        NoReading,    // a line without a reading came between
        UnitChanged,  // the unit is not the previous series' one
        NewRecording, // a record file's numbering started again at 0
        ClockBack,    // a record's time went back: the clock was set back
        OtherForm,    // a record's number has another form than the series' (no unit to tell)
    };
    Reason reason = Reason::First;
    QByteArray previousUnit;  // for UnitChanged
    QByteArray line;          // for NoReading: the first line without a reading (as received);
                              // for OtherForm: the number that began the series
    double secondsBack = 0;   // for ClockBack
};

// Readings of one quantity in one unit, in arrival order: the running figures in constant
// time per reading, and every reading kept (compactly, see ReadingStore) for the Allan table
// unless told otherwise (a logger running for days keeps the figures only, in constant memory).
class Series
{
public:
    // The times or the values of the readings kept, by index.
    class Column
    {
    public:
        Column(const ReadingStore &store, bool times) : m_store(&store), m_times(times) {}
        size_t size() const { return size_t(m_store->size()); }
        bool empty() const { return m_store->empty(); }
        double operator[](size_t i) const
        {
            return m_times ? m_store->time(qint64(i)) : m_store->value(qint64(i));
        }
        double front() const { return (*this)[0]; }
        double back() const { return (*this)[size() - 1]; }

    private:
        const ReadingStore *m_store;
        bool m_times;
    };

    Series() = default;
    Series(Unit unit, SeriesStart start, bool keepReadings = true)
        : m_unit(std::move(unit)), m_start(std::move(start)), m_keepReadings(keepReadings)
    {
    }

    // stepExponent: the power of ten of the value's last displayed digit, when known.
    void add(double time, double value, std::optional<int> stepExponent = {});

    const Unit &unit() const { return m_unit; }
    const SeriesStart &start() const { return m_start; }
    const RunningStats &running() const { return m_running; }
    qint64 size() const { return m_running.count(); }
    Column times() const { return {m_readings, true}; }
    Column values() const { return {m_readings, false}; }
    const ReadingStore &readings() const { return m_readings; }
    std::optional<Summary> summary(std::optional<double> nominal = {}) const;
    AllanTable allan() const { return allanTable(m_readings); }
    StabilityTable stability(const StabilityOptions &options = {}) const
    {
        return stabilityTable(m_readings, options);
    }

private:
    Unit m_unit;
    SeriesStart m_start;
    bool m_keepReadings = true;
    RunningStats m_running;
    ReadingStore m_readings;
};

// Splits a stream of readings into series: a line without a reading, a change of unit or a
// new recording ends the current one, and the next reading begins the next. Keeps the last
// `keep` series (the live window needs only the current one; a file reader keeps them all).
class SeriesSplitter
{
public:
    static constexpr qsizetype kKeepAll = -1;
    explicit SeriesSplitter(qsizetype keep = kKeepAll, bool keepReadings = true)
        : m_keep(keep), m_keepReadings(keepReadings)
    {
    }

    // Adds a reading; true when it began a series after an earlier one. stepExponent as
    // Series::add's.
    bool add(double time, double value, const Unit &unit, std::optional<int> stepExponent = {});
    // A display line: its reading, or the end of the current series.
    bool addLine(double time, const QByteArray &line);
    // Something that is not a reading ends the current series, if it has readings.
    void interrupt(SeriesStart::Reason reason, const QByteArray &line = {});
    void interrupt(const SeriesStart &why);
    // The current series has ended: the next reading begins another.
    bool interrupted() const { return m_pending.has_value(); }
    void clear();

    // Series begun since the start or the last clear(); 0 before the first reading.
    qint64 begun() const { return m_begun; }
    // The series kept, the current one last; empty before the first reading.
    const std::deque<Series> &series() const { return m_series; }
    const Series *current() const { return m_series.empty() ? nullptr : &m_series.back(); }

private:
    qsizetype m_keep;
    bool m_keepReadings;
    std::deque<Series> m_series;
    std::optional<SeriesStart> m_pending; // an interruption since the current series' last reading
    qint64 m_begun = 0;
};

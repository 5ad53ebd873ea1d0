// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"
#include "stats/series.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <queue>
#include <vector>

// The time of a record, "h:m:s,ms" as written without leading zeros ("9:5:7,42" is
// 09:05:07.042), in seconds since midnight. None for anything else.
std::optional<double> parseClockText(QByteArrayView text);

// A record time in ISO 8601 local time with its offset from UTC, exactly
// "2026-10-25T02:59:59.500+02:00": the moment in seconds since 1970-01-01 UTC, and the offset.
struct IsoTime
{
    double utc = 0;
    int offsetSeconds = 0;
};
std::optional<IsoTime> parseIsoTime(QByteArrayView text);

// The median of the numbers added so far, in log time per number.
class RunningMedian
{
public:
    void add(double v);
    double median() const;
    bool empty() const { return m_low.empty(); }
    void clear();

private:
    std::priority_queue<double> m_low;                                            // the lower half
    std::priority_queue<double, std::vector<double>, std::greater<double>> m_high; // the upper half
};

// The readings of a record file: "n;time;value" lines, or "n;time;value;unit" with the unit as
// the display showed it (empty when the line had no reading). CR LF or LF.
//
// Time. A time "h:m:s,ms" carries no date, so only the size of a step back tells what
// happened: a step back of at most two hours is the clock being set back (daylight saving
// time ending, a correction), and the readings after it begin a new series; a longer one is
// midnight passing, and the time goes on from the day before (a step back of 10 h is a gap
// of 14 h across midnight, kept in the series as a gap). A gap of more than 22 h across
// midnight therefore reads as a clock set back and splits the series: nothing tells the two
// apart, and a split never puts a wrong time into the figures. An ISO time carries its date
// and offset and needs no rule: it is exact across midnight and clock changes, and only a
// step back of the moment itself begins a new series. Times of the ISO form are counted from
// the local midnight before the first of them; a change between the forms is another run of
// the logger, read as a new recording.
//
// Values. A record with an empty or unreadable value ends the current series, as a display
// line without a reading does; numbering that starts again at 0 begins a new recording. With
// the unit column, the unit decides: a value without one is no reading, and another unit
// begins a new series. Without it, a number whose form differs from the series' (another
// count of decimals, or ten times or more away from the series' median so far) is no reading
// of the same thing (a menu's "1" among "10,000001"): it begins a new series. Values are
// in Hz or s with the unit's scale, as a display line's are; without the unit column they are
// the numbers as displayed (scale 1).
class RecordReader
{
public:
    // One line of the file, without its line end.
    void addLine(QByteArrayView line);
    // The file's last line without a line end: written in part, so never read.
    void addUnfinishedLine() { ++m_unfinishedLines; }

    qint64 records() const { return m_records; }
    qint64 badLines() const { return m_badLines; }  // lines that are not records at all
    qint64 unfinishedLines() const { return m_unfinishedLines; }
    const SeriesSplitter &splitter() const { return m_splitter; }

private:
    enum class TimeForm { None, Clock, Iso };
    double placeClock(double clock);
    double placeIso(const IsoTime &t);
    void addValue(double time, QByteArrayView value);
    void addValue(double time, QByteArrayView value, QByteArrayView unit);

    SeriesSplitter m_splitter;
    qint64 m_records = 0;
    qint64 m_badLines = 0;
    qint64 m_unfinishedLines = 0;
    TimeForm m_timeForm = TimeForm::None;
    double m_lastTime = 0;   // the previous record's time in its form: of the day, or UTC
    double m_dayOffset = 0;  // days passed, for the clock form
    double m_isoOrigin = 0;  // UTC of the local midnight before the first ISO time
    // The number form of the current series, for records without a unit.
    qint64 m_formSeries = 0; // the splitter's begun() when the form was taken
    int m_decimals = 0;
    RunningMedian m_median;
};

// Why a record file could not be read: the system's words, or "not a regular file" with
// notRegularFile set (a FIFO, a device, a folder).
struct RecordReadError
{
    QString message;
    bool notRegularFile = false;
};

// Reads a whole record file. Only a regular file is read: a FIFO would wait for a writer, a
// device could feed the reader forever.
Result<RecordReader, RecordReadError> readRecordFile(const QString &path);
// The same from a device open for reading, to its end (standard input).
Result<RecordReader, RecordReadError> readRecordFile(QIODevice &device);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/recordfile.h"

#include "os/files.h"

#include <QDate>
#include <QFile>

#include <cmath>
#include <limits>

namespace {

constexpr double kDay = 86400;
// Daylight saving time moves clocks by one hour (two at the most, anywhere): a longer step
// back of a dateless time is midnight passing.
constexpr double kLongestClockChange = 2 * 3600;

// At most 18 digits, so v * 10 cannot overflow qint64; no sign, and "007" gives 7.
std::optional<qint64> parseCount(QByteArrayView text, qint64 max)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > max)
        return std::nullopt;
    return v;
}

// A field of exactly `digits` digits at `at`, at most max.
std::optional<int> fixedDigits(QByteArrayView text, qsizetype at, qsizetype digits, int max)
{
    // The caller has checked the text's length, so the slice lies within it.
    const auto v = parseCount(text.sliced(at, digits), max);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

// Ten times or more apart; zero is that far from anything but zero.
bool tenfoldApart(double a, double b)
{
    // 1 and 10000001 are apart, 9 and 10 are not; two zeros are not, as hi is 0.
    const double lo = std::min(std::abs(a), std::abs(b));
    const double hi = std::max(std::abs(a), std::abs(b));
    return hi > 0 && hi >= 10 * lo;
}

} // namespace

std::optional<double> parseClockText(QByteArrayView text)
{
    // A missing colon leaves c1 at -1, which carries through to comma and gives none. "9:5:7,42"
    // gives 9*3600 + 5*60 + 7 + 42/1000 = 32707.042.
    const qsizetype c1 = text.indexOf(':');
    const qsizetype c2 = c1 < 0 ? -1 : text.indexOf(':', c1 + 1);
    const qsizetype comma = c2 < 0 ? -1 : text.indexOf(',', c2 + 1);
    if (comma < 0)
        return std::nullopt;
    const auto h = parseCount(text.sliced(0, c1), 23);
    const auto m = parseCount(text.sliced(c1 + 1, c2 - c1 - 1), 59);
    const auto s = parseCount(text.sliced(c2 + 1, comma - c2 - 1), 59);
    const auto ms = parseCount(text.sliced(comma + 1), 999);
    if (!h || !m || !s || !ms)
        return std::nullopt;
    return double(*h * 3600 + *m * 60 + *s) + double(*ms) / 1000;
}

std::optional<IsoTime> parseIsoTime(QByteArrayView text)
{
    // yyyy-MM-ddTHH:mm:ss.zzz+HH:MM
    if (text.size() != 29 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != '.' || (text[23] != '+' && text[23] != '-') || text[26] != ':')
        return std::nullopt;
    const auto year = fixedDigits(text, 0, 4, 9999);
    const auto month = fixedDigits(text, 5, 2, 12);
    const auto day = fixedDigits(text, 8, 2, 31);
    const auto h = fixedDigits(text, 11, 2, 23);
    const auto m = fixedDigits(text, 14, 2, 59);
    const auto s = fixedDigits(text, 17, 2, 59);
    const auto ms = fixedDigits(text, 20, 3, 999);
    const auto oh = fixedDigits(text, 24, 2, 23);
    const auto om = fixedDigits(text, 27, 2, 59);
    if (!year || !month || !day || !h || !m || !s || !ms || !oh || !om)
        return std::nullopt;
    // QDate refuses dates such as 2026-02-30 that the field bounds let through.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const int offset = (text[23] == '-' ? -1 : 1) * (*oh * 3600 + *om * 60);
    const qint64 local = days * 86400 + *h * 3600 + *m * 60 + *s;
    // Local time minus the offset is UTC: 02:59:59.500+02:00 becomes 00:59:59.500 UTC.
    return IsoTime{double(local - offset) + double(*ms) / 1000, offset};
}

void RunningMedian::add(double v)
{
    // m_low is a max-heap of the lower half, m_high a min-heap of the upper. Adding 3, 1, 2 leaves
    // {2, 1} and {3}, median 2.
    if (m_low.empty() || v <= m_low.top())
        m_low.push(v);
    else
        m_high.push(v);
    // The lower half holds as many as the upper one, or one more.
    if (m_low.size() > m_high.size() + 1) {
        m_high.push(m_low.top());
        m_low.pop();
    } else if (m_high.size() > m_low.size()) {
        m_low.push(m_high.top());
        m_high.pop();
    }
}

double RunningMedian::median() const
{
    // An empty median is 0.
    if (m_low.empty())
        return 0;
    if (m_low.size() > m_high.size())
        return m_low.top();
    return (m_low.top() + m_high.top()) / 2;
}

void RunningMedian::clear()
{
    m_low = {};
    m_high = {};
}

// 23:59:59 then 0:00:01 steps back 86398 s, more than two hours, so a day is added and the time is
// 86401; a step back of 3600 s splits the series instead.
double RecordReader::placeClock(double clock)
{
    if (m_timeForm == TimeForm::Clock) {
        const double back = m_lastTime - clock;
        if (back > kLongestClockChange)
            m_dayOffset += kDay;
        else if (back > 0)
            m_splitter.interrupt(SeriesStart{SeriesStart::Reason::ClockBack, {}, {}, back});
    } else if (m_timeForm == TimeForm::Iso) {
        m_splitter.interrupt(SeriesStart::Reason::NewRecording);
    }
    m_timeForm = TimeForm::Clock;
    m_lastTime = clock;
    return m_dayOffset + clock;
}

double RecordReader::placeIso(const IsoTime &t)
{
    if (m_timeForm == TimeForm::Iso) {
        const double back = m_lastTime - t.utc;
        if (back > 0)
            m_splitter.interrupt(SeriesStart{SeriesStart::Reason::ClockBack, {}, {}, back});
    } else {
        if (m_timeForm == TimeForm::Clock)
            m_splitter.interrupt(SeriesStart::Reason::NewRecording);
        const double local = t.utc + t.offsetSeconds;
        // The origin is the UTC of the first time's local midnight: 02:59:59.500+02:00 gives 22:00
        // UTC of the day before, so the returned time is 10799.5 s, the local time of day, and
        // later times go on from it across midnights.
        m_isoOrigin = std::floor(local / kDay) * kDay - t.offsetSeconds;
    }
    m_timeForm = TimeForm::Iso;
    m_lastTime = t.utc;
    return t.utc - m_isoOrigin;
}

void RecordReader::addLine(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
        line.chop(1);
    if (line.isEmpty())
        return;
    // "n;time;value", or "n;time;value;unit"
    const qsizetype count = line.count(';') + 1;
    const bool withUnit = count == 4;
    QByteArrayView fields[4];
    if (count == 3 || withUnit) {
        qsizetype from = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype end = i + 1 < count ? line.indexOf(';', from) : line.size();
            fields[i] = line.sliced(from, end - from);
            from = end + 1;
        }
    }
    const auto number = count == 3 || withUnit ? parseCount(fields[0], std::numeric_limits<qint64>::max() / 10) : std::nullopt;
    const auto clock = number ? parseClockText(fields[1]) : std::nullopt;
    // The ISO form is tried only when the clock form fails.
    const auto iso = number && !clock ? parseIsoTime(fields[1]) : std::nullopt;
    // An empty unit is still a record, with no reading; only an unknown nonempty unit makes the
    // line bad.
    if (!number || (!clock && !iso) || (withUnit && !fields[3].isEmpty() && !isKnownUnit(fields[3]))) {
        ++m_badLines;
        return;
    }
    ++m_records;
    if (*number == 0)
        m_splitter.interrupt(SeriesStart::Reason::NewRecording);
    const double time = clock ? placeClock(*clock) : placeIso(*iso);
    if (withUnit)
        addValue(time, fields[2], fields[3]);
    else
        addValue(time, fields[2]);
}

void RecordReader::addValue(double time, QByteArrayView value, QByteArrayView unit)
{
    // An empty unit or an unreadable number interrupts the series, passing the raw value text
    // along.
    const auto reading = unit.isEmpty() ? std::nullopt : readingOf(value, unit);
    if (!reading) {
        m_splitter.interrupt(SeriesStart::Reason::NoReading, value.toByteArray());
        return;
    }
    m_splitter.add(time, reading->value, reading->unit, reading->stepExponent);
}

void RecordReader::addValue(double time, QByteArrayView value)
{
    const auto v = parseDecimal(value);
    if (!v) {
        m_splitter.interrupt(SeriesStart::Reason::NoReading, value.toByteArray());
        return;
    }
    // The step exponent is minus the decimals: "10,000001" has 6, so steps of 1e-6.
    const int decimals = decimalsOf(value);
    const bool sameSeries = m_splitter.current() && !m_splitter.interrupted() && m_formSeries == m_splitter.begun()
                            && m_splitter.current()->unit() == Unit{};
    // For unitless series the form is checked: "1" after "10,000001" has 0 decimals, not 6, and
    // interrupts as another form.
    if (sameSeries && (decimals != m_decimals || tenfoldApart(*v, m_median.median())))
        m_splitter.interrupt(SeriesStart{SeriesStart::Reason::OtherForm, {}, value.toByteArray()});
    m_splitter.add(time, *v, Unit{}, -decimals);
    // When the splitter's begun() has moved on since the form was taken, this value sets the new
    // form: its decimals, and a fresh median.
    if (m_formSeries != m_splitter.begun()) {
        m_formSeries = m_splitter.begun();
        m_decimals = decimals;
        m_median.clear();
    }
    m_median.add(*v);
}

Result<RecordReader, RecordReadError> readRecordFile(const QString &path)
{
    QFile file(path);
    // A failure carries the system's message and whether the path was not a regular file.
    if (const auto opened = os::openRegularForReading(file); !opened.ok())
        return fail(RecordReadError{opened.error().message, opened.error().notRegularFile});
    return readRecordFile(file);
}

Result<RecordReader, RecordReadError> readRecordFile(QIODevice &file)
{
    RecordReader reader;
    char buf[4096];
    QByteArray longLine;
    while (true) {
        const qint64 n = file.readLine(buf, sizeof buf);
        if (n <= 0) // a pipe at its end may say 0
            break;
        const QByteArrayView part(buf, n);
        const bool ended = part.endsWith('\n');
        // A piece without a line end before the device's end is part of a longer line and is
        // collected in longLine.
        if (!ended && !file.atEnd()) {
            longLine += part; // a line longer than the buffer (not a record, but read whole)
            continue;
        }
        if (!ended) {
            // A last piece without a line end is counted as unfinished and dropped, with anything
            // collected before it.
            reader.addUnfinishedLine();
            break;
        }
        if (longLine.isEmpty()) {
            reader.addLine(part);
        } else {
            longLine += part;
            reader.addLine(longLine);
            longLine.clear();
        }
    }
    // Only a QFileDevice reports a read error here; any other device is read to its end without
    // one.
    const auto *f = qobject_cast<QFileDevice *>(&file);
    if (f && f->error() != QFileDevice::NoError)
        return fail(RecordReadError{f->errorString()});
    return reader;
}

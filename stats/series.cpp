// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/series.h"

void Series::add(double time, double value, std::optional<int> stepExponent)
{
    if (m_keepReadings)
        m_readings.append(time, value, stepExponent);
    m_running.add(time, value);
}

std::optional<Summary> Series::summary(std::optional<double> nominal) const
{
    return summarize(m_running, nominal);
}

bool SeriesSplitter::add(double time, double value, const Unit &unit, std::optional<int> stepExponent)
{
    const Series *now = current();
    std::optional<SeriesStart> start;
    if (!now)
        start = SeriesStart{};
    else if (m_pending)
        start = *m_pending;
    else if (now->unit() != unit)
        start = SeriesStart{SeriesStart::Reason::UnitChanged, now->unit().text, {}};
    m_pending.reset();
    if (start) {
        m_series.emplace_back(unit, *start, m_keepReadings);
        ++m_begun;
        if (m_keep >= 0) {
            while (qsizetype(m_series.size()) > m_keep && m_series.size() > 1)
                m_series.pop_front();
        }
    }
    m_series.back().add(time, value, stepExponent);
    return start && start->reason != SeriesStart::Reason::First;
}

bool SeriesSplitter::addLine(double time, const QByteArray &line)
{
    if (const auto reading = parseDisplayLine(line))
        return add(time, reading->value, reading->unit, reading->stepExponent);
    interrupt(SeriesStart::Reason::NoReading, line);
    return false;
}

void SeriesSplitter::interrupt(SeriesStart::Reason reason, const QByteArray &line)
{
    interrupt(SeriesStart{reason, {}, line});
}

void SeriesSplitter::interrupt(const SeriesStart &why)
{
    if (!current() || m_pending)
        return; // nothing to end, or already ended: the first reason stands
    m_pending = why;
}

void SeriesSplitter::clear()
{
    m_series.clear();
    m_pending.reset();
    m_begun = 0;
}

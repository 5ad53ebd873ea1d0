// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/runningstats.h"

#include <algorithm>
#include <cmath>
#include <limits>

void RunningStats::add(double time, double value)
{
    if (m_n == 0) {
        m_t0 = time;
        m_x0 = value;
        m_min = m_max = value;
    }
    ++m_n;
    const double t = time - m_t0;
    const double x = value - m_x0;
    const double dt = t - m_meanT;
    const double dx = x - m_meanX;
    m_meanT += dt / double(m_n);
    m_meanX += dx / double(m_n);
    m_m2T += dt * (t - m_meanT);
    m_m2X += dx * (x - m_meanX);
    m_cTX += dt * (x - m_meanX);
    if (value < m_min)
        m_min = value;
    if (value > m_max)
        m_max = value;
    m_lastTime = time;
}

double RunningStats::mean() const { return m_n ? m_x0 + m_meanX : 0; }

double RunningStats::variance() const { return m_n > 1 ? std::max(0.0, m_m2X / double(m_n - 1)) : 0; }

double RunningStats::stddev() const { return std::sqrt(variance()); }

std::optional<double> RunningStats::slopePerSecond() const
{
    if (m_n < 2 || !(m_m2T > 0))
        return std::nullopt;
    return m_cTX / m_m2T;
}

std::optional<Summary> summarize(const RunningStats &stats, std::optional<double> nominal)
{
    if (stats.count() == 0)
        return std::nullopt;
    Summary s;
    s.count = stats.count();
    s.mean = stats.mean();
    // One reading has no spread to speak of: not 0, which would claim a perfect source.
    s.stddev = s.count > 1 ? stats.stddev() : std::numeric_limits<double>::quiet_NaN();
    s.min = stats.min();
    s.max = stats.max();
    s.peakToPeak = stats.peakToPeak();
    s.seconds = stats.lastTime() - stats.firstTime();
    if (const auto slope = stats.slopePerSecond(); slope && s.seconds >= kMinDriftSeconds) {
        s.driftPerHour = *slope * 3600;
        s.driftPerDay = *slope * 86400;
    }

    s.nominal = nominal && *nominal > 0;
    s.reference = s.nominal ? *nominal : s.mean;
    const double ref = s.reference;
    if (ref == 0)
        return s; // readings of zero: no fractions
    const double r = std::abs(ref);
    if (s.nominal)
        s.meanOffset = (s.mean - ref) / r;
    s.fractionalStddev = s.stddev / r;
    s.fractionalMin = (s.min - ref) / r;
    s.fractionalMax = (s.max - ref) / r;
    s.fractionalPeakToPeak = s.peakToPeak / r;
    if (s.driftPerHour) {
        s.fractionalDriftPerHour = *s.driftPerHour / r;
        s.fractionalDriftPerDay = *s.driftPerDay / r;
    }
    return s;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/allan.h"
#include "stats/readingstore.h"
#include "stats/stability.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr size_t kLookahead = 16; // readings after a long interval that may still be late ones

double median(std::vector<double> v) // a copy: nth_element reorders it
{
    if (v.empty())
        return 0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    if (v.size() % 2)
        return *mid;
    return (*mid + *std::max_element(v.begin(), mid)) / 2;
}

} // namespace

namespace {

// The grid of n readings at time(k) with value(k), given the median interval: the mean of the
// intervals near it is the grid's interval.
template <class TimeAt, class ValueAt>
ReadingGrid gridOf(size_t n, double middle, TimeAt &&time, ValueAt &&value)
{
    ReadingGrid grid;
    if (n == 0)
        return grid;
    // The median finds the regular interval whatever the gaps; the mean of the intervals
    // near it then gives its value to better than the clock's millisecond steps.
    double regularSum = 0;
    qint64 regular = 0;
    for (size_t k = 1; k < n; ++k) {
        const double dt = time(k) - time(k - 1);
        if (dt > 0 && dt > 0.5 * middle && dt < 1.5 * middle) {
            regularSum += dt;
            ++regular;
        }
    }
    grid.tau0 = regular ? regularSum / double(regular) : middle;
    const double tau0 = grid.tau0;

    grid.values.reserve(n);
    grid.values.push_back(value(0));
    qint64 budget = qint64(2 * n); // missing slots kept in full before gaps shrink to one
    for (size_t k = 1; k < n; ++k) {
        const double dt = time(k) - time(k - 1);
        qint64 missing = 0;
        if (tau0 > 0 && dt > 1.5 * tau0) {
            // Lines are only ever held up, never early: the reading among the next few that
            // came closest to its time tells how many are really missing, not just late. A
            // reader held up longer hands over the lines that waited all at once: the look
            // goes on while they still come faster than the interval, however many (a reading
            // is looked at from one gap at most: the work stays linear).
            const auto slotsSince = [&](size_t j) { return std::llround(std::min((time(j) - time(k - 1)) / tau0, 1e15)); };
            missing = slotsSince(k) - 1;
            for (size_t j = k + 1; j < n && missing > 0 && (j <= k + kLookahead || time(j) - time(j - 1) < 0.5 * tau0); ++j)
                missing = std::min<qint64>(missing, slotsSince(j) - qint64(j - k + 1));
        }
        if (missing > 0) {
            ++grid.gaps;
            grid.missing += missing;
            grid.longestGap = std::max(grid.longestGap, dt);
            const qint64 kept = std::max<qint64>(1, std::min(missing, budget));
            budget = std::max<qint64>(0, budget - kept);
            grid.values.insert(grid.values.end(), size_t(kept), kNaN);
            if (kept < missing)
                grid.skips.push_back({qint64(grid.values.size()), missing - kept});
        }
        grid.values.push_back(value(k));
    }
    return grid;
}

} // namespace

ReadingGrid layOnGrid(std::span<const double> times, std::span<const double> values)
{
    const size_t n = std::min(times.size(), values.size());
    std::vector<double> intervals;
    intervals.reserve(n);
    for (size_t k = 1; k < n; ++k) {
        if (times[k] > times[k - 1])
            intervals.push_back(times[k] - times[k - 1]);
    }
    return gridOf(n, median(std::move(intervals)), [&](size_t k) { return times[k]; },
                  [&](size_t k) { return values[k]; });
}

ReadingGrid layOnGrid(const ReadingStore &readings)
{
    const qint64 n = readings.size();
    ReadingStore::Reader r(readings);
    // The intervals are whole milliseconds, of few distinct lengths: their counts give the
    // median without a copy of them.
    std::map<qint64, qint64> counts;
    qint64 total = 0;
    qint64 lastDt = 0;
    qint64 *lastCount = nullptr; // most intervals are the one before: no look-up for them
    for (qint64 k = 1; k < n; ++k) {
        const qint64 dt = r.timeMs(k) - r.timeMs(k - 1);
        if (dt <= 0)
            continue;
        if (!lastCount || dt != lastDt) {
            lastDt = dt;
            lastCount = &counts[dt];
        }
        ++*lastCount;
        ++total;
    }
    const auto nth = [&](qint64 index) {
        for (const auto &[dt, count] : counts) {
            if (index < count)
                return double(dt) / 1000;
            index -= count;
        }
        return 0.0;
    };
    const double middle = total == 0 ? 0 : total % 2 ? nth(total / 2) : (nth(total / 2) + nth(total / 2 - 1)) / 2;
    return gridOf(size_t(n), middle, [&](size_t k) { return r.time(qint64(k)); },
                  [&](size_t k) { return r.value(qint64(k)); });
}

std::vector<AllanPoint> allanDeviations(std::span<const double> y, double tau0,
                                        std::span<const GridSkip> skips)
{
    const TauPlan plan = planTaus(TauChoice{}, qint64(y.size()));
    std::vector<AllanPoint> points;
    for (const StabilityRow &row : stabilityRows(y, tau0, plan.m, skips)) {
        AllanPoint p;
        p.m = row.m;
        p.tau = row.tau;
        p.adev = row[Deviation::Adev].value;
        p.adevTerms = row[Deviation::Adev].terms;
        p.oadev = row[Deviation::Oadev].value;
        p.oadevTerms = row[Deviation::Oadev].terms;
        p.mdev = row[Deviation::Mdev].value;
        p.mdevTerms = row[Deviation::Mdev].terms;
        points.push_back(p);
    }
    // Long averaging times that every gap cuts leave no terms at all: no row for them.
    while (!points.empty() && points.back().adevTerms == 0 && points.back().oadevTerms == 0
           && points.back().mdevTerms == 0)
        points.pop_back();
    return points;
}

AllanTable allanTable(std::span<const double> times, std::span<const double> values)
{
    AllanTable table;
    table.grid = layOnGrid(times, values);
    table.points = allanDeviations(table.grid.values, table.grid.tau0, table.grid.skips);
    table.grid.values = {};
    return table;
}

AllanTable allanTable(const ReadingStore &readings)
{
    AllanTable table;
    table.grid = layOnGrid(readings);
    table.points = allanDeviations(table.grid.values, table.grid.tau0, table.grid.skips);
    table.grid.values = {};
    return table;
}

#include "allan.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

double deviation(double sumOfSquares, qint64 terms, double divisor)
{
    return terms > 0 ? std::sqrt(sumOfSquares / (divisor * double(terms))) : kNaN;
}

} // namespace

ReadingGrid layOnGrid(std::span<const double> times, std::span<const double> values)
{
    ReadingGrid grid;
    const size_t n = std::min(times.size(), values.size());
    if (n == 0)
        return grid;
    std::vector<double> intervals;
    intervals.reserve(n);
    for (size_t k = 1; k < n; ++k) {
        if (times[k] > times[k - 1])
            intervals.push_back(times[k] - times[k - 1]);
    }
    // The median finds the regular interval whatever the gaps; the mean of the intervals
    // near it then gives its value to better than the clock's millisecond steps.
    const double middle = median(intervals);
    double regularSum = 0;
    qint64 regular = 0;
    for (const double dt : intervals) {
        if (dt > 0.5 * middle && dt < 1.5 * middle) {
            regularSum += dt;
            ++regular;
        }
    }
    grid.tau0 = regular ? regularSum / double(regular) : middle;
    const double tau0 = grid.tau0;

    grid.values.reserve(n);
    grid.values.push_back(values[0]);
    qint64 budget = qint64(2 * n); // missing slots kept in full before gaps shrink to one
    for (size_t k = 1; k < n; ++k) {
        const double dt = times[k] - times[k - 1];
        qint64 missing = 0;
        if (tau0 > 0 && dt > 1.5 * tau0) {
            // Lines are only ever held up, never early: the reading among the next few that
            // came closest to its time tells how many are really missing, not just late.
            const auto slotsSince = [&](size_t j) { return std::llround(std::min((times[j] - times[k - 1]) / tau0, 1e15)); };
            missing = slotsSince(k) - 1;
            for (size_t j = k + 1; j < n && j <= k + kLookahead && missing > 0; ++j)
                missing = std::min<qint64>(missing, slotsSince(j) - qint64(j - k + 1));
        }
        if (missing > 0) {
            ++grid.gaps;
            grid.missing += missing;
            grid.longestGap = std::max(grid.longestGap, dt);
            const qint64 slots = std::max<qint64>(1, std::min(missing, budget));
            budget = std::max<qint64>(0, budget - slots);
            grid.values.insert(grid.values.end(), size_t(slots), kNaN);
        }
        grid.values.push_back(values[k]);
    }
    return grid;
}

std::vector<AllanPoint> allanDeviations(std::span<const double> y, double tau0)
{
    std::vector<AllanPoint> points;
    const qint64 n = qint64(y.size());
    if (n < 2)
        return points;

    // Centred on the mean, so that averages of values near 1e7 keep the digits of their
    // differences.
    double sum = 0;
    qint64 finite = 0;
    for (const double v : y) {
        if (!std::isnan(v)) {
            sum += v;
            ++finite;
        }
    }
    const double centre = finite ? sum / double(finite) : 0;
    // a[i] holds the average of y[i .. i+m-1] for the current m (NaN if any is missing);
    // the averages over 2m are the means of two averages over m, m apart.
    std::vector<double> a(y.begin(), y.end());
    for (double &v : a)
        v -= centre;

    for (qint64 m = 1; 2 * m <= n; m *= 2) {
        if (m > 1) {
            const qint64 half = m / 2;
            for (qint64 i = 0; i + m <= n; ++i)
                a[size_t(i)] = (a[size_t(i)] + a[size_t(i + half)]) / 2;
        }
        AllanPoint p;
        p.m = m;
        p.tau = double(m) * (tau0 > 0 ? tau0 : 1);

        // Overlapping: every difference of averages m apart. Modified: the same differences
        // summed m at a time, over a window that slides by one.
        double overlapSum = 0;
        double modSum = 0;
        double window = 0;     // sum of the valid differences in the window
        qint64 windowBad = 0;  // differences in the window that use a missing reading
        const qint64 diffs = n - 2 * m + 1;
        const bool modified = 3 * m <= n + 1;
        const auto diff = [&](qint64 i) { return a[size_t(i + m)] - a[size_t(i)]; };
        for (qint64 i = 0; i < diffs; ++i) {
            const double d = diff(i);
            const bool missing = std::isnan(d);
            if (!missing) {
                overlapSum += d * d;
                ++p.oadevTerms;
            }
            if (!modified)
                continue;
            if (missing)
                ++windowBad;
            else
                window += d;
            if (i >= m) {
                const double out = diff(i - m); // the same operands give the same value
                if (std::isnan(out))
                    --windowBad;
                else
                    window -= out;
            }
            if (i >= m - 1 && windowBad == 0) {
                modSum += window * window;
                ++p.mdevTerms;
            }
        }
        // Non-overlapping: differences of adjacent averages that start at multiples of m.
        double blockSum = 0;
        for (qint64 i = 0; i + 2 * m <= n; i += m) {
            const double d = a[size_t(i + m)] - a[size_t(i)];
            if (!std::isnan(d)) {
                blockSum += d * d;
                ++p.adevTerms;
            }
        }
        p.oadev = deviation(overlapSum, p.oadevTerms, 2);
        p.adev = deviation(blockSum, p.adevTerms, 2);
        p.mdev = deviation(modSum, p.mdevTerms, 2 * double(m) * double(m));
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
    table.points = allanDeviations(table.grid.values, table.grid.tau0);
    table.grid.values = {};
    return table;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <cmath>
#include <span>
#include <vector>

// One averaging time of the Allan table: tau = m * tau0, with the three deviations and the
// number of terms each rests on (0 terms: the deviation is NaN).
struct AllanPoint
{
    qint64 m = 0;
    double tau = 0;
    double adev = 0;          // non-overlapping Allan deviation
    qint64 adevTerms = 0;
    double oadev = 0;         // overlapping Allan deviation
    qint64 oadevTerms = 0;
    double mdev = 0;          // modified Allan deviation
    qint64 mdevTerms = 0;
};

// The point with its three deviations as fractions of reference (its magnitude), as both the
// window and the command line give them.
inline AllanPoint fractionOf(AllanPoint p, double reference)
{
    const double r = std::abs(reference);
    p.adev /= r;
    p.oadev /= r;
    p.mdev /= r;
    return p;
}

// Missing readings left out of a grid to bound it: `removed` of them would stand at index
// `at`, after the ones kept.
struct GridSkip
{
    qint64 at = 0;
    qint64 removed = 0;
};

// Frequency readings laid on a regular grid of tau0, a missing reading marked NaN.
struct ReadingGrid
{
    std::vector<double> values;
    double tau0 = 0;          // the reading interval, seconds: the mean of those near the median
    qint64 gaps = 0;          // places where one or more readings are missing
    qint64 missing = 0;       // readings missing in all of them
    double longestGap = 0;    // the longest interval that held missing readings, seconds
    std::vector<GridSkip> skips; // where long gaps were shortened, in order
};

// Lays readings taken at the given times (seconds, ascending) on a grid of their reading
// interval, found as the median interval. An interval of about k intervals leaves k - 1
// readings missing, unless the readings after it show that some were only late: a line is
// held up, never early. A very long gap is
// kept as a shorter run of missing readings (and the rest noted in skips, so that blocks
// after it keep their places): no term spans a missing reading, so the deviations do not
// change, and the grid stays within four times the readings.
ReadingGrid layOnGrid(std::span<const double> times, std::span<const double> values);
// The same from the compact store, read in order: no copy of its times or values. The median
// interval is found among the whole milliseconds the store keeps.
class ReadingStore;
ReadingGrid layOnGrid(const ReadingStore &readings);

// Allan deviations of frequency readings y (a regular grid, NaN for missing readings) at
// tau = 1, 2, 4, ... x tau0 up to half the grid. A term that would use a missing reading is
// left out and not counted. Costs O(n) per octave, O(n log n) for the table.
std::vector<AllanPoint> allanDeviations(std::span<const double> y, double tau0,
                                        std::span<const GridSkip> skips = {});

struct AllanTable
{
    ReadingGrid grid;          // without its values
    std::vector<AllanPoint> points;
};

// The whole table of readings at their times.
AllanTable allanTable(std::span<const double> times, std::span<const double> values);
AllanTable allanTable(const ReadingStore &readings);

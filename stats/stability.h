// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"
#include "stats/allan.h"
#include "stats/noise.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// The frequency-stability deviations of readings on a regular grid (NaN for a missing reading):
// every kind at any averaging factor m, each from the terms whose readings are all present.

enum class Deviation { Adev, Oadev, Mdev, Tdev, Hdev, Ohdev, Totdev };
constexpr int kDeviationKinds = 7;
constexpr std::array<Deviation, kDeviationKinds> kDeviations{
    Deviation::Adev, Deviation::Oadev, Deviation::Mdev, Deviation::Tdev,
    Deviation::Hdev, Deviation::Ohdev, Deviation::Totdev};

// The lower-case key of a kind ("adev", "ohdev", ...), as JSON names it.
const char *deviationKey(Deviation kind);

struct DeviationEstimate
{
    double value = std::numeric_limits<double>::quiet_NaN(); // NaN: no term
    qint64 terms = 0;
    double edf = std::numeric_limits<double>::quiet_NaN();   // equivalent degrees of freedom
    double low = std::numeric_limits<double>::quiet_NaN();   // confidence interval
    double high = std::numeric_limits<double>::quiet_NaN();
};

struct StabilityRow
{
    qint64 m = 0;
    double tau = 0;
    std::array<DeviationEstimate, kDeviationKinds> dev;
    // The dominant noise, found at this tau or, where too few averages are left to tell,
    // taken over from the longest tau before it (noiseFromShorterTau).
    std::optional<NoiseType> noise;
    bool noiseFromShorterTau = false;
    // Computed from averages of kBlockReadings readings on the grid (a long tau of a long
    // series): terms, degrees of freedom and noise are those of the averages.
    bool fromBlockAverages = false;

    DeviationEstimate &operator[](Deviation k) { return dev[size_t(k)]; }
    const DeviationEstimate &operator[](Deviation k) const { return dev[size_t(k)]; }
};

// Which averaging factors a table has.
struct TauChoice
{
    enum class Kind { Octave, Decade, All, List };
    Kind kind = Kind::Octave;
    std::vector<qint64> list; // for List: the factors asked for, ascending, no repeats
};

// "octave", "decade", "all" or a list of positive whole multiples of the reading interval
// ("1,10,100"). Anything else fails, saying why.
Result<TauChoice, QString> parseTauChoice(const QString &text);

// The factors of a choice for n readings. Octave and decade stop at n / 2; a list keeps every
// factor asked for, even one the readings cannot support (its row has no terms). "All" is
// every m up to n / 2 while the work (about n per factor) stays within costLimit reading
// visits; past that it goes on in octaves and says so in cappedAt.
struct TauPlan
{
    std::vector<qint64> m;
    qint64 cappedAt = 0; // "all": the last factor taken one by one, when the cost limit applied
};
constexpr qint64 kDefaultCostLimit = 200'000'000;
TauPlan planTaus(const TauChoice &choice, qint64 n, qint64 costLimit = kDefaultCostLimit);

// Each deviation of y (a regular grid of interval tau0, NaN for missing readings, shortened
// at skips) at each factor in ms. A term that would use a missing reading is left out and not
// counted; the non-overlapping blocks start at multiples of m on the grid as it would be
// without skips. O(n) per factor.
std::vector<StabilityRow> stabilityRows(std::span<const double> y, double tau0,
                                        std::span<const qint64> ms,
                                        std::span<const GridSkip> skips = {});

// Readings per block average of the long-tau rows. Divides every decade and octave factor
// past 2^16 (100,000 = 32 x 3125), so those rows keep their factor.
constexpr qint64 kBlockReadings = 32;

struct StabilityOptions
{
    TauChoice taus;
    double confidence = 0.683; // of the intervals, two-sided
    bool removeDrift = false;  // take the least-squares line through the readings off first
    // Factors beyond this are computed from block averages: 32 times less work for the rows
    // that cost the most, at a difference far below their confidence intervals. A factor
    // that is no multiple of kBlockReadings becomes the nearest one.
    qint64 exactUpTo = qint64(1) << 16;
};

struct StabilityTable
{
    ReadingGrid grid;     // without its values
    qint64 cappedAt = 0;  // as TauPlan's
    std::vector<StabilityRow> rows;
};

// The table of readings at their times, laid on their grid, with the noise type, degrees of
// freedom and intervals of each row. Every row of the choice stays, also where missing
// readings leave a kind no term (no value, 0 terms): gaps do not cut the table short.
StabilityTable stabilityTable(std::span<const double> times, std::span<const double> values,
                              const StabilityOptions &options = {});
class ReadingStore;
StabilityTable stabilityTable(const ReadingStore &readings, const StabilityOptions &options = {});

// The row with its deviations and intervals as fractions of reference (its magnitude).
StabilityRow fractionOf(StabilityRow row, double reference);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/stability.h"

#include "stats/confidence.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using Wide = long double;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr qint64 kLargestFactor = 1'000'000'000'000; // beyond any record: keeps 3m from overflowing

// Running sums of the readings, so that the average of any m consecutive ones costs two
// look-ups. Centred on the mean and kept wide, so that averages of values near 1e7 keep the
// digits of their differences over millions of readings. The readings continue as their
// mirror image on both sides, as the total deviation extends them: y[-1 - k] = y[k] and
// y[n + k] = y[n - 1 - k].
class Sums
{
public:
    explicit Sums(std::span<const double> y)
        : m_n(qint64(y.size())), m_sum(y.size() + 1, 0)
    {
        Wide total = 0;
        qint64 finite = 0;
        for (const double v : y) {
            if (!std::isnan(v)) {
                total += v;
                ++finite;
            }
        }
        const Wide centre = finite ? total / Wide(finite) : 0;
        // The missing counts only where some are missing: a long run without gaps is spared
        // their memory.
        if (finite < qint64(y.size()))
            m_missing.assign(y.size() + 1, 0);
        for (size_t i = 0; i < y.size(); ++i) {
            const bool missing = std::isnan(y[i]);
            m_sum[i + 1] = m_sum[i] + (missing ? 0 : Wide(y[i]) - centre);
            if (!m_missing.empty())
                m_missing[i + 1] = m_missing[i] + (missing ? 1 : 0);
        }
    }

    qint64 size() const { return m_n; }

    // The average of the readings [s, s + m) for -n <= s, s + m <= 2n; NaN if one is missing.
    // The wide difference, then a multiplication by 1/m in place of a wide division.
    double average(qint64 s, qint64 m, double inverseM) const
    {
        if (missingAt(s + m) != missingAt(s))
            return std::numeric_limits<double>::quiet_NaN();
        return double(sumAt(s + m) - sumAt(s)) * inverseM;
    }

private:
    // The sum (and missing count) of the readings before t, counted from 0 on the extension.
    Wide sumAt(qint64 t) const
    {
        if (t < 0)
            return -m_sum[size_t(-t)];
        if (t > m_n)
            return 2 * m_sum[size_t(m_n)] - m_sum[size_t(2 * m_n - t)];
        return m_sum[size_t(t)];
    }
    qint64 missingAt(qint64 t) const
    {
        if (m_missing.empty())
            return 0;
        if (t < 0)
            return -m_missing[size_t(-t)];
        if (t > m_n)
            return 2 * qint64(m_missing[size_t(m_n)]) - m_missing[size_t(2 * m_n - t)];
        return m_missing[size_t(t)];
    }

    qint64 m_n;
    std::vector<Wide> m_sum;
    std::vector<qint32> m_missing; // a grid holds at most four times the readings: far below 2^31
};

// A sum of squared terms and their number.
struct Accumulator
{
    Wide sum = 0;
    qint64 terms = 0;
    void add(double d)
    {
        if (!std::isnan(d)) {
            sum += Wide(d) * d;
            ++terms;
        }
    }
    DeviationEstimate estimate(Wide divisor) const
    {
        DeviationEstimate e;
        e.terms = terms;
        if (terms > 0)
            e.value = double(std::sqrt(sum / (divisor * Wide(terms))));
        return e;
    }
};

StabilityRow rowAt(const Sums &s, qint64 m, double tau0, std::span<const GridSkip> skips)
{
    StabilityRow row;
    row.m = m;
    row.tau = double(m) * (tau0 > 0 ? tau0 : 1);
    const qint64 n = s.size();

    // The averages over m from every start the kinds use, on the mirrored extension from
    // 1 - m on (the total deviation's), worked out once: a(start) = ext[start + m - 1].
    // Centred values: plain doubles keep their digits from here on.
    const qint64 first = 1 - m;
    const qint64 last = std::max<qint64>(n - 1, n - m); // the last start of an average
    std::vector<double> ext;
    if (m <= n) {
        ext.resize(size_t(last - first + 1));
        for (qint64 start = first; start <= last; ++start)
            ext[size_t(start - first)] = s.average(start, m, 1.0 / double(m));
    }
    const auto a = [&](qint64 start) { return ext[size_t(start - first)]; };

    // Non-overlapping: adjacent averages that start at multiples of m of the whole grid, t;
    // on the shortened one at t less the readings left out before it. A block that starts
    // among those left out holds missing readings: the next starts after them.
    Accumulator adev, hdev;
    size_t k = 0;
    qint64 removed = 0;
    for (qint64 t = 0;; t += m) {
        while (k < skips.size() && skips[k].at + removed <= t) {
            const qint64 end = skips[k].at + removed + skips[k].removed;
            if (t < end)
                t = (end + m - 1) / m * m;
            removed += skips[k].removed;
            ++k;
        }
        const qint64 i = t - removed;
        if (i + 2 * m > n)
            break;
        adev.add(a(i + m) - a(i));
        if (i + 3 * m <= n)
            hdev.add(a(i + 2 * m) - 2 * a(i + m) + a(i));
    }

    // Overlapping: every start. The modified deviation sums m adjacent first differences,
    // over a window that slides by one.
    Accumulator oadev, ohdev, mdev;
    double window = 0;     // the valid differences in the window
    qint64 windowBad = 0;  // differences in the window that use a missing reading
    for (qint64 i = 0; i + 2 * m <= n; ++i) {
        const double d = a(i + m) - a(i);
        oadev.add(d);
        if (i + 3 * m <= n)
            ohdev.add(a(i + 2 * m) - 2 * a(i + m) + a(i));
        if (i >= m) {
            const double out = a(i) - a(i - m); // the same operands give the same value
            if (std::isnan(out))
                --windowBad;
            else
                window -= out;
        }
        if (std::isnan(d))
            ++windowBad;
        else
            window += d;
        if (i >= m - 1)
            mdev.add(windowBad == 0 ? window : kNaN);
    }

    // Total: a difference at every boundary between readings, on the mirrored extension.
    Accumulator totdev;
    if (m < n) {
        for (qint64 b = 1; b < n; ++b)
            totdev.add(a(b) - a(b - m));
    }

    row[Deviation::Adev] = adev.estimate(2);
    row[Deviation::Oadev] = oadev.estimate(2);
    row[Deviation::Mdev] = mdev.estimate(2 * Wide(m) * Wide(m));
    row[Deviation::Tdev] = row[Deviation::Mdev];
    row[Deviation::Tdev].value *= row.tau / std::sqrt(3.0);
    row[Deviation::Hdev] = hdev.estimate(6);
    row[Deviation::Ohdev] = ohdev.estimate(6);
    row[Deviation::Totdev] = totdev.estimate(2);
    return row;
}

} // namespace

const char *deviationKey(Deviation kind)
{
    switch (kind) {
    case Deviation::Adev: return "adev";
    case Deviation::Oadev: return "oadev";
    case Deviation::Mdev: return "mdev";
    case Deviation::Tdev: return "tdev";
    case Deviation::Hdev: return "hdev";
    case Deviation::Ohdev: return "ohdev";
    case Deviation::Totdev: return "totdev";
    }
    return "";
}

Result<TauChoice, QString> parseTauChoice(const QString &text)
{
    const QString t = text.trimmed().toLower();
    TauChoice c;
    if (t == QLatin1String("octave"))
        return c;
    if (t == QLatin1String("decade")) {
        c.kind = TauChoice::Kind::Decade;
        return c;
    }
    if (t == QLatin1String("all")) {
        c.kind = TauChoice::Kind::All;
        return c;
    }
    c.kind = TauChoice::Kind::List;
    for (const QString &part : t.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 m = part.trimmed().toLongLong(&ok);
        if (!ok || m < 1 || m > kLargestFactor) {
            return fail(QStringLiteral("not a tau: \"%1\" (octave, decade, all, or whole multiples "
                                       "of the reading interval such as 1,10,100)").arg(part.trimmed()));
        }
        c.list.push_back(m);
    }
    std::sort(c.list.begin(), c.list.end());
    c.list.erase(std::unique(c.list.begin(), c.list.end()), c.list.end());
    return c;
}

TauPlan planTaus(const TauChoice &choice, qint64 n, qint64 costLimit)
{
    TauPlan plan;
    switch (choice.kind) {
    case TauChoice::Kind::List:
        plan.m = choice.list;
        break;
    case TauChoice::Kind::Octave:
        for (qint64 m = 1; 2 * m <= n; m *= 2)
            plan.m.push_back(m);
        break;
    case TauChoice::Kind::Decade:
        for (qint64 decade = 1; 2 * decade <= n; decade *= 10) {
            for (const qint64 step : {1, 2, 5}) {
                if (2 * step * decade <= n)
                    plan.m.push_back(step * decade);
            }
        }
        break;
    case TauChoice::Kind::All: {
        qint64 cost = 0;
        qint64 m = 1;
        for (; 2 * m <= n; ++m) {
            if (cost + n > costLimit && m > 1) {
                plan.cappedAt = m - 1;
                break;
            }
            cost += n;
            plan.m.push_back(m);
        }
        if (plan.cappedAt) {
            for (m = 2 * plan.cappedAt; 2 * m <= n; m *= 2)
                plan.m.push_back(m);
        }
        break;
    }
    }
    return plan;
}

std::vector<StabilityRow> stabilityRows(std::span<const double> y, double tau0,
                                        std::span<const qint64> ms,
                                        std::span<const GridSkip> skips)
{
    std::vector<StabilityRow> rows;
    rows.reserve(ms.size());
    const Sums sums(y);
    for (const qint64 m : ms) {
        if (m >= 1 && m <= kLargestFactor)
            rows.push_back(rowAt(sums, m, tau0, skips));
    }
    return rows;
}

namespace {

// Takes the least-squares line through the readings against their places on the whole grid
// (skipped readings counted) off them.
void removeLine(ReadingGrid &grid)
{
    const auto place = [&](size_t g, size_t &k, qint64 &removed) {
        while (k < grid.skips.size() && grid.skips[k].at <= qint64(g))
            removed += grid.skips[k++].removed;
        return Wide(qint64(g) + removed);
    };
    Wide n = 0, sx = 0, sy = 0;
    size_t k = 0;
    qint64 removed = 0;
    for (size_t g = 0; g < grid.values.size(); ++g) {
        const Wide x = place(g, k, removed);
        if (!std::isnan(grid.values[g])) {
            n += 1;
            sx += x;
            sy += grid.values[g];
        }
    }
    if (n < 2)
        return;
    const Wide mx = sx / n, my = sy / n;
    Wide sxx = 0, sxy = 0;
    k = 0;
    removed = 0;
    for (size_t g = 0; g < grid.values.size(); ++g) {
        const Wide x = place(g, k, removed) - mx;
        if (!std::isnan(grid.values[g])) {
            sxx += x * x;
            sxy += x * (grid.values[g] - my);
        }
    }
    const Wide slope = sxx > 0 ? sxy / sxx : 0;
    k = 0;
    removed = 0;
    for (size_t g = 0; g < grid.values.size(); ++g) {
        const Wide x = place(g, k, removed) - mx;
        grid.values[g] = double(Wide(grid.values[g]) - slope * x); // the mean stays
    }
}

} // namespace

namespace {

// Averages of kBlockReadings slots of the grid (NaN where one is missing), with the skips in
// blocks: the long-tau rows are computed on these. Less the first reading, so that the
// averages of values near 1e7 keep the digits of their differences.
ReadingGrid blockAverages(const ReadingGrid &grid)
{
    ReadingGrid blocks;
    const auto first = std::find_if(grid.values.begin(), grid.values.end(), [](double v) { return !std::isnan(v); });
    const Wide centre = first == grid.values.end() ? 0 : *first;
    blocks.tau0 = grid.tau0 * double(kBlockReadings);
    const size_t n = grid.values.size() / size_t(kBlockReadings);
    blocks.values.reserve(n);
    for (size_t b = 0; b < n; ++b) {
        Wide sum = 0;
        bool missing = false;
        for (size_t k = b * size_t(kBlockReadings); k < (b + 1) * size_t(kBlockReadings); ++k) {
            missing = missing || std::isnan(grid.values[k]);
            sum += Wide(grid.values[k]) - centre;
        }
        blocks.values.push_back(missing ? kNaN : double(sum / Wide(kBlockReadings)));
    }
    for (const GridSkip &skip : grid.skips) {
        const qint64 removed = (skip.removed + kBlockReadings / 2) / kBlockReadings;
        if (removed > 0)
            blocks.skips.push_back({(skip.at + kBlockReadings - 1) / kBlockReadings, removed});
    }
    return blocks;
}

// The rows of the plan on the grid: exact up to exactUpTo, from block averages beyond, with
// noise types, degrees of freedom and intervals.
void fillTable(StabilityTable &table, const StabilityOptions &options)
{
    if (options.removeDrift)
        removeLine(table.grid);
    const qint64 n = qint64(table.grid.values.size());
    const TauPlan plan = planTaus(options.taus, n);
    table.cappedAt = plan.cappedAt;
    std::vector<qint64> exact, blockFactors;
    for (const qint64 m : plan.m) {
        if (m <= std::max<qint64>(options.exactUpTo, kBlockReadings))
            exact.push_back(m);
        else
            blockFactors.push_back(std::max<qint64>(1, (m + kBlockReadings / 2) / kBlockReadings));
    }
    table.rows = stabilityRows(table.grid.values, table.grid.tau0, exact, table.grid.skips);
    const size_t exactRows = table.rows.size();
    ReadingGrid blocks;
    if (!blockFactors.empty()) {
        blocks = blockAverages(table.grid);
        blockFactors.erase(std::unique(blockFactors.begin(), blockFactors.end()), blockFactors.end());
        for (StabilityRow row : stabilityRows(blocks.values, blocks.tau0, blockFactors, blocks.skips)) {
            row.m *= kBlockReadings;
            row.fromBlockAverages = true;
            table.rows.push_back(row);
        }
    }
    std::optional<NoiseType> shorter;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        StabilityRow &row = table.rows[r];
        const bool fromBlocks = r >= exactRows;
        const std::span<const double> y = fromBlocks ? blocks.values : table.grid.values;
        const qint64 m = fromBlocks ? row.m / kBlockReadings : row.m;
        const double mdev = row[Deviation::Mdev].value, oadev = row[Deviation::Oadev].value;
        std::optional<double> ratio;
        if (std::isfinite(mdev) && oadev > 0)
            ratio = (mdev * mdev) / (oadev * oadev);
        row.noise = identifyNoise(y, m, ratio);
        if (row.noise)
            shorter = row.noise;
        else if (shorter) {
            row.noise = shorter;
            row.noiseFromShorterTau = true;
        }
        if (!row.noise)
            continue;
        for (const Deviation kind : kDeviations) {
            DeviationEstimate &e = row[kind];
            e.edf = equivalentDof(kind, row.noise->alpha, m, e.terms, qint64(y.size()));
            const Interval i = chiSquaredInterval(e.value, e.edf, options.confidence);
            e.low = i.low;
            e.high = i.high;
        }
    }
    table.grid.values = {};
}

} // namespace

StabilityTable stabilityTable(std::span<const double> times, std::span<const double> values,
                              const StabilityOptions &options)
{
    StabilityTable table;
    table.grid = layOnGrid(times, values);
    fillTable(table, options);
    return table;
}

StabilityTable stabilityTable(const ReadingStore &readings, const StabilityOptions &options)
{
    StabilityTable table;
    table.grid = layOnGrid(readings);
    fillTable(table, options);
    return table;
}

StabilityRow fractionOf(StabilityRow row, double reference)
{
    const double r = std::abs(reference);
    for (DeviationEstimate &e : row.dev) {
        e.value /= r;
        e.low /= r;
        e.high /= r;
    }
    return row;
}

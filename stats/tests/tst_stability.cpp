// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/stability.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Marks a missing reading in a frequency series.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// NIST SP 1065 (W. J. Riley, Handbook of Frequency Stability Analysis, 2008), the check
// values of its Table 30: the NBS 9-point frequency data set (tau0 = 1).
const std::vector<double> kNbs{892, 809, 823, 798, 671, 644, 883, 903, 677};

// Its Table 31: the 1000-point set of the minimal-standard generator
// n(i+1) = 16807 n(i) mod 2^31 - 1 from n(0) = 1234567890, each frequency n(i) / (2^31 - 1),
// i = 0 .. 999.
std::vector<double> thousandPoints()
{
    std::vector<double> y;
    qint64 n = 1234567890;
    for (int i = 0; i < 1000; ++i) {
        y.push_back(double(n) / 2147483647.0);
        // n stays below 2^31 - 1, so 16807 * n stays below 2^46 and fits in qint64.
        n = (16807 * n) % 2147483647;
    }
    return y;
}

// Relative tolerance: when want is 0, only an exact 0 passes.
bool near(double got, double want, double relative) { return std::abs(got - want) <= relative * std::abs(want); }

// The deviations straight from their definitions in phase, term by term, on the frequency
// readings y with NaN for missing ones: a term counts only when every reading it spans is
// there. The total deviation's extension is built out in full.
struct Direct
{
    // Frequency readings with NaN where one is missing. tau0 only scales TDEV.
    std::vector<double> y;
    double tau0 = 1;

    // True when no reading in [from, to) is NaN; an empty range is true.
    static bool present(const std::vector<double> &v, qint64 from, qint64 to)
    {
        for (qint64 i = from; i < to; ++i) {
            if (std::isnan(v[size_t(i)]))
                return false;
        }
        return true;
    }
    // Sums the readings before index k, counting a NaN as 0. So x(0) is 0, and x(k) - x(k-1) is
    // reading k-1.
    static double phase(const std::vector<double> &v, qint64 k)
    {
        double x = 0;
        for (qint64 i = 0; i < k; ++i)
            x += std::isnan(v[size_t(i)]) ? 0 : v[size_t(i)];
        return x;
    }
    // x(j) - x(i) over readings that are all present, in units of tau0.
    static double span(const std::vector<double> &v, qint64 i, qint64 j) { return phase(v, j) - phase(v, i); }

    // Sums the squares of every term the kind allows, skipping terms over a gap, and hands the sum
    // and count to result() with the divisor of the kind. For ADEV with m = 1, each term is y[j+1]
    // - y[j].
    DeviationEstimate of(Deviation kind, qint64 m) const
    {
        const qint64 n = qint64(y.size());
        double sum = 0;
        qint64 terms = 0;
        // The sum of the m readings after j + m minus the sum of the m before it. Divided by m,
        // this is the difference of two adjacent m-averages.
        const auto second = [&](const std::vector<double> &v, qint64 j) { // x(j+2m) - 2x(j+m) + x(j)
            return span(v, j + m, j + 2 * m) - span(v, j, j + m);
        };
        switch (kind) {
        case Deviation::Adev:
        case Deviation::Oadev: {
            // The non-overlapping kind steps by m, the overlapping kind by 1; both need 2m
            // readings from j.
            const qint64 step = kind == Deviation::Adev ? m : 1;
            for (qint64 j = 0; j + 2 * m <= n; j += step) {
                if (present(y, j, j + 2 * m))
                    sum += std::pow(second(y, j) / double(m), 2), ++terms;
            }
            return result(sum, terms, 2);
        }
        case Deviation::Mdev:
        case Deviation::Tdev: {
            // A modified term adds m second differences starting at j .. j+m-1. They reach reading
            // j+3m-2, so readings j to j+3m-2 must all be present. The divisor is 2m^2 per term.
            for (qint64 j = 0; j + 3 * m - 1 <= n; ++j) {
                if (!present(y, j, j + 3 * m - 1))
                    continue;
                double inner = 0;
                for (qint64 i = j; i < j + m; ++i)
                    inner += second(y, i);
                sum += std::pow(inner / double(m), 2), ++terms;
            }
            DeviationEstimate e = result(sum, terms, 2.0 * double(m) * double(m));
            // TDEV is MDEV times tau / sqrt 3, with tau = m * tau0.
            if (kind == Deviation::Tdev)
                e.value *= double(m) * tau0 / std::sqrt(3.0);
            return e;
        }
        case Deviation::Hdev:
        case Deviation::Ohdev: {
            const qint64 step = kind == Deviation::Hdev ? m : 1;
            for (qint64 j = 0; j + 3 * m <= n; j += step) {
                if (!present(y, j, j + 3 * m))
                    continue;
                // The third difference spans 3m readings; each squared term is divided by 6.
                const double third = second(y, j + m) - second(y, j);
                sum += std::pow(third / double(m), 2), ++terms;
            }
            return result(sum, terms, 6);
        }
        case Deviation::Totdev: {
            // Phase reflected at both ends: the frequency mirrored, n readings each side.
            std::vector<double> ext(y.rbegin(), y.rend());
            ext.insert(ext.end(), y.begin(), y.end());
            ext.insert(ext.end(), y.rbegin(), y.rend());
            for (qint64 b = 1; b < n; ++b) {
                const qint64 j = n + b - m;
                if (present(ext, j, j + 2 * m))
                    sum += std::pow(second(ext, j) / double(m), 2), ++terms;
            }
            return result(sum, terms, 2);
        }
        }
        return {};
    }
    static DeviationEstimate result(double sum, qint64 terms, double divisor)
    {
        DeviationEstimate e;
        e.terms = terms;
        // Without terms the value is left at its default.
        if (terms)
            e.value = std::sqrt(sum / (divisor * double(terms)));
        return e;
    }
};

// Turns a braced list into the vector type of the data column.
std::vector<double> series(std::initializer_list<double> values) { return values; }

// The readings less 1e7: the direct sums above would lose the digits of readings near 10 MHz,
// and no deviation changes with a constant.
std::vector<double> lessOffset(std::vector<double> y, double offset)
{
    for (double &v : y)
        v -= offset;
    return y;
}

} // namespace

// Lets QTest data columns hold a Deviation and a vector of readings.
Q_DECLARE_METATYPE(Deviation)
Q_DECLARE_METATYPE(std::vector<double>)

class TstStability : public QObject
{
    Q_OBJECT
private slots:
    // Published check values (NIST SP 1065 Tables 30 and 31), to the 7 digits printed
    // (1e-6 relative).
    void published_data()
    {
        QTest::addColumn<bool>("thousand");
        QTest::addColumn<Deviation>("kind");
        QTest::addColumn<qint64>("m");
        QTest::addColumn<double>("expected");
        const auto nbs = [](const char *name, Deviation k, qint64 m, double v) {
            QTest::newRow(name) << false << k << m << v;
        };
        nbs("9: ADEV 1", Deviation::Adev, 1, 91.22945);
        nbs("9: ADEV 2", Deviation::Adev, 2, 115.8082);
        nbs("9: OADEV 2", Deviation::Oadev, 2, 85.95287);
        // At m = 1 the modified average is a single reading, so MDEV 1 equals ADEV 1, as TOTDEV 1
        // does.
        nbs("9: MDEV 1", Deviation::Mdev, 1, 91.22945);
        nbs("9: MDEV 2", Deviation::Mdev, 2, 74.78849);
        nbs("9: TDEV 1", Deviation::Tdev, 1, 52.67135);
        nbs("9: TDEV 2", Deviation::Tdev, 2, 86.35831);
        nbs("9: HDEV 1", Deviation::Hdev, 1, 70.80607);
        nbs("9: HDEV 2", Deviation::Hdev, 2, 116.7980);
        // At m = 1 both Hadamard kinds step by 1, so OHDEV 1 equals HDEV 1.
        nbs("9: OHDEV 1", Deviation::Ohdev, 1, 70.80607);
        nbs("9: OHDEV 2", Deviation::Ohdev, 2, 85.61487);
        nbs("9: TOTDEV 1", Deviation::Totdev, 1, 91.22945);
        nbs("9: TOTDEV 2", Deviation::Totdev, 2, 93.90379);
        const auto k = [](const char *name, Deviation kind, qint64 m, double v) {
            QTest::newRow(name) << true << kind << m << v;
        };
        k("1000: ADEV 1", Deviation::Adev, 1, 2.922319e-01);
        k("1000: ADEV 10", Deviation::Adev, 10, 9.965736e-02);
        k("1000: ADEV 100", Deviation::Adev, 100, 3.897804e-02);
        k("1000: OADEV 10", Deviation::Oadev, 10, 9.159953e-02);
        k("1000: OADEV 100", Deviation::Oadev, 100, 3.241343e-02);
        k("1000: MDEV 10", Deviation::Mdev, 10, 6.172376e-02);
        k("1000: MDEV 100", Deviation::Mdev, 100, 2.170921e-02);
        k("1000: TDEV 1", Deviation::Tdev, 1, 1.687202e-01);
        k("1000: TDEV 10", Deviation::Tdev, 10, 3.563623e-01);
        k("1000: TDEV 100", Deviation::Tdev, 100, 1.253382e+00);
        k("1000: OHDEV 1", Deviation::Ohdev, 1, 2.943883e-01);
        k("1000: OHDEV 10", Deviation::Ohdev, 10, 9.581083e-02);
        k("1000: OHDEV 100", Deviation::Ohdev, 100, 3.237638e-02);
        k("1000: TOTDEV 10", Deviation::Totdev, 10, 9.134743e-02);
        k("1000: TOTDEV 100", Deviation::Totdev, 100, 3.406530e-02);
    }
    void published()
    {
        QFETCH(bool, thousand);
        QFETCH(Deviation, kind);
        QFETCH(qint64, m);
        QFETCH(double, expected);
        const std::vector<double> y = thousand ? thousandPoints() : kNbs;
        const std::vector<qint64> ms{m};
        // One factor asked for gives exactly one row, at tau = m * 1.
        const auto rows = stabilityRows(y, 1.0, ms);
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].tau, double(m));
        const double got = rows[0][kind].value;
        QVERIFY2(near(got, expected, 1e-6), qPrintable(QString::number(got, 'g', 12)));
    }

    // Gaps: each kind equals its definition evaluated term by term, with the terms that span a
    // missing reading left out, and counts the same terms.
    void gapsAgainstDefinition_data()
    {
        QTest::addColumn<std::vector<double>>("y");
        QTest::addColumn<double>("offset");
        std::mt19937_64 rng(19);
        std::normal_distribution<double> gauss(0, 1);
        std::vector<double> noise;
        for (int i = 0; i < 120; ++i)
            noise.push_back(1e7 + gauss(rng));
        QTest::newRow("no gap") << noise << 1e7;
        std::vector<double> drops = noise;
        // Single drops, two of them next to each other.
        for (const int i : {7, 40, 41, 90})
            drops[size_t(i)] = kNaN;
        QTest::newRow("single drops") << drops << 1e7;
        std::vector<double> longGap = noise;
        // Readings 30 to 79 are missing: 50 in a row.
        std::fill(longGap.begin() + 30, longGap.begin() + 80, kNaN);
        QTest::newRow("long gap") << longGap << 1e7;
        std::vector<double> edges = noise;
        edges.front() = edges.back() = kNaN;
        QTest::newRow("missing at both ends") << edges << 1e7;
        // Values this small need no offset; the NaN follows the third reading.
        QTest::newRow("NBS with a gap") << series({892, 809, 823, kNaN, 798, 671, 644, 883, 903, 677}) << 0.0;
    }
    void gapsAgainstDefinition()
    {
        QFETCH(std::vector<double>, y);
        QFETCH(double, offset);
        // tau0 0.5 matches what stabilityRows is given, so the TDEV scaling agrees.
        const Direct direct{lessOffset(y, offset), 0.5};
        std::vector<qint64> ms;
        // m runs 1 to 8, then in steps of 7 while 2m fits: for 120 readings, 15, 22 .. 57; for the
        // ten NBS readings, 1 to 5.
        for (qint64 m = 1; 2 * m <= qint64(y.size()); m += m < 8 ? 1 : 7)
            ms.push_back(m);
        const auto rows = stabilityRows(y, 0.5, ms);
        QCOMPARE(rows.size(), ms.size());
        for (const StabilityRow &row : rows) {
            QCOMPARE(row.tau, 0.5 * double(row.m));
            for (const Deviation kind : kDeviations) {
                const DeviationEstimate want = direct.of(kind, row.m);
                const DeviationEstimate &got = row[kind];
                const QString where = QStringLiteral("%1 m=%2: %3 vs %4").arg(deviationKey(kind)).arg(row.m).arg(got.value, 0, 'g', 12).arg(want.value, 0, 'g', 12);
                // The term counts must agree exactly before the values are compared.
                QVERIFY2(got.terms == want.terms, qPrintable(where + QStringLiteral(" terms %1 vs %2").arg(got.terms).arg(want.terms)));
                if (want.terms == 0)
                    QVERIFY2(std::isnan(got.value), qPrintable(where));
                else
                    QVERIFY2(near(got.value, want.value, 1e-9), qPrintable(where));
            }
        }
    }

    // Single missing readings leave long taus without terms, but the table goes on to half
    // the readings, saying so row by row, instead of stopping at the first empty one.
    void dropsKeepTheTable()
    {
        std::vector<double> times, values;
        for (int i = 0; i < 6000; ++i) {
            // 6000 seconds with one reading dropped every 150 gives 40 drops. Each reading is one
            // of 13 levels, 1 mHz apart.
            if (i % 150 == 75)
                continue; // 40 single drops
            times.push_back(i);
            values.push_back(1e7 + (i * 7919 % 13) * 1e-3);
        }
        const StabilityTable t = stabilityTable(times, values);
        QCOMPARE(t.grid.gaps, qint64(40));
        // By octaves, the last factor is 2048, since 2 * 4096 exceeds the 6000 readings.
        QCOMPARE(t.rows.back().m, qint64(2048));
        const StabilityRow &last = t.rows.back();
        // An OADEV term at m = 2048 needs 4096 readings in a row, but the drops lie 150 apart.
        QCOMPARE(last[Deviation::Oadev].terms, qint64(0));
        QVERIFY(std::isnan(last[Deviation::Oadev].value));
        // Row 6 is m = 64: a term spans 128 readings, which fits in the 149 between drops.
        QVERIFY(t.rows[6][Deviation::Oadev].terms > 0); // m = 64 fits between drops
    }

    // The fitted line is taken off: noise with a drift gives what the noise alone gives, also
    // across a long gap, and a plain drift leaves nothing.
    void removeDrift()
    {
        std::mt19937_64 rng(8);
        std::normal_distribution<double> gauss(0, 1e-3);
        std::vector<double> times, noise, drifting;
        for (int i = 0; i < 4000; ++i) {
            // Readings at 0 .. 999 and 3000 .. 3999, with 2000 s missing between them. The drift
            // is 2e-5 Hz per second.
            if (i >= 1000 && i < 3000)
                continue;
            times.push_back(i);
            noise.push_back(1e7 + gauss(rng));
            drifting.push_back(noise.back() + 2e-5 * i);
        }
        StabilityOptions options;
        options.removeDrift = true;
        // The plain noise is also fitted and has its line taken off, so both tables lose the same
        // kind of fit.
        const StabilityTable plain = stabilityTable(times, noise, options);
        const StabilityTable removed = stabilityTable(times, drifting, options);
        const StabilityTable kept = stabilityTable(times, drifting);
        QCOMPARE(removed.rows.size(), plain.rows.size());
        for (size_t r = 0; r < plain.rows.size(); ++r) {
            for (const Deviation kind : kDeviations) {
                const double want = plain.rows[r][kind].value, got = removed.rows[r][kind].value;
                QVERIFY2(std::isnan(want) ? std::isnan(got) : near(got, want, 1e-6), qPrintable(QStringLiteral("%1 m=%2").arg(deviationKey(kind)).arg(plain.rows[r].m)));
            }
        }
        // Row 8 is m = 256.
        QCOMPARE(plain.rows[8].m, qint64(256)); // where the drift, kept, stands far above the noise
        QVERIFY(kept.rows[8][Deviation::Oadev].value > 10 * removed.rows[8][Deviation::Oadev].value);
        std::vector<double> line;
        for (const double t : times)
            line.push_back(1e7 + 2e-5 * t);
        for (const StabilityRow &row : stabilityTable(times, line, options).rows)
            QVERIFY(!(row[Deviation::Oadev].value > 1e-8));
    }

    // A gap far longer than the readings around it is kept short on the grid; the blocks of
    // the non-overlapping kinds after it still start where they would on the whole grid, so
    // every kind equals its definition there.
    void shortenedGapKeepsBlocks()
    {
        std::mt19937_64 rng(6);
        std::normal_distribution<double> gauss(0, 1);
        // Readings at 0 .. 39 and 1000 .. 1039. whole places them at their own seconds, with NaN
        // for the 960 missing.
        std::vector<double> times, values, whole(1040, kNaN);
        for (int i = 0; i < 1040; ++i) {
            if (i >= 40 && i < 1000)
                continue;
            times.push_back(i);
            values.push_back(gauss(rng));
            whole[size_t(i)] = values.back();
        }
        StabilityOptions options;
        for (qint64 m = 1; m <= 13; ++m)
            options.taus.list.push_back(m);
        options.taus.kind = TauChoice::Kind::List;
        const StabilityTable t = stabilityTable(times, values, options);
        // The long gap is recorded as exactly one skip on the grid.
        QVERIFY(t.grid.skips.size() == 1);
        const Direct direct{whole, 1.0};
        for (const StabilityRow &row : t.rows) {
            for (const Deviation kind : kDeviations) {
                const DeviationEstimate want = direct.of(kind, row.m);
                const DeviationEstimate &got = row[kind];
                const QString where = QStringLiteral("%1 m=%2: %3 vs %4, terms %5 vs %6").arg(deviationKey(kind)).arg(row.m).arg(got.value, 0, 'g', 12).arg(want.value, 0, 'g', 12).arg(got.terms).arg(want.terms);
                QVERIFY2(got.terms == want.terms, qPrintable(where));
                QVERIFY2(want.terms == 0 ? std::isnan(got.value) : near(got.value, want.value, 1e-9), qPrintable(where));
            }
        }
    }

    // Hadamard differences remove a linear drift; Allan ones keep D tau / sqrt 2 of it, near
    // 1e7 as well as near 0 (where the readings themselves round to 2e-9).
    void drift_data()
    {
        QTest::addColumn<double>("offset");
        QTest::newRow("no offset") << 0.0;
        QTest::newRow("10 MHz") << 1e7;
    }
    void drift()
    {
        QFETCH(double, offset);
        std::vector<double> y;
        // The readings rise 1e-4 per step, so adjacent m-averages differ by 1e-4 m and ADEV =
        // sqrt(0.5 * (1e-4 m)^2) = 1e-4 m / sqrt 2. At m = 1000, HDEV uses all 3000 readings.
        for (int i = 0; i < 3000; ++i)
            y.push_back(offset + 1e-4 * i);
        const std::vector<qint64> ms{1, 10, 100, 1000};
        for (const StabilityRow &row : stabilityRows(y, 1.0, ms)) {
            const double allan = row[Deviation::Oadev].value;
            QVERIFY2(near(allan, 1e-4 * double(row.m) / std::sqrt(2.0), 1e-6), qPrintable(QString::number(allan)));
            QVERIFY(near(row[Deviation::Adev].value, allan, 1e-6));
            for (const Deviation k : {Deviation::Hdev, Deviation::Ohdev})
                QVERIFY2(row[k].value < 1e-4 * allan, qPrintable(QString::number(row[k].value)));
        }
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<qint64>>("list");
        QTest::newRow("octave") << "octave" << true << int(TauChoice::Kind::Octave) << QList<qint64>{};
        // Case and blanks around the word are ignored.
        QTest::newRow("decade") << " Decade " << true << int(TauChoice::Kind::Decade) << QList<qint64>{};
        QTest::newRow("all") << "all" << true << int(TauChoice::Kind::All) << QList<qint64>{};
        QTest::newRow("list") << "1,10,100" << true << int(TauChoice::Kind::List) << QList<qint64>{1, 10, 100};
        // The list comes back sorted, with each factor once.
        QTest::newRow("list sorted, once each") << "100, 1,10,1" << true << int(TauChoice::Kind::List) << QList<qint64>{1, 10, 100};
        QTest::newRow("one") << "7" << true << int(TauChoice::Kind::List) << QList<qint64>{7};
        QTest::newRow("zero") << "0,1" << false << 0 << QList<qint64>{};
        QTest::newRow("negative") << "-2" << false << 0 << QList<qint64>{};
        QTest::newRow("fraction") << "1.5" << false << 0 << QList<qint64>{};
        QTest::newRow("empty item") << "1,,2" << false << 0 << QList<qint64>{};
        QTest::newRow("empty") << "" << false << 0 << QList<qint64>{};
        QTest::newRow("word") << "octaves" << false << 0 << QList<qint64>{};
        QTest::newRow("overflowing") << "99999999999999999999" << false << 0 << QList<qint64>{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(QList<qint64>, list);
        const auto c = parseTauChoice(text);
        QCOMPARE(c.ok(), ok);
        if (!ok) {
            // Every refusal carries a message containing "not a tau".
            QVERIFY(c.error().contains("not a tau"));
            return;
        }
        QCOMPARE(int(c->kind), kind);
        QCOMPARE(QList<qint64>(c->list.begin(), c->list.end()), list);
    }

    void plan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<qint64>("cappedAt");
        // Octaves while 2m fits: with 9 readings, 1, 2 and 4, since 2 * 8 exceeds 9.
        QTest::newRow("octave") << int(TauChoice::Kind::Octave) << qint64(9) << kDefaultCostLimit << QList<qint64>{1, 2, 4} << qint64(0);
        // Steps of 1, 2 and 5 per decade up to half the readings: with 200, up to 100.
        QTest::newRow("decade, 10 and 100 reachable") << int(TauChoice::Kind::Decade) << qint64(200) << kDefaultCostLimit << QList<qint64>{1, 2, 5, 10, 20, 50, 100} << qint64(0);
        // With 199 readings, 100 is left out, as 2 * 100 exceeds 199.
        QTest::newRow("decade stops at half") << int(TauChoice::Kind::Decade) << qint64(199) << kDefaultCostLimit << QList<qint64>{1, 2, 5, 10, 20, 50} << qint64(0);
        QTest::newRow("all") << int(TauChoice::Kind::All) << qint64(9) << kDefaultCostLimit << QList<qint64>{1, 2, 3, 4} << qint64(0);
        // Work for three factors of 100 readings: the rest in octaves.
        QTest::newRow("all, capped") << int(TauChoice::Kind::All) << qint64(100) << qint64(300) << QList<qint64>{1, 2, 3, 6, 12, 24, 48} << qint64(3);
        // A single reading supports no factor at all.
        QTest::newRow("one reading") << int(TauChoice::Kind::Decade) << qint64(1) << kDefaultCostLimit << QList<qint64>{} << qint64(0);
    }
    void plan()
    {
        QFETCH(int, kind);
        QFETCH(qint64, n);
        QFETCH(qint64, cost);
        QFETCH(QList<qint64>, expected);
        QFETCH(qint64, cappedAt);
        TauChoice c;
        c.kind = TauChoice::Kind(kind);
        const TauPlan p = planTaus(c, n, cost);
        QCOMPARE(QList<qint64>(p.m.begin(), p.m.end()), expected);
        QCOMPARE(p.cappedAt, cappedAt);
    }

    // A listed factor the readings cannot support keeps its row, with no terms.
    void listBeyondTheData()
    {
        const std::vector<qint64> ms{1, 100};
        // Nine readings cannot support m = 100, yet that row stays, with no terms and NaN for
        // every kind.
        const auto rows = stabilityRows(kNbs, 1.0, ms);
        QCOMPARE(rows.size(), size_t(2));
        for (const Deviation kind : kDeviations) {
            QCOMPARE(rows[1][kind].terms, qint64(0));
            QVERIFY(std::isnan(rows[1][kind].value));
        }
        // With no readings at all, TOTDEV has no term either.
        QVERIFY(stabilityRows(std::vector<double>{}, 1.0, ms)[0][Deviation::Totdev].terms == 0);
    }

    // Long taus from block averages: marked, with the factor asked for, and on white FM each
    // kind within the 68 % interval of the exact figure; the non-overlapping kinds, whose
    // blocks start at multiples of m anyway, equal to rounding.
    void blockAverages_data()
    {
        QTest::addColumn<Deviation>("kind");
        QTest::addColumn<double>("tolerance"); // relative; 0: within the exact interval
        for (const Deviation kind : kDeviations) {
            // ADEV and HDEV blocks start at multiples of m in both methods, so they must agree to
            // 1e-9. The overlapping kinds only need to lie within the exact figure's [low, high].
            const bool aligned = kind == Deviation::Adev || kind == Deviation::Hdev;
            QTest::newRow(deviationKey(kind)) << kind << (aligned ? 1e-9 : 0.0);
        }
    }
    void blockAverages()
    {
        QFETCH(Deviation, kind);
        QFETCH(double, tolerance);
        std::mt19937_64 rng(32);
        std::normal_distribution<double> white(0, 1e-3);
        std::vector<double> times, values;
        // 2^15 readings of white frequency noise, 1 s apart.
        for (int i = 0; i < 32768; ++i) {
            times.push_back(i);
            values.push_back(1e7 + white(rng));
        }
        StabilityOptions exact;
        // A limit far above every factor keeps the first table exact throughout; the second
        // averages blocks above m = 512.
        exact.exactUpTo = 1 << 20;
        StabilityOptions blocks;
        blocks.exactUpTo = 512;
        const StabilityTable e = stabilityTable(times, values, exact);
        const StabilityTable b = stabilityTable(times, values, blocks);
        QCOMPARE(b.rows.size(), e.rows.size());
        int marked = 0;
        for (size_t r = 0; r < e.rows.size(); ++r) {
            const StabilityRow &x = e.rows[r], &y = b.rows[r];
            QCOMPARE(y.m, x.m);
            QCOMPARE(y.tau, x.tau);
            QVERIFY(!x.fromBlockAverages);
            QCOMPARE(y.fromBlockAverages, x.m > 512);
            if (!y.fromBlockAverages) {
                // Up to m = 512 both tables are computed the same way, so their values must be
                // equal exactly.
                QCOMPARE(y[kind].value, x[kind].value);
                continue;
            }
            ++marked;
            if (std::isnan(x[kind].value)) { // too few readings for the kind: none either way
                QVERIFY(std::isnan(y[kind].value));
                continue;
            }
            const QString where = QStringLiteral("m = %1: %2 from blocks, %3 exact [%4, %5]")
                                      .arg(x.m).arg(y[kind].value).arg(x[kind].value).arg(x[kind].low).arg(x[kind].high);
            if (tolerance > 0)
                QVERIFY2(near(y[kind].value, x[kind].value, tolerance), qPrintable(where));
            else
                QVERIFY2(y[kind].value >= x[kind].low && y[kind].value <= x[kind].high, qPrintable(where));
        }
        // Five factors lie above 512: 1024, 2048, 4096, 8192 and 16384. The last needs all 32768
        // readings.
        QCOMPARE(marked, 5); // m = 1024 .. 16384
    }
};

QTEST_APPLESS_MAIN(TstStability)
#include "tst_stability.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/confidence.h"
#include "stats/stability.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

Q_DECLARE_METATYPE(Deviation)

class TstConfidence : public QObject
{
    Q_OBJECT
private slots:
    // Degrees of freedom worked out by hand from the correlations of the terms: at m = 1 the
    // Allan terms y(i+1) - y(i) of white frequency noise correlate -1/2 at lag 1, which gives
    // 2M^2 / (3M - 1) for M terms; of white phase noise they are second differences, as the
    // Hadamard terms of white frequency noise (lags -2/3, 1/6): 18M^2 / (35M - 18). A random
    // walk of frequency, each reading its average over the interval: lag 1/4, so
    // M / (1 + (1 - 1/M) / 8). The total deviation: b n/m - c.
    void byHand_data()
    {
        QTest::addColumn<Deviation>("kind");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<qint64>("m");
        QTest::addColumn<qint64>("terms");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<double>("edf");
        const auto row = [](const char *name, Deviation k, int alpha, qint64 m, qint64 terms, qint64 n, double edf) {
            QTest::newRow(name) << k << alpha << m << terms << n << edf;
        };
        row("ADEV, WFM", Deviation::Adev, 0, 1, 8, 9, 2.0 * 64 / 23);
        row("OADEV, WFM, many terms", Deviation::Oadev, 0, 1, 1000, 1001, 2.0 * 1e6 / 2999);
        row("MDEV, WFM", Deviation::Mdev, 0, 1, 8, 9, 2.0 * 64 / 23);
        row("TDEV, WFM", Deviation::Tdev, 0, 1, 8, 9, 2.0 * 64 / 23);
        row("ADEV, RWFM", Deviation::Adev, -2, 1, 8, 9, 8 / (1 + 7.0 / 64));
        row("ADEV, WPM", Deviation::Adev, 2, 1, 8, 9, 18.0 * 64 / (35 * 8 - 18));
        row("HDEV, WFM", Deviation::Hdev, 0, 1, 7, 9, 18.0 * 49 / (35 * 7 - 18));
        row("OHDEV, WFM", Deviation::Ohdev, 0, 1, 7, 9, 18.0 * 49 / (35 * 7 - 18));
        row("TOTDEV, WFM", Deviation::Totdev, 0, 1, 8, 9, 13.5);
        row("TOTDEV, RWFM", Deviation::Totdev, -2, 10, 990, 1000, 0.93 * 100 - 0.36);
    }
    void byHand()
    {
        QFETCH(Deviation, kind);
        QFETCH(int, alpha);
        QFETCH(qint64, m);
        QFETCH(qint64, terms);
        QFETCH(qint64, n);
        QFETCH(double, edf);
        const double got = equivalentDof(kind, alpha, m, terms, n);
        QVERIFY2(std::abs(got - edf) <= 1e-9 * edf, qPrintable(QString::number(got, 'g', 12)));
    }

    // Beyond m = 1, Greenhall's algorithm against the simple closed forms for the overlapping
    // Allan deviation (Howe, Allan and Barnes), which approximate it within a few per cent.
    void againstSimpleForms_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<qint64>("m");
        constexpr qint64 n = 1024; // readings: N = 1025 phase points
        const auto simple = [](int alpha, double m) {
            const double N = double(n + 1);
            switch (alpha) {
            case 2: return (N + 1) * (N - 2 * m) / (2 * (N - m));
            case 0: return (3 * (N - 1) / (2 * m) - 2 * (N - 2) / N) * 4 * m * m / (4 * m * m + 5);
            case -2: return (N - 2) / m * ((N - 1) * (N - 1) - 3 * m * (N - 1) + 4 * m * m) / ((N - 3) * (N - 3));
            }
            return 0.0;
        };
        QTest::addColumn<double>("expected");
        for (const int alpha : {2, 0, -2}) {
            for (const qint64 m : {4, 16, 64}) {
                QTest::addRow("alpha %d, m %lld", alpha, m) << alpha << m << simple(alpha, double(m));
            }
        }
    }
    void againstSimpleForms()
    {
        QFETCH(int, alpha);
        QFETCH(qint64, m);
        QFETCH(double, expected);
        const double got = equivalentDof(Deviation::Oadev, alpha, m, 1024 - 2 * m + 1, 1024);
        QVERIFY2(std::abs(got - expected) <= 0.1 * expected, qPrintable(QStringLiteral("%1 vs %2").arg(got).arg(expected)));
    }

    // Chi-squared quantiles from the printed tables: chi2(0.975; 10) = 20.4832,
    // chi2(0.025; 10) = 3.24697, chi2(0.975; 1) = 5.02389, chi2(0.025; 1) = 0.000982069;
    // chi2(0.95; 4) = 9.48773 and chi2(0.05; 4) = 0.710723 at 90 %.
    void intervals_data()
    {
        QTest::addColumn<double>("edf");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("10, 95 %") << 10.0 << 0.95 << std::sqrt(10 / 20.4832) << std::sqrt(10 / 3.24697);
        QTest::newRow("1, 95 %") << 1.0 << 0.95 << std::sqrt(1 / 5.02389) << std::sqrt(1 / 0.000982069);
        QTest::newRow("4, 90 %") << 4.0 << 0.90 << std::sqrt(4 / 9.48773) << std::sqrt(4 / 0.710723);
    }
    void intervals()
    {
        QFETCH(double, edf);
        QFETCH(double, confidence);
        QFETCH(double, low);
        QFETCH(double, high);
        const Interval i = chiSquaredInterval(2.0, edf, confidence);
        QVERIFY2(std::abs(i.low - 2 * low) < 2e-4 * low, qPrintable(QString::number(i.low / 2, 'g', 8)));
        QVERIFY2(std::abs(i.high - 2 * high) < 2e-4 * high, qPrintable(QString::number(i.high / 2, 'g', 8)));
    }

    void undefined()
    {
        QVERIFY(std::isnan(equivalentDof(Deviation::Adev, 0, 4, 0, 9)));   // no term
        QVERIFY(std::isnan(equivalentDof(Deviation::Adev, 3, 1, 8, 9)));   // no such noise
        QVERIFY(std::isnan(chiSquaredInterval(1, std::nan(""), 0.95).low));
        QVERIFY(std::isnan(chiSquaredInterval(1, 0, 0.95).high));
        QVERIFY(std::isnan(chiSquaredInterval(std::nan(""), 5, 0.95).high));
    }

    // The table: white frequency noise of known level; the 95 % intervals hold it at most
    // averaging times, a wider confidence gives wider intervals.
    void tableIntervals()
    {
        std::mt19937_64 rng(5);
        std::normal_distribution<double> gauss(0, 1);
        std::vector<double> times, y;
        for (int i = 0; i < 8192; ++i) {
            times.push_back(i);
            y.push_back(1e7 + 1e-3 * gauss(rng));
        }
        StabilityOptions wide;
        wide.confidence = 0.95;
        const StabilityTable t = stabilityTable(times, y, wide);
        const StabilityTable narrow = stabilityTable(times, y);
        int held = 0, asked = 0;
        for (size_t r = 0; r < t.rows.size(); ++r) {
            const StabilityRow &row = t.rows[r];
            const DeviationEstimate &e = row[Deviation::Oadev];
            QVERIFY(e.low < e.value && e.value < e.high);
            QVERIFY(narrow.rows[r][Deviation::Oadev].low > e.low);
            if (row.m * 64 > 8192) // rests on fewer than 64 averages
                continue;
            ++asked;
            const double truth = 1e-3 / std::sqrt(double(row.m));
            held += e.low <= truth && truth <= e.high;
        }
        QVERIFY2(held >= 0.8 * asked, qPrintable(QStringLiteral("%1 of %2").arg(held).arg(asked)));
    }
};

QTEST_APPLESS_MAIN(TstConfidence)
#include "tst_confidence.moc"

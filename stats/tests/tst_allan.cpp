// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/allan.h"
#include "stats/runningstats.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The NBS frequency data set as published with its check values (tau0 = 1).
const std::vector<double> kNbs{892, 809, 823, 798, 671, 644, 883, 903, 677};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum Kind { Adev, Oadev, Mdev };

const AllanPoint *at(const std::vector<AllanPoint> &points, qint64 m)
{
    for (const AllanPoint &p : points) {
        if (p.m == m)
            return &p;
    }
    return nullptr;
}

double value(const AllanPoint &p, int kind) { return kind == Adev ? p.adev : kind == Oadev ? p.oadev : p.mdev; }
qint64 terms(const AllanPoint &p, int kind)
{
    return kind == Adev ? p.adevTerms : kind == Oadev ? p.oadevTerms : p.mdevTerms;
}

bool near(double got, double want, double relative) { return std::abs(got - want) <= relative * std::abs(want); }

// Least-squares slope of log(deviation) against log(tau) over the points from m = 1 to maxM.
double logSlope(const std::vector<AllanPoint> &points, int kind, qint64 maxM)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (const AllanPoint &p : points) {
        if (p.m > maxM)
            break;
        const double x = std::log(p.tau), y = std::log(value(p, kind));
        sx += x, sy += y, sxx += x * x, sxy += x * y, ++n;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

} // namespace

class TstAllan : public QObject
{
    Q_OBJECT
private slots:
    void nbsDataSet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("m");
        QTest::addColumn<double>("expected");
        QTest::addColumn<qint64>("terms");
        QTest::newRow("ADEV(1)") << int(Adev) << qint64(1) << 91.22945 << qint64(8);
        QTest::newRow("ADEV(2)") << int(Adev) << qint64(2) << 115.8082 << qint64(3);
        QTest::newRow("overlapping ADEV(2)") << int(Oadev) << qint64(2) << 85.95287 << qint64(6);
        QTest::newRow("modified ADEV(2)") << int(Mdev) << qint64(2) << 74.78849 << qint64(5);
        // At tau0 the three coincide.
        QTest::newRow("overlapping ADEV(1)") << int(Oadev) << qint64(1) << 91.22945 << qint64(8);
        QTest::newRow("modified ADEV(1)") << int(Mdev) << qint64(1) << 91.22945 << qint64(8);
    }
    void nbsDataSet()
    {
        QFETCH(int, kind);
        QFETCH(qint64, m);
        QFETCH(double, expected);
        QFETCH(qint64, terms);
        const auto points = allanDeviations(kNbs, 1.0);
        const AllanPoint *p = at(points, m);
        QVERIFY(p);
        QCOMPARE(p->tau, double(m));
        QVERIFY2(near(value(*p, kind), expected, 1e-6), qPrintable(QString::number(value(*p, kind), 'g', 12)));
        QCOMPARE(::terms(*p, kind), terms);
    }

    void nbsStandardDeviation()
    {
        RunningStats s;
        for (size_t i = 0; i < kNbs.size(); ++i)
            s.add(double(i), kNbs[i]);
        QVERIFY(near(s.stddev(), 100.9770, 1e-6));
    }

    // Up to half the readings; no modified deviation once 3m exceeds n + 1.
    void tauRange()
    {
        const auto points = allanDeviations(kNbs, 0.1);
        QCOMPARE(points.size(), size_t(3)); // m = 1, 2, 4 of 9 readings
        QCOMPARE(points.back().m, qint64(4));
        QCOMPARE(points.back().tau, 0.4);
        QCOMPARE(points.back().mdevTerms, qint64(0));
        QVERIFY(std::isnan(points.back().mdev));
        QCOMPARE(points.back().oadevTerms, qint64(2));
        QVERIFY(allanDeviations(std::vector<double>{1.0}, 1.0).empty());
    }

    // Closed forms: linear drift D per tau0 gives D tau / sqrt 2 in all three; an alternating
    // reading +-a gives a sqrt 2 at tau0 and nothing at 2 tau0.
    void closedForms_data()
    {
        QTest::addColumn<double>("offset");
        QTest::newRow("no offset") << 0.0;
        QTest::newRow("10 MHz offset") << 1e7;
    }
    void closedForms()
    {
        QFETCH(double, offset);
        const double drift = 1e-4;
        std::vector<double> y;
        for (int i = 0; i < 4096; ++i)
            y.push_back(offset + drift * i);
        for (const AllanPoint &p : allanDeviations(y, 1.0)) {
            const double expected = drift * double(p.m) / std::sqrt(2.0);
            QVERIFY2(near(p.adev, expected, 1e-6), qPrintable(QString("m %1 adev %2").arg(p.m).arg(p.adev)));
            QVERIFY2(near(p.oadev, expected, 1e-6), qPrintable(QString("m %1 oadev %2").arg(p.m).arg(p.oadev)));
            if (p.mdevTerms)
                QVERIFY2(near(p.mdev, expected, 1e-6), qPrintable(QString("m %1 mdev %2").arg(p.m).arg(p.mdev)));
        }
        std::vector<double> alt;
        for (int i = 0; i < 64; ++i)
            alt.push_back(offset + (i % 2 ? -1e-3 : 1e-3));
        const auto points = allanDeviations(alt, 1.0);
        QVERIFY(near(points[0].adev, 1e-3 * std::sqrt(2.0), 1e-6));
        QVERIFY(points[1].adev < 1e-12 && points[1].oadev < 1e-12 && points[1].mdev < 1e-12);
    }

    // Noise of known kind with a seed: white frequency noise falls as tau^-1/2 from sigma;
    // a random walk of frequency gives sigma^2 (2m^2 + 1) / 6m.
    void noiseModels()
    {
        std::mt19937_64 rng(2024);
        std::normal_distribution<double> gauss(0, 1);
        const int n = 1 << 16;
        std::vector<double> white, walk;
        double level = 0;
        for (int i = 0; i < n; ++i) {
            white.push_back(1e7 + 1e-3 * gauss(rng));
            level += 1e-3 * gauss(rng);
            walk.push_back(1e7 + level);
        }
        const auto w = allanDeviations(white, 1.0);
        QVERIFY(near(w[0].oadev, 1e-3, 0.02));
        QVERIFY(near(at(w, 16)->oadev, 1e-3 / 4, 0.05));
        for (int kind : {Adev, Oadev})
            QVERIFY2(std::abs(logSlope(w, kind, 256) + 0.5) < 0.05, qPrintable(QString::number(logSlope(w, kind, 256))));
        // The modified deviation of white frequency noise falls as tau^-1/2 as well.
        QVERIFY(std::abs(logSlope(w, Mdev, 256) + 0.5) < 0.05);

        const auto r = allanDeviations(walk, 1.0);
        for (qint64 m : {1, 2, 4, 8}) {
            const double expected = 1e-3 * std::sqrt((2.0 * m * m + 1) / (6.0 * m));
            QVERIFY2(near(at(r, m)->oadev, expected, 0.1), qPrintable(QString("m %1: %2 vs %3").arg(m).arg(at(r, m)->oadev).arg(expected)));
        }
        QVERIFY(std::abs(logSlope(r, Oadev, 64) - 0.5) < 0.1);
    }

    // A missing reading: no term uses it, none is counted, and the deviation is that of the
    // readings around it. Two copies of the NBS set with a gap between give its values with
    // twice the terms.
    void gapsLeaveTermsOut()
    {
        std::vector<double> y = kNbs;
        y.push_back(kNaN);
        y.insert(y.end(), kNbs.begin(), kNbs.end());
        const auto points = allanDeviations(y, 1.0);
        const AllanPoint *one = at(points, 1), *two = at(points, 2);
        QVERIFY(near(one->adev, 91.22945, 1e-6));
        QCOMPARE(one->adevTerms, qint64(16));
        QVERIFY(near(two->adev, 115.8082, 1e-6));
        QCOMPARE(two->adevTerms, qint64(6));
        QVERIFY(near(two->oadev, 85.95287, 1e-6));
        QCOMPARE(two->oadevTerms, qint64(12));
        QVERIFY(near(two->mdev, 74.78849, 1e-6));
        QCOMPARE(two->mdevTerms, qint64(10));
        // Averaging times with no term at all get no row.
        QVERIFY(allanDeviations(std::vector<double>(8, kNaN), 1.0).empty());
        std::vector<double> cut{1, 2, 3, kNaN, 5, 6, 7, kNaN, 9, 10};
        const auto rows = allanDeviations(cut, 1.0);
        QCOMPARE(rows.size(), size_t(1)); // every window of four readings holds a gap
        QCOMPARE(rows[0].oadevTerms, qint64(5));

    }

    void grid_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<double>("tau0");
        QTest::addColumn<QList<int>>("indices"); // grid index of each reading
        QTest::addColumn<qint64>("gaps");
        QTest::addColumn<qint64>("missing");
        QTest::addColumn<double>("longestGap");
        QTest::newRow("regular") << QList<double>{10, 11, 12, 13} << 1.0 << QList<int>{0, 1, 2, 3} << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("jitter") << QList<double>{0, 0.098, 0.203, 0.301, 0.399} << 0.09975 << QList<int>{0, 1, 2, 3, 4} << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("one missing") << QList<double>{0, 1, 3, 4} << 1.0 << QList<int>{0, 1, 3, 4} << qint64(1) << qint64(1) << 2.0;
        QTest::newRow("two gaps") << QList<double>{0, 1, 2, 5.1, 6, 7, 8, 10} << 0.98 << QList<int>{0, 1, 2, 5, 6, 7, 8, 10} << qint64(2) << qint64(3) << 3.1;
        QTest::newRow("late, then the next at once") << QList<double>{0, 1, 2.9, 3.0, 4, 5} << 1.0 << QList<int>{0, 1, 2, 3, 4, 5} << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("late, the next on time") << QList<double>{0, 1, 2, 3.6, 4, 5} << 1.0 << QList<int>{0, 1, 2, 3, 4, 5} << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("held up, then a bunch") << QList<double>{0, 1, 2, 3, 4, 5, 9, 9, 9, 9, 10} << 1.0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << qint64(0) << qint64(0) << 0.0;
        // A reader held up for longer than the lookahead: the thirty readings due meanwhile
        // all come at once when it goes on, and none of them is missing.
        QList<double> stalled;
        QList<int> stalledIndices;
        for (int i = 0; i <= 60; ++i) {
            stalled << (i > 20 && i < 50 ? 50.0 : double(i));
            stalledIndices << i;
        }
        QTest::newRow("held up for thirty readings, then a bunch") << stalled << 1.0 << stalledIndices << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("missing and late") << QList<double>{0, 1, 2, 3, 4, 5, 8.4, 8.5, 9, 10} << 1.0 << QList<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10} << qint64(1) << qint64(1) << 3.4;
        QTest::newRow("late for two readings") << QList<double>{0, 1, 2, 3, 4, 5, 6.6, 7.6, 8, 9} << 1.0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("missing at the end") << QList<double>{0, 1, 2, 3, 5} << 1.0 << QList<int>{0, 1, 2, 3, 5} << qint64(1) << qint64(1) << 2.0;
        QTest::newRow("same time twice") << QList<double>{0, 1, 1, 2, 3} << 1.0 << QList<int>{0, 1, 2, 3, 4} << qint64(0) << qint64(0) << 0.0;
        // Five readings, a gap of 1000: the run of missing readings is cut to 2 x 5.
        QTest::newRow("very long gap") << QList<double>{0, 1, 2, 1002, 1003} << 1.0 << QList<int>{0, 1, 2, 13, 14} << qint64(1) << qint64(999) << 1000.0;
    }
    void grid()
    {
        QFETCH(QList<double>, times);
        QFETCH(double, tau0);
        QFETCH(QList<int>, indices);
        QFETCH(qint64, gaps);
        QFETCH(qint64, missing);
        QFETCH(double, longestGap);
        std::vector<double> values;
        for (int i = 0; i < times.size(); ++i)
            values.push_back(100 + i);
        const ReadingGrid g = layOnGrid(std::vector<double>(times.begin(), times.end()), values);
        QVERIFY2(std::abs(g.tau0 - tau0) < 1e-12, qPrintable(QString::number(g.tau0, 'g', 17)));
        QCOMPARE(g.gaps, gaps);
        QCOMPARE(g.missing, missing);
        QVERIFY(std::abs(g.longestGap - longestGap) < 1e-9);
        QCOMPARE(qsizetype(g.values.size()), qsizetype(indices.back() + 1));
        qsizetype filled = 0;
        for (int i = 0; i < indices.size(); ++i)
            QCOMPARE(g.values[size_t(indices[i])], values[size_t(i)]);
        for (double v : g.values)
            filled += !std::isnan(v);
        QCOMPARE(filled, times.size());
    }
};

QTEST_APPLESS_MAIN(TstAllan)
#include "tst_allan.moc"

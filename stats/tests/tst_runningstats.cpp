// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/format.h"
#include "stats/runningstats.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The two-pass figures in extended precision: the mean first, then the squared distances.
struct TwoPass
{
    // The mean of the readings, their sample deviation (divided by n - 1), and the least-squares
    // slope of reading over time.
    long double mean = 0;
    long double stddev = 0;
    long double slope = 0;
};

// Sums in long double. The slope is the co-variation of time and reading divided by the variation
// of time: stx / sst.
TwoPass twoPass(const std::vector<double> &t, const std::vector<double> &x)
{
    const size_t n = x.size();
    long double sx = 0, st = 0;
    for (size_t i = 0; i < n; ++i) {
        sx += x[i];
        st += t[i];
    }
    // The means come first, so the second pass sums distances from them. This keeps the digits of
    // a small spread under a large offset.
    const long double mx = sx / n, mt = st / n;
    long double ssx = 0, sst = 0, stx = 0;
    for (size_t i = 0; i < n; ++i) {
        ssx += (x[i] - mx) * (x[i] - mx);
        sst += (t[i] - mt) * (t[i] - mt);
        stx += (t[i] - mt) * (x[i] - mx);
    }
    return {mx, std::sqrt(ssx / (n - 1)), stx / sst};
}

} // namespace

class TstRunningStats : public QObject
{
    Q_OBJECT
private slots:
    // Awkward data: a large offset under a tiny spread must keep its digits.
    void matchesTwoPass_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("spread");
        QTest::addColumn<double>("timeOffset"); // seconds since midnight, or a day later
        QTest::addColumn<double>("driftPerSecond");
        QTest::addColumn<int>("count");
        QTest::newRow("10 MHz +- 1 mHz") << 1e7 << 1e-3 << 0.0 << 0.0 << 10000;
        QTest::newRow("10 MHz +- 1 mHz, drifting, late in the day") << 1e7 << 1e-3 << 86000.0 << 1e-6 << 10000;
        QTest::newRow("1 GHz +- 10 mHz") << 1e9 << 1e-2 << 0.0 << 0.0 << 5000;
        // Readings near 1e-7 with a spread ten orders of magnitude smaller check that small
        // magnitudes keep their digits as well as large ones.
        QTest::newRow("100 ns period +- 1e-17 s") << 1e-7 << 1e-17 << 0.0 << 0.0 << 5000;
        QTest::newRow("negative offset") << -5e6 << 1e-4 << 3600.0 << -2e-7 << 2000;
        // With two readings the sample deviation divides by 1, and the slope rests on one pair of
        // times.
        QTest::newRow("two readings") << 1e7 << 1e-3 << 0.0 << 0.0 << 2;
    }
    void matchesTwoPass()
    {
        QFETCH(double, offset);
        QFETCH(double, spread);
        QFETCH(double, timeOffset);
        QFETCH(double, driftPerSecond);
        QFETCH(int, count);
        // A fixed seed, so every run draws the same readings.
        std::mt19937_64 rng(7);
        std::normal_distribution<double> noise(0, spread);
        std::vector<double> t, x;
        RunningStats s;
        for (int i = 0; i < count; ++i) {
            // The times lie 0.1 s apart from timeOffset, so 86000 puts large times under a small
            // slope.
            t.push_back(timeOffset + 0.1 * i);
            x.push_back(offset + driftPerSecond * 0.1 * i + noise(rng));
            s.add(t.back(), x.back());
        }
        const TwoPass ref = twoPass(t, x);
        QCOMPARE(s.count(), qint64(count));
        QVERIFY2(std::abs(s.stddev() - double(ref.stddev)) <= 1e-9 * double(ref.stddev),
                 qPrintable(QString("stddev %1, two-pass %2").arg(s.stddev(), 0, 'g', 17).arg(double(ref.stddev), 0, 'g', 17)));
        // The mean may be off by 1e-15 of the offset, the rounding of a single value near it, plus
        // 1e-9 of the spread.
        QVERIFY(std::abs(s.mean() - double(ref.mean)) <= 1e-15 * std::abs(offset) + 1e-9 * spread);
        QVERIFY(s.slopePerSecond().has_value());
        QVERIFY2(std::abs(*s.slopePerSecond() - double(ref.slope)) <= 1e-9 * spread,
                 qPrintable(QString("slope %1, two-pass %2").arg(*s.slopePerSecond(), 0, 'g', 17).arg(double(ref.slope), 0, 'g', 17)));
        QCOMPARE(s.min(), *std::min_element(x.begin(), x.end()));
        QCOMPARE(s.max(), *std::max_element(x.begin(), x.end()));
    }

    void edgeCounts()
    {
        RunningStats s;
        // With no readings there is nothing to summarize.
        QVERIFY(!summarize(s));
        s.add(5, 1e7);
        QCOMPARE(s.stddev(), 0.0);
        // With one time, or with times that are all equal, the spread of time is zero and no slope
        // exists.
        QVERIFY(!s.slopePerSecond()); // one time: no slope
        s.add(5, 1e7);
        QVERIFY(!s.slopePerSecond()); // the times do not spread
        for (int i = 0; i < 100; ++i)
            s.add(6 + i, 1e7); // a constant reading has no spread at all
        QCOMPARE(s.stddev(), 0.0);
        // Constant readings at times that do spread give a slope of exactly 0.
        QCOMPARE(*s.slopePerSecond(), 0.0);
    }

    // The spread of one reading is undefined, not zero, and prints as such.
    void oneReadingHasNoSpread()
    {
        RunningStats s;
        s.add(0, 1e7);
        // The nominal given is 1e7, so a fraction is asked for even though the deviation itself is
        // NaN.
        const Summary one = *summarize(s, 1e7);
        QVERIFY(std::isnan(one.stddev));
        QVERIFY(std::isnan(one.fractionalStddev));
        QCOMPARE(formatSpread(one.stddev), QString("\u2014"));
        QCOMPARE(formatFraction(one.fractionalStddev, FractionUnit::Ppm), QString("\u2014"));
        s.add(1, 1e7);
        // Two equal readings give a spread of 0, not NaN: the undefined case is only n = 1.
        QCOMPARE(summarize(s)->stddev, 0.0); // two equal readings: no spread at all
    }

    void fractionsOfTheReference()
    {
        RunningStats s;
        // 10 MHz + 1 Hz, spread +-1 Hz, over ten minutes: rising 12 Hz an hour.
        s.add(0, 1e7);
        s.add(300, 1e7 + 2);
        s.add(600, 1e7 + 2);
        const Summary free = *summarize(s);
        QVERIFY(!free.nominal);
        QVERIFY(!free.meanOffset);
        QCOMPARE(free.reference, s.mean());
        QVERIFY(std::abs(*free.driftPerHour - 12) < 1e-9);

        const Summary nom = *summarize(s, 1e7);
        QVERIFY(nom.nominal);
        QCOMPARE(nom.reference, 1e7);
        // The mean is 1e7 + 4/3 Hz, so its offset from the nominal is (4/3) / 1e7.
        QVERIFY(std::abs(*nom.meanOffset - (4.0 / 3) / 1e7) < 1e-15);
        // The lowest reading equals the nominal. The highest is 2 Hz above it, which is 2e-7.
        QCOMPARE(nom.fractionalMin, 0.0);
        QCOMPARE(nom.fractionalMax, 2e-7);
        QCOMPARE(nom.fractionalPeakToPeak, 2e-7);
        // 12 Hz an hour divided by 1e7 is 1.2e-6.
        QVERIFY(std::abs(*nom.fractionalDriftPerHour - 1.2e-6) < 1e-15);
        QVERIFY(!summarize(s, 0.0)->nominal); // no nominal of zero
    }

    // The drift per hour and per day is fitted from ten minutes of readings or more, never
    // extrapolated from a shorter span.
    void driftNeedsTenMinutes_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<bool>("drift");
        QTest::newRow("two seconds") << 2.0 << false;
        QTest::newRow("just under ten minutes") << 599.9 << false;
        QTest::newRow("ten minutes") << 600.0 << true;
        QTest::newRow("a day") << 86400.0 << true;
    }
    void driftNeedsTenMinutes()
    {
        QFETCH(double, span);
        QFETCH(bool, drift);
        RunningStats s;
        for (int i = 0; i <= 10; ++i)
            s.add(span * i / 10, 1e7 + 0.01 * span * i / 10); // 0.01 Hz a second
        const Summary sum = *summarize(s, 1e7);
        QCOMPARE(sum.driftPerHour.has_value(), drift);
        QCOMPARE(sum.driftPerDay.has_value(), drift);
        QCOMPARE(sum.fractionalDriftPerDay.has_value(), drift);
        if (!drift)
            return;
        QVERIFY(std::abs(*sum.driftPerHour - 36) < 1e-6);
        QVERIFY(std::abs(*sum.driftPerDay - 864) < 1e-4);
        QVERIFY(std::abs(*sum.fractionalDriftPerDay - 8.64e-5) < 1e-14);
    }
};

QTEST_APPLESS_MAIN(TstRunningStats)
#include "tst_runningstats.moc"

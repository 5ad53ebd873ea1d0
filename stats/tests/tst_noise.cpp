// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/noise.h"
#include "stats/stability.h"

#include <QtTest>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Frequency readings near 10 MHz whose spectrum goes as f^alpha, from a seed: white and
// random-walk frequency noise directly, white phase noise as differences of white phase, and
// the flicker kinds by the Kasdin-Walter fractional filter of white noise.
std::vector<double> powerLaw(int alpha, int n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<double> white(size_t(n) + 1);
    for (double &w : white)
        w = gauss(rng);
    std::vector<double> y(static_cast<size_t>(n));
    switch (alpha) {
    case 2:
        for (int i = 0; i < n; ++i)
            y[size_t(i)] = white[size_t(i) + 1] - white[size_t(i)];
        break;
    case 0:
        for (int i = 0; i < n; ++i)
            y[size_t(i)] = white[size_t(i)];
        break;
    case -2: {
        double level = 0;
        for (int i = 0; i < n; ++i)
            y[size_t(i)] = level += white[size_t(i)];
        break;
    }
    default: { // flicker: S ~ f^alpha from h(k) = h(k-1) (k - 1 - alpha / 2) / k
        std::vector<double> h(size_t(n), 1.0);
        for (int k = 1; k < n; ++k)
            h[size_t(k)] = h[size_t(k) - 1] * (k - 1 - alpha / 2.0) / k;
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (int k = 0; k <= i; ++k)
                sum += h[size_t(k)] * white[size_t(i - k)];
            y[size_t(i)] = sum;
        }
    }
    }
    for (double &v : y)
        v = 1e7 + 1e-3 * v;
    return y;
}

} // namespace

class TstNoise : public QObject
{
    Q_OBJECT
private slots:
    // Each kind of noise is named as such at most averaging times, by either method, and never
    // more than one step off. Flicker, whose correlations reach far, is the hardest to tell
    // from its neighbours on a few dozen averages.
    void identifies_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<double>("share");
        QTest::newRow("white phase") << 2 << 0.8;
        QTest::newRow("flicker phase") << 1 << 0.5;
        QTest::newRow("white frequency") << 0 << 0.8;
        QTest::newRow("flicker frequency") << -1 << 0.5;
        QTest::newRow("random-walk frequency") << -2 << 0.8;
    }
    void identifies()
    {
        QFETCH(int, alpha);
        QFETCH(double, share);
        for (const unsigned seed : {1u, 2u, 3u}) {
            const std::vector<double> y = powerLaw(alpha, 4096, seed);
            std::vector<double> times(y.size());
            for (size_t i = 0; i < times.size(); ++i)
                times[i] = double(i);
            const StabilityTable t = stabilityTable(times, y);
            int right = 0, told = 0;
            QString seen;
            for (const StabilityRow &row : t.rows) {
                if (!row.noise || row.noiseFromShorterTau)
                    continue;
                ++told;
                right += row.noise->alpha == alpha;
                QVERIFY2(std::abs(row.noise->alpha - alpha) <= 1, qPrintable(QStringLiteral("m %1: %2").arg(row.m).arg(row.noise->alpha)));
                seen += QStringLiteral(" %1:%2%3").arg(row.m).arg(row.noise->alpha).arg(row.noise->method == NoiseType::Method::B1 ? "b" : "");
            }
            QVERIFY2(told >= 9, qPrintable(seen));
            QVERIFY2(right >= share * told, qPrintable(QStringLiteral("seed %1:").arg(seed) + seen));
        }
    }

    // Names as the table shows them.
    void names()
    {
        QCOMPARE(QString(noiseName(2)), QString("WPM"));
        QCOMPARE(QString(noiseName(1)), QString("FPM"));
        QCOMPARE(QString(noiseName(0)), QString("WFM"));
        QCOMPARE(QString(noiseName(-1)), QString("FFM"));
        QCOMPARE(QString(noiseName(-2)), QString("RWFM"));
    }

    // Too few averages say nothing; a long tau takes the type of the tau before it.
    void tooFew()
    {
        const std::vector<double> y{1, 2, 3, 4, 5, 6, 7};
        QVERIFY(!identifyNoise(y, 1)); // seven averages
        QVERIFY(identifyNoise(std::vector<double>{1, 3, 2, 5, 4, 4, 6, 2}, 1));
        const std::vector<double> white = powerLaw(0, 256, 7);
        std::vector<double> times(white.size());
        for (size_t i = 0; i < times.size(); ++i)
            times[i] = double(i);
        const StabilityTable t = stabilityTable(times, white);
        QCOMPARE(t.rows.back().m, qint64(128)); // two averages
        QVERIFY(t.rows.back().noise);
        QVERIFY(t.rows.back().noiseFromShorterTau);
        QVERIFY(!t.rows.front().noiseFromShorterTau);
    }
};

QTEST_APPLESS_MAIN(TstNoise)
#include "tst_noise.moc"

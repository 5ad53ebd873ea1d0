// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/envelope.h"

#include <QtTest>

#include <cmath>
#include <random>

// The strip chart's envelope: each column holds the lowest and highest of the readings whose
// time falls in it, however many columns were merged on the way, and the line breaks at gaps.
class TstEnvelope : public QObject
{
    Q_OBJECT
private slots:
    // Rows vary the count, spacing, column budget and gap positions; the week row spans 200000 × 3
    // s = 600000 s in 512 columns, so columns must be merged many times.
    void columns_data()
    {
        QTest::addColumn<int>("readings");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("gapsBefore"); // indices of readings after a gap
        QTest::addColumn<int>("points");            // -1: not checked
        QTest::addColumn<int>("breaks");
        QTest::newRow("one reading per column") << 64 << 0.1 << 1024 << QList<int>{} << 64 << 0;
        // Forty readings with one break are expected to give 41 points: one per reading in its own
        // column, plus one NaN that breaks the line.
        QTest::newRow("a gap") << 40 << 0.1 << 1024 << QList<int>{20} << 41 << 1;
        QTest::newRow("a week in 512 columns") << 200000 << 3.0 << 512 << QList<int>{} << -1 << 0;
        QTest::newRow("gaps wider than a column") << 50000 << 0.5 << 256 << QList<int>{10000, 30000} << -1 << 2;
    }
    void columns()
    {
        QFETCH(int, readings);
        QFETCH(double, interval);
        QFETCH(int, columns);
        QFETCH(QList<int>, gapsBefore);
        QFETCH(int, points);
        QFETCH(int, breaks);
        std::mt19937_64 rng(3);
        std::normal_distribution<double> noise(0, 1);
        Envelope env(columns);
        std::vector<double> times, values;
        double t = 100;
        for (int i = 0; i < readings; ++i) {
            const bool gap = gapsBefore.contains(i);
            // A gap pushes time ahead by an eighth of the whole run, e.g. 50000 × 0.5 / 8 = 3125 s
            // for the last row.
            if (gap)
                t += interval * readings / 8.0;
            times.push_back(t);
            values.push_back(std::sin(i * 1e-3) + noise(rng));
            // The third argument tells the envelope that a gap precedes this reading.
            env.add(t, values.back(), gap);
            t += interval;
        }
        QVERIFY(qsizetype(env.columns().size()) <= columns);
        // Each column against the readings in its time range.
        const double w = env.columnWidth();
        qint64 counted = 0;
        for (size_t c = 0; c < env.columns().size(); ++c) {
            const Envelope::Column &col = env.columns()[c];
            double lo = INFINITY, hi = -INFINITY;
            qint64 n = 0;
            for (size_t i = 0; i < times.size(); ++i) {
                // The expected column is recomputed as floor((t - first time) / width), so the
                // check holds only if columns start at the first reading and share one width after
                // every merge.
                if (size_t((times[i] - times[0]) / w) == c) {
                    lo = std::min(lo, values[i]);
                    hi = std::max(hi, values[i]);
                    ++n;
                }
            }
            QCOMPARE(col.count, n);
            counted += n;
            if (n) {
                QCOMPARE(col.min, lo);
                QCOMPARE(col.max, hi);
            }
        }
        // The counts summed over all columns must equal the readings added: none is lost or
        // counted twice when columns merge.
        QCOMPARE(counted, qint64(readings));
        QVector<double> keys, vals;
        env.points(keys, vals);
        // Each column may contribute at most its min and max as two points, and each break one
        // NaN.
        QVERIFY(keys.size() <= 2 * columns + breaks);
        if (points >= 0)
            QCOMPARE(keys.size(), points);
        int nans = 0;
        for (qsizetype i = 0; i < vals.size(); ++i) {
            // Keys must never go backwards, and the NaNs found must match the expected breaks
            // exactly.
            QVERIFY(i == 0 || keys[i] >= keys[i - 1]);
            nans += std::isnan(vals[i]) ? 1 : 0;
        }
        QCOMPARE(nans, breaks);
    }
};

QTEST_APPLESS_MAIN(TstEnvelope)
#include "tst_envelope.moc"

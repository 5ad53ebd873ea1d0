// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/reading.h"
#include "stats/readingstore.h"

#include <QtTest>

#include <bit>
#include <cmath>

namespace {

// A display line, or "raw:" and a number added without its displayed step.
struct Added
{
    double value;
    // Exponent of the displayed last digit; empty for raw numbers, which carry no step.
    std::optional<int> step;
};

Added added(const QByteArray &line)
{
    if (line.startsWith("raw:"))
        return {line.mid(4).toDouble(), std::nullopt};
    const auto r = parseDisplayLine(line);
    Q_ASSERT(r);
    return {r->value, r->stepExponent};
}

// Values swing around the start with growing spread, from + i·step for even i and from - i·step
// for odd i, e.g. -0.25, -0.287, -0.176 for the negative row.
QByteArrayList numbers(const char *unit, double from, double step, int count, int decimals)
{
    QByteArrayList lines;
    for (int i = 0; i < count; ++i)
        lines << "F " + QByteArray::number(from + step * i * (i % 2 ? -1 : 1), 'f', decimals) + " " + unit;
    return lines;
}

} // namespace

class TstReadingStore : public QObject
{
    Q_OBJECT
private slots:
    // Every reading comes back as the very double it was, whatever its form; those that do
    // not fit four bytes (and two for the time) are counted as such.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArrayList>("lines");
        // An empty list is filled in later with 43200000 + 100·i ms.
        QTest::addColumn<QList<qint64>>("ms"); // empty: 100 ms apart
        QTest::addColumn<int>("valueExceptions");
        QTest::addColumn<int>("timeExceptions");
        for (int d = 0; d <= 9; ++d)
            QTest::addRow("%d decimals", d) << numbers("kHz", 9999.5, 1234.5 * std::pow(10.0, -d), 300, d) << QList<qint64>{} << 0 << 0;
        QTest::newRow("negative") << numbers("Hz", -0.25, 0.037, 50, 3) << QList<qint64>{} << 0 << 0;
        QTest::newRow("int32 limits")
            << QByteArrayList{"F 0 Hz", "F 2147483647 Hz", "F -2147483647 Hz", "F -2147483648 Hz", "F 2147483648 Hz", "F 5 Hz"}
            << QList<qint64>{} << 2 << 0;
        QTest::newRow("decimals change") // coarser fits the finer steps, finer does not
            << QByteArrayList{"F 10.0000 MHz", "F 10.01 MHz", "F 10 MHz", "F 10.00005 MHz", "F 10.0001 MHz"}
            << QList<qint64>{} << 1 << 0;
        QTest::newRow("unit change") << QByteArrayList{"F 10.000000 MHz", "F 10000.001 kHz", "F 10000001 Hz"}
                                     << QList<qint64>{} << 0 << 0;
        QTest::newRow("no displayed step")
            << QByteArrayList{"raw:10000000.5", "raw:10000000.25", "raw:0.30000000000000004", "raw:1e300", "raw:10000001"}
            << QList<qint64>{} << 3 << 0;
        QTest::newRow("round first value, no displayed step")
            << QByteArrayList{"raw:10000000", "raw:10000003", "raw:9999998", "raw:10000010"} << QList<qint64>{} << 0 << 0;
        QTest::newRow("long gaps, clock back")
            << QByteArrayList{"F 1 Hz", "F 2 Hz", "F 3 Hz", "F 4 Hz", "F 5 Hz", "F 6 Hz"}
            << QList<qint64>{1000, 1100, 66634, 66635 + 86400000LL * 7, 66635 + 86400000LL * 7 - 1000, 66635 + 86400000LL * 7}
            << 0 << 2;
        // 140000 readings, so the data runs across more than one chunk.
        QByteArrayList many = numbers("MHz", 10, 1e-6, 140000, 6);
        QTest::newRow("across chunks") << many << QList<qint64>{} << 0 << 0;
    }
    void roundTrip()
    {
        QFETCH(QByteArrayList, lines);
        QFETCH(QList<qint64>, ms);
        QFETCH(int, valueExceptions);
        QFETCH(int, timeExceptions);
        if (ms.isEmpty()) {
            for (qsizetype i = 0; i < lines.size(); ++i)
                ms << 43200000 + 100 * i;
        }
        ReadingStore store;
        std::vector<double> values;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Added a = added(lines[i]);
            values.push_back(a.value);
            // Times go in as seconds and must come back as the same whole milliseconds, e.g.
            // 43200100 ms → 43200.1 s → 43200100 ms.
            store.append(double(ms[i]) / 1000, a.value, a.step);
        }
        QCOMPARE(store.size(), qint64(lines.size()));
        // The reader decodes on its own, so store and reader must each give back every value.
        ReadingStore::Reader reader(store);
        for (qint64 i = 0; i < store.size(); ++i) {
            // Bit for bit: a fuzzy compare would hide a last-digit change.
            QCOMPARE(std::bit_cast<quint64>(store.value(i)), std::bit_cast<quint64>(values[size_t(i)]));
            QCOMPARE(std::bit_cast<quint64>(reader.value(i)), std::bit_cast<quint64>(values[size_t(i)]));
            QCOMPARE(store.timeMs(i), ms[i]);
            QCOMPARE(reader.timeMs(i), ms[i]);
        }
        QCOMPARE(store.valueExceptions(), qint64(valueExceptions));
        QCOMPARE(store.timeExceptions(), qint64(timeExceptions));
        // Backwards too: the reader's chunks are decoded again as it goes.
        for (qint64 i = store.size() - 1; i >= 0; i -= 4099)
            QCOMPARE(std::bit_cast<quint64>(reader.value(i)), std::bit_cast<quint64>(values[size_t(i)]));
    }
};

QTEST_APPLESS_MAIN(TstReadingStore)
#include "tst_readingstore.moc"

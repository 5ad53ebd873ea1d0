// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/statsmodel.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray records(int from, int count, int firstSecond = 0)
{
    QByteArray out;
    for (int i = from; i < from + count; ++i)
        out += QByteArray::number(i) + ";12:0:" + QByteArray::number(firstSecond + i) + ",0;10,00000" + QByteArray::number(i % 10) + "\r\n";
    return out;
}

} // namespace

class TstStatsModel : public QObject
{
    Q_OBJECT
private slots:
    // The recording's bytes as they grow: complete records only, each once; another
    // recording starts over; the emptied list of a saved recording leaves it shown.
    void followsARecording()
    {
        StatsModel m;
        m.startRecording();
        QByteArray bytes = records(0, 3);
        m.followRecords(bytes + "3;12:0:3,0;10,0"); // the last one still being written
        QCOMPARE(m.shown()->size(), 3);
        const quint64 revision = m.revision();
        m.followRecords(bytes);
        QCOMPARE(m.revision(), revision); // nothing new
        bytes += records(3, 4);
        m.followRecords(bytes);
        QCOMPARE(m.shown()->size(), 7);
        QCOMPARE(m.shown()->values()[6], 10.000006);

        m.followRecords({}); // saved: the list is emptied
        QCOMPARE(m.shown()->size(), 7);
        const quint64 generation = m.generation();
        m.followRecords(records(0, 2, 30)); // the next recording
        QVERIFY(m.generation() != generation);
        QCOMPARE(m.shown()->size(), 2);
        QCOMPARE(m.shown()->times()[0], 12 * 3600 + 30.0);
        m.followRecords(records(0, 1, 40) + records(1, 9, 40)); // another, longer one at once
        QCOMPARE(m.shown()->size(), 10);
        QCOMPARE(m.shown()->times()[0], 12 * 3600 + 40.0);
    }

    void liveLines()
    {
        StatsModel m;
        m.startLive();
        m.addLine(0.0, "F  10.000001 MHz");
        m.addLine(0.1, "F  10.000002 MHz\r"); // its LF still to come
        m.addLine(0.1, "F  10.000002 MHz");
        QCOMPARE(m.shown()->size(), 2);
        // The nominal is typed in the unit shown: 10 (MHz) is 1e7 Hz.
        m.setNominal(10.0);
        QVERIFY(std::abs(*m.summary()->meanOffset - 1.5e-7) < 1e-15);
        m.startRecording();
        m.addLine(0.2, "F  10.000003 MHz"); // not a source now
        QCOMPARE(m.shown(), nullptr);
    }

    void filesAndTheirSeries()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("two.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(records(0, 5) + records(0, 3, 20));
        f.close();
        StatsModel m;
        m.startLive();
        m.addLine(0, "F  10.000001 MHz");
        QVERIFY(!m.openFile(dir.filePath("none.csv")).error().message.isEmpty());
        QCOMPARE(m.source(), StatsModel::Source::SinceReset); // a failed open changes nothing
        QCOMPARE(m.shown()->size(), 1);

        QVERIFY(m.openFile(path).ok());
        QCOMPARE(m.source(), StatsModel::Source::File);
        QCOMPARE(m.seriesCount(), 2);
        QCOMPARE(m.shownIndex(), 1); // the last one first
        QCOMPARE(m.shown()->size(), 3);
        m.showSeries(0);
        QCOMPARE(m.shown()->size(), 5);
        m.showSeries(7); // no such series
        QCOMPARE(m.shownIndex(), 0);
    }

    // A nominal belongs to the readings it was given for: another file starts without one.
    void anotherFileDropsTheNominal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(records(0, 5));
        f.close();
        StatsModel m;
        m.startLive();
        m.addLine(0, "F  10.000001 MHz");
        m.setNominal(10.0);
        QVERIFY(m.summary()->nominal);
        QVERIFY(!m.openFile(dir.filePath("none.csv")).error().message.isEmpty());
        QCOMPARE(m.nominal(), std::optional<double>(10.0)); // nothing else shown: it stands
        QVERIFY(m.openFile(path).ok());
        QVERIFY(!m.nominal());
        QVERIFY(!m.summary()->nominal);
    }

    void pacer_data()
    {
        QTest::addColumn<qint64>("costNs");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("cheap: every second") << qint64(1'000'000) << qint64(1000);
        QTest::newRow("4 ms: a second") << qint64(4'000'000) << qint64(1000);
        QTest::newRow("50 ms: 12.5 s") << qint64(50'000'000) << qint64(12500);
        QTest::newRow("1 s: 250 s") << qint64(1'000'000'000) << qint64(250000);
    }
    void pacer()
    {
        QFETCH(qint64, costNs);
        QFETCH(qint64, waitMs);
        QCOMPARE(RefreshPacer(1000, 0.004).nextIntervalMs(costNs), waitMs);
    }
};

QTEST_APPLESS_MAIN(TstStatsModel)
#include "tst_statsmodel.moc"

#include "recordfile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

RecordReader read(const QByteArray &text)
{
    RecordReader r;
    for (const QByteArray &line : text.split('\n'))
        r.addLine(line);
    return r;
}

} // namespace

class TstRecordFile : public QObject
{
    Q_OBJECT
private slots:
    void clockText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("seconds"); // -1: not a clock text
        QTest::newRow("no leading zeros") << QByteArray("9:5:7,42") << 9 * 3600 + 5 * 60 + 7.042;
        QTest::newRow("afternoon") << QByteArray("14:30:0,500") << 14 * 3600 + 30 * 60 + 0.5;
        QTest::newRow("last of the day") << QByteArray("23:59:59,999") << 86399.999;
        QTest::newRow("midnight") << QByteArray("0:0:0,0") << 0.0;
        QTest::newRow("leading zeros") << QByteArray("09:05:07,042") << 9 * 3600 + 5 * 60 + 7.042;
        QTest::newRow("hour 24") << QByteArray("24:0:0,0") << -1.0;
        QTest::newRow("minute 60") << QByteArray("1:60:0,0") << -1.0;
        QTest::newRow("millisecond 1000") << QByteArray("1:2:3,1000") << -1.0;
        QTest::newRow("no milliseconds") << QByteArray("1:2:3") << -1.0;
        QTest::newRow("full stop") << QByteArray("1:2:3.4") << -1.0;
        QTest::newRow("letters") << QByteArray("a:b:c,d") << -1.0;
        QTest::newRow("empty field") << QByteArray("1::3,4") << -1.0;
    }
    void clockText()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, seconds);
        const auto t = parseClockText(text);
        QCOMPARE(t.has_value(), seconds >= 0);
        if (t)
            QVERIFY(std::abs(*t - seconds) < 1e-9);
    }

    // Record times have no date: past midnight they go on from the day before.
    void midnightContinues()
    {
        const RecordReader r = read("0;23:59:59,800;10,000000\r\n"
                                    "1;23:59:59,900;10,000001\r\n"
                                    "2;0:0:0,0;10,000002\r\n"
                                    "3;0:0:0,100;10,000003\r\n");
        QCOMPARE(r.records(), 4);
        QCOMPARE(r.splitter().begun(), 1);
        const Series &s = *r.splitter().current();
        QCOMPARE(s.size(), 4);
        QVERIFY(std::abs(s.times()[2] - 86400.0) < 1e-9);
        QVERIFY(std::abs(s.times()[3] - s.times()[2] - 0.1) < 1e-9);
        const AllanTable t = s.allan();
        QVERIFY(std::abs(t.grid.tau0 - 0.1) < 1e-9);
        QCOMPARE(t.grid.gaps, 0);
        QCOMPARE(s.values()[3], 10.000003);
        QVERIFY(std::abs(*s.running().slopePerSecond() - 1e-5) < 1e-9); // 1e-6 per 0.1 s
    }

    // Empty values end a series (a line without digits was recorded); numbering from 0 again is
    // a new recording; lines that are no records are counted and skipped.
    void seriesAndBadLines()
    {
        const RecordReader r = read("0;10:0:0,0;10,000000\r\n"
                                    "1;10:0:0,100;10,000001\r\n"
                                    "2;10:0:0,200;\r\n"
                                    "3;10:0:0,300;1,234,5\r\n"
                                    "4;10:0:0,400;10,000003\r\n"
                                    "garbage\r\n"
                                    "5;10:0:0,500;10,000004;x\r\n"
                                    "\r\n"
                                    "0;11:0:0,0;9,999999\r\n"
                                    "1;11:0:0,100;9,999998");
        QCOMPARE(r.records(), 7);
        QCOMPARE(r.badLines(), 2);
        const auto &series = r.splitter().series();
        QCOMPARE(series.size(), size_t(3));
        QCOMPARE(series[0].size(), 2);
        QCOMPARE(int(series[1].start().reason), int(SeriesStart::Reason::NoReading));
        QCOMPARE(series[1].size(), 1);
        QCOMPARE(int(series[2].start().reason), int(SeriesStart::Reason::NewRecording));
        QCOMPARE(series[2].values()[1], 9.999998);
    }

    void readsFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("log.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray text;
        for (int i = 0; i < 5000; ++i)
            text += QByteArray::number(i) + ";12:" + QByteArray::number(i / 600) + ":" + QByteArray::number(i / 10 % 60) + "," + QByteArray::number(i % 10 * 100) + ";10,00000" + QByteArray::number(i % 10) + "\r\n";
        text += QByteArray(10000, 'x') + "\r\n"; // one long line that is not a record
        f.write(text);
        f.close();
        const RecordFile file = readRecordFile(path);
        QVERIFY(file.error.isEmpty());
        QCOMPARE(file.reader.records(), 5000);
        QCOMPARE(file.reader.badLines(), 1);
        QCOMPARE(file.reader.splitter().current()->size(), 5000);
        QVERIFY(!readRecordFile(dir.filePath("none.csv")).error.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TstRecordFile)
#include "tst_recordfile.moc"

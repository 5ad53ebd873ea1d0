// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/recordfile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Hands the text to a fresh RecordReader one line at a time. It splits at LF only, so each line
// keeps its CR, and text ending in "\r\n" passes one last empty piece to addLine as well.
RecordReader read(const QByteArray &text)
{
    RecordReader r;
    for (const QByteArray &line : text.split('\n'))
        r.addLine(line);
    return r;
}

// Records "n;time;value" (or with a unit column), numbered from 0, each ended by CR LF.
QByteArray recordsOf(const QList<QByteArray> &timesAndValues)
{
    QByteArray out;
    for (qsizetype i = 0; i < timesAndValues.size(); ++i)
        out += QByteArray::number(i) + ";" + timesAndValues[i] + "\r\n";
    return out;
}

namespace Reason {
// Plain ints, so that data rows can hold the reasons in a QList<int> and compare them with
// int(s.start().reason).
constexpr int First = int(SeriesStart::Reason::First);
constexpr int NoReading = int(SeriesStart::Reason::NoReading);
constexpr int UnitChanged = int(SeriesStart::Reason::UnitChanged);
constexpr int ClockBack = int(SeriesStart::Reason::ClockBack);
constexpr int OtherForm = int(SeriesStart::Reason::OtherForm);
} // namespace Reason

} // namespace

class TstRecordFile : public QObject
{
    Q_OBJECT
private slots:
    void clockText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("seconds"); // -1: not a clock text
        // 7.042 s, not 7.42 s: the digits after the comma count milliseconds rather than a decimal
        // fraction. Here 9*3600 + 5*60 + 7.042 = 32707.042.
        QTest::newRow("no leading zeros") << QByteArray("9:5:7,42") << 9 * 3600 + 5 * 60 + 7.042;
        QTest::newRow("afternoon") << QByteArray("14:30:0,500") << 14 * 3600 + 30 * 60 + 0.5;
        QTest::newRow("last of the day") << QByteArray("23:59:59,999") << 86399.999;
        QTest::newRow("midnight") << QByteArray("0:0:0,0") << 0.0;
        QTest::newRow("leading zeros") << QByteArray("09:05:07,042") << 9 * 3600 + 5 * 60 + 7.042;
        // From here on, every row must give no value. Each has a field out of range (hour 24,
        // minute 60, millisecond 1000), a missing or wrong separator, letters, or an empty field.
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
        // A value must come back exactly when the row expects one, and only then is it compared,
        // to within 1e-9 s.
        QCOMPARE(t.has_value(), seconds >= 0);
        if (t)
            QVERIFY(std::abs(*t - seconds) < 1e-9);
    }

    // Record times have no date: past midnight they go on from the day before.
    void midnightContinues()
    {
        // The clock reading 0:0:0,0 is read as one day after 23:59:59,900 rather than as a step
        // back, so all four records stay in one series.
        const RecordReader r = read("0;23:59:59,800;10,000000\r\n"
                                    "1;23:59:59,900;10,000001\r\n"
                                    "2;0:0:0,0;10,000002\r\n"
                                    "3;0:0:0,100;10,000003\r\n");
        QCOMPARE(r.records(), 4);
        QCOMPARE(r.splitter().begun(), 1);
        const Series &s = *r.splitter().current();
        QCOMPARE(s.size(), 4);
        // The times keep the clock's seconds of the first day: 23:59:59,800 is 86399.8, so the
        // third record lands at exactly 86400.
        QVERIFY(std::abs(s.times()[2] - 86400.0) < 1e-9);
        QVERIFY(std::abs(s.times()[3] - s.times()[2] - 0.1) < 1e-9);
        const AllanTable t = s.allan();
        // The step across midnight is 0.1 s like the others, so the grid finds its usual interval
        // and no gap.
        QVERIFY(std::abs(t.grid.tau0 - 0.1) < 1e-9);
        QCOMPARE(t.grid.gaps, 0);
        QCOMPARE(s.values()[3], 10.000003);
        QVERIFY(std::abs(*s.running().slopePerSecond() - 1e-5) < 1e-9); // 1e-6 per 0.1 s
    }

    // Empty values end a series (a line without digits was recorded); numbering from 0 again is
    // a new recording; lines that are no records are counted and skipped.
    void seriesAndBadLines()
    {
        // Record 2's empty value ends the first series after records 0 and 1. The second "0;" line
        // starts a new series with reason NewRecording. Its last line has no CR LF but is still
        // read, because read() does not look for torn lines.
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

    // Record files as they come back from a run: the time running on or going back, numbers that
    // are no readings of the series, a line the writer did not finish.
    void seriesOfAFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<qint64>>("sizes");      // readings of each series
        QTest::addColumn<QList<int>>("reasons");    // why each began
        QTest::addColumn<double>("seconds");           // first to last reading of the last series
        QTest::addColumn<qint64>("gaps");              // in the last series
        QTest::addColumn<qint64>("unfinished");        // last lines skipped

        // The time runs from 23:59:59,800 to 0:0:0,100 of the next day, so the last series spans
        // 0.3 s.
        QTest::newRow("midnight")
            << recordsOf({"23:59:59,800;10,000000", "23:59:59,900;10,000001", "0:0:0,0;10,000002", "0:0:0,100;10,000003"})
            << QList<qint64>{4} << QList<int>{Reason::First} << 0.3 << qint64(0) << qint64(0);
        // Daylight saving time ends at 03:00: the clock shows 02:00 again.
        QTest::newRow("fall-back, clock form")
            << recordsOf({"2:59:59,0;10,000000", "2:59:59,500;10,000001", "2:0:0,0;10,000002", "2:0:0,500;10,000003"})
            << QList<qint64>{2, 2} << QList<int>{Reason::First, Reason::ClockBack} << 0.5 << qint64(0) << qint64(0);
        // The offsets make the time run on: 02:59:59.500+02:00 is 00:59:59.5 UTC and
        // 02:00:00.000+01:00 is 01:00:00.0 UTC, 0.5 s later. So one series spans 1.5 s from first
        // to last.
        QTest::newRow("fall-back, ISO form")
            << recordsOf({"2026-10-25T02:59:59.000+02:00;10,000000", "2026-10-25T02:59:59.500+02:00;10,000001",
                          "2026-10-25T02:00:00.000+01:00;10,000002", "2026-10-25T02:00:00.500+01:00;10,000003"})
            << QList<qint64>{4} << QList<int>{Reason::First} << 1.5 << qint64(0) << qint64(0);
        // The date in the text carries the day across midnight. With the same offset throughout,
        // 23:59:59.500 to 00:00:00.500 is 1.0 s.
        QTest::newRow("ISO form across midnight, west of UTC")
            << recordsOf({"2026-03-01T23:59:59.500-05:30;10,000000", "2026-03-02T00:00:00.000-05:30;10,000001",
                          "2026-03-02T00:00:00.500-05:30;10,000002"})
            << QList<qint64>{3} << QList<int>{Reason::First} << 1.0 << qint64(0) << qint64(0);
        // The device was away for 13 h 10 min over midnight: a gap, not time running backwards.
        QTest::newRow("13 h gap across midnight")
            << recordsOf({"23:0:0,0;10,000000", "23:0:1,0;10,000001", "23:0:2,0;10,000002", "12:10:3,0;10,000003", "12:10:4,0;10,000004"})
            << QList<qint64>{5} << QList<int>{Reason::First} << 47404.0 << qint64(1) << qint64(0);
        // A day away but an hour: it reads as the clock set back; a split, never a wrong time.
        QTest::newRow("23 h gap across midnight")
            << recordsOf({"13:0:0,0;10,000000", "13:0:1,0;10,000001", "12:0:0,0;10,000002", "12:0:1,0;10,000003"})
            << QList<qint64>{2, 2} << QList<int>{Reason::First, Reason::ClockBack} << 1.0 << qint64(0) << qint64(0);
        // 14:5:1 followed by 14:2:0 goes back three minutes on the same day: a split with reason
        // ClockBack.
        QTest::newRow("clock set back minutes")
            << recordsOf({"14:5:0,0;10,000000", "14:5:1,0;10,000001", "14:2:0,0;10,000002", "14:2:1,0;10,000003"})
            << QList<qint64>{2, 2} << QList<int>{Reason::First, Reason::ClockBack} << 1.0 << qint64(0) << qint64(0);
        // The same offset and an earlier time give ClockBack even with a date. The last series
        // holds one reading, so it spans 0 s.
        QTest::newRow("ISO clock set back")
            << recordsOf({"2026-05-01T14:05:00.000+02:00;10,000000", "2026-05-01T14:05:01.000+02:00;10,000001",
                          "2026-05-01T14:02:00.000+02:00;10,000002"})
            << QList<qint64>{2, 1} << QList<int>{Reason::First, Reason::ClockBack} << 0.0 << qint64(0) << qint64(0);
        // The counter's menu was shown while recording: its "1" is not a frequency.
        QTest::newRow("menu line, no unit column")
            << recordsOf({"10:0:0,0;10,000001", "10:0:1,0;10,000002", "10:0:2,0;10,000001", "10:0:3,0;1", "10:0:4,0;10,000003"})
            << QList<qint64>{3, 1, 1} << QList<int>{Reason::First, Reason::OtherForm, Reason::OtherForm} << 0.0 << qint64(0) << qint64(0);
        // 200,000001 is far from the readings near 10 before it, so it splits off in the same way
        // as the menu line.
        QTest::newRow("ten times the median, no unit column")
            << recordsOf({"10:0:0,0;10,000001", "10:0:1,0;10,000002", "10:0:2,0;200,000001", "10:0:3,0;10,000003"})
            << QList<qint64>{2, 1, 1} << QList<int>{Reason::First, Reason::OtherForm, Reason::OtherForm} << 0.0 << qint64(0) << qint64(0);
        // With a unit column, the line with an empty unit is no reading. It joins no series (2 + 2
        // of 5 lines), and the next series begins with reason NoReading.
        QTest::newRow("menu line, unit column")
            << recordsOf({"10:0:0,0;10,000001;MHz", "10:0:1,0;10,000002;MHz", "10:0:2,0;1;", "10:0:3,0;10,000003;MHz", "10:0:4,0;10,000004;MHz"})
            << QList<qint64>{2, 2} << QList<int>{Reason::First, Reason::NoReading} << 1.0 << qint64(0) << qint64(0);
        // kHz and then MHz split the series with UnitChanged, although 999.99999 kHz and 1.0000001
        // MHz are nearly the same frequency.
        QTest::newRow("unit column, another unit")
            << recordsOf({"10:0:0,0;999,99999;kHz", "10:0:1,0;1,0000001;MHz"})
            << QList<qint64>{1, 1} << QList<int>{Reason::First, Reason::UnitChanged} << 0.0 << qint64(0) << qint64(0);
        // A full disk cut the last record: "000" is not a reading of 0.
        QTest::newRow("torn last line")
            << recordsOf({"21:13:32,0;10,000000", "21:13:32,100;10,000001"}) + "2;21:13:32,208;000"
            << QList<qint64>{2} << QList<int>{Reason::First} << 0.1 << qint64(0) << qint64(1);
        // A line ending in CR without LF is also unfinished, even though its value is complete.
        QTest::newRow("torn between CR and LF")
            << recordsOf({"21:13:32,0;10,000000", "21:13:32,100;10,000001"}) + "2;21:13:32,200;10,000002\r"
            << QList<qint64>{2} << QList<int>{Reason::First} << 0.1 << qint64(0) << qint64(1);
    }
    void seriesOfAFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, reasons);
        QFETCH(double, seconds);
        QFETCH(qint64, gaps);
        QFETCH(qint64, unfinished);
        // readRecordFile takes a path, so each row's text goes into a file in a temporary
        // directory. The directory is removed with its files at the end of the scope.
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const auto file = readRecordFile(path);
        QVERIFY(file.ok());
        QCOMPARE(file->unfinishedLines(), unfinished);
        // Every row has only records and an unfinished tail, so no row may report a bad line.
        QCOMPARE(file->badLines(), 0);
        QList<qint64> gotSizes;
        QList<int> gotReasons;
        for (const Series &s : file->splitter().series()) {
            gotSizes << s.size();
            gotReasons << int(s.start().reason);
            // Within each series the last time must not lie before the first, whatever the clock
            // did in the file.
            QVERIFY2(s.running().lastTime() >= s.running().firstTime(), "time ran backwards in a series");
        }
        QCOMPARE(gotSizes, sizes);
        QCOMPARE(gotReasons, reasons);
        const Series &last = *file->splitter().current();
        QVERIFY2(std::abs(last.running().lastTime() - last.running().firstTime() - seconds) < 1e-6,
                 qPrintable(QString::number(last.running().lastTime() - last.running().firstTime(), 'f', 3)));
        QCOMPARE(last.allan().grid.gaps, gaps);
        // The slope is only checked when there is one. Every row's readings rise, so a negative
        // slope means times were put in the wrong order.
        if (const auto slope = last.running().slopePerSecond())
            QVERIFY(*slope >= 0); // the readings rise: no drift of the wrong sign
    }

    // The ISO form exactly as the logger writes it, against Qt's own reading of it.
    void isoTime_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("summer time") << QByteArray("2026-10-25T02:59:59.500+02:00") << true;
        QTest::newRow("winter time") << QByteArray("2026-10-25T02:00:00.000+01:00") << true;
        QTest::newRow("west, half hours") << QByteArray("2026-03-01T23:59:59.999-03:30") << true;
        QTest::newRow("leap day") << QByteArray("2028-02-29T12:00:00.000+00:00") << true;
        QTest::newRow("no leap day") << QByteArray("2026-02-29T12:00:00.000+00:00") << false;
        // Rows from here are refused although some are valid ISO 8601: only a numeric offset, a
        // full stop before exactly three digits of milliseconds, and a "T" between date and time
        // are accepted.
        QTest::newRow("UTC as Z") << QByteArray("2026-10-25T02:59:59.500Z") << false;
        QTest::newRow("no offset") << QByteArray("2026-10-25T02:59:59.500") << false;
        QTest::newRow("no milliseconds") << QByteArray("2026-10-25T02:59:59+02:00") << false;
        QTest::newRow("comma") << QByteArray("2026-10-25T02:59:59,500+02:00") << false;
        QTest::newRow("hour 24") << QByteArray("2026-10-25T24:00:00.000+02:00") << false;
        QTest::newRow("blank for T") << QByteArray("2026-10-25 02:59:59.500+02:00") << false;
        QTest::newRow("sign in a field") << QByteArray("2026-10-25T02:5-:59.500+02:00") << false;
    }
    void isoTime()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        const auto t = parseIsoTime(text);
        QCOMPARE(t.has_value(), valid);
        // Qt is consulted only for accepted texts. For refused ones, the test checks only that
        // parseIsoTime gives no value.
        if (!t)
            return;
        const QDateTime qt = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
        QVERIFY(qt.isValid());
        // utc holds seconds since the epoch as a double. Times 1000, rounded, it must match Qt's
        // milliseconds exactly.
        QCOMPARE(qint64(std::llround(t->utc * 1000)), qt.toMSecsSinceEpoch());
        QCOMPARE(t->offsetSeconds, qt.offsetFromUtc());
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
        // A single line of 10000 characters must be skipped as one bad line without affecting the
        // records before it.
        text += QByteArray(10000, 'x') + "\r\n"; // one long line that is not a record
        f.write(text);
        f.close();
        const auto file = readRecordFile(path);
        QVERIFY(file.ok());
        QCOMPARE(file->records(), 5000);
        QCOMPARE(file->badLines(), 1);
        QCOMPARE(file->splitter().current()->size(), 5000);
        // A file that does not exist gives an error with a non-empty message rather than an empty
        // result.
        const auto none = readRecordFile(dir.filePath("none.csv"));
        QVERIFY(!none.ok() && !none.error().message.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TstRecordFile)
#include "tst_recordfile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/report.h"
#include "stats/stabilitytablemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString latin1(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// Four readings a second apart, alternating by 2 Hz around 10.000001 MHz: every figure and
// the first deviations can be worked out by hand.
StatsModel alternating()
{
    StatsModel m;
    m.startLive();
    const char *lines[] = {"F  10.000000 MHz", "F  10.000002 MHz", "F  10.000000 MHz", "F  10.000002 MHz"};
    for (int i = 0; i < 4; ++i)
        m.addLine(i, lines[i]);
    return m;
}

} // namespace

class TstReport : public QObject
{
    Q_OBJECT
private slots:
    // The window's report: the source, the series, each figure with its fraction of the mean
    // (sample deviation sqrt(4/3) Hz, offsets of 1 Hz in 10 MHz), then the table of fractions.
    void windowReport()
    {
        const StatsModel m = alternating();
        const StabilityTable table = m.shown()->stability();
        const QString text = statsReport(m, table, FractionUnit::Ppm, latin1).text();
        const QStringList lines = text.split('\n');
        const QStringList expected = {
            "Статистика: с момента сброса",
            "Серия 1.",
            "Отсчётов\t4\tза 3 с",
            "Среднее\t10.000001 MHz",
            "Отклонение от номинала\tноминал не задан",
            "СКО\t1.155e-06 MHz\t0.1155 ppm от среднего",
            "Минимум\t10 MHz\t-0.1 ppm",
            "Максимум\t10.000002 MHz\t+0.1 ppm",
            "Размах\t2e-06 MHz\t0.2 ppm",
            "Дрейф за час\t\u2014\tменьше 10 мин отсчётов",
            "Дрейф за сутки\t\u2014",
            "Интервал\t1 с",
            "Пропуски\t0",
            "",
            "Девиация Аллана в долях среднего",
            "τ, с\tADEV\tOADEV\tMDEV\tЧленов A/O/M\tШум",
        };
        QCOMPARE(lines.mid(0, expected.size()), expected);
        // tau 1 s: every difference is 2 Hz; tau 2 s: the pairs' means are equal, and MDEV
        // has no term yet.
        QCOMPARE(lines[expected.size()].split('\t').mid(0, 5), QStringList({"1", "1.414e-07", "1.414e-07", "1.414e-07", "3/3/3"}));
        QCOMPARE(lines[expected.size() + 1].split('\t').mid(0, 5), QStringList({"2", "0", "0", "\u2014", "1/1/0"}));
        QCOMPARE(lines.size(), expected.size() + 3); // the two rows and the closing line end
    }

    // Against a nominal, in ppb: the offsets and the table are of the nominal, the mean's
    // offset is given; a single reading has no spread and no table.
    void nominalAndOneReading()
    {
        StatsModel m = alternating();
        m.setNominal(10);
        const StatsReport r = statsReport(m, m.shown()->stability(), FractionUnit::Ppb, latin1);
        QCOMPARE(r.figures[StatsReport::MeanOffset].value, QString("+100 ppb"));
        QCOMPARE(r.figures[StatsReport::Min].fraction, QString("+0 ppb"));
        QCOMPARE(r.figures[StatsReport::Stddev].fraction, QString("115.5 ppb от номинала"));
        QVERIFY(r.text().contains("\nДевиация Аллана в долях номинала\n"));

        StatsModel one;
        one.startLive();
        one.addLine(0, "F  10.000000 MHz");
        const StatsReport single = statsReport(one, one.shown()->stability(), FractionUnit::Ppm, latin1);
        QCOMPARE(single.figures[StatsReport::Stddev].value, QString("\u2014"));
        QVERIFY(single.table.empty());
        QVERIFY(!single.text().contains("Девиация"));
    }

    // Before any reading: a count of 0 and nothing else.
    void noReadings()
    {
        StatsModel m;
        m.startLive();
        const StatsReport r = statsReport(m, {}, FractionUnit::Ppm, latin1);
        QCOMPARE(r.series, QString("Отсчётов пока нет."));
        QCOMPARE(r.figures[StatsReport::Count].value, QString("0"));
        QVERIFY(r.figures[StatsReport::Mean].value.isEmpty());
        QCOMPARE(r.text().count('\n'), 2 + StatsReport::FigureCount);
    }

    // The noise column: the name with its exponent (a true minus sign), in brackets when taken
    // over from a shorter tau, a dash when none was found.
    void noiseCell_data()
    {
        QTest::addColumn<int>("alpha"); // 99: none found
        QTest::addColumn<bool>("fromShorter");
        QTest::addColumn<QString>("cell");
        QTest::newRow("none") << 99 << false << QString("\u2014");
        QTest::newRow("white frequency") << 0 << false << QString("WFM, α = 0");
        QTest::newRow("white phase") << 2 << false << QString("WPM, α = 2");
        QTest::newRow("random walk, taken over") << -2 << true << QString("(RWFM, α = \u22122)");
    }
    void noiseCell()
    {
        QFETCH(int, alpha);
        QFETCH(bool, fromShorter);
        QFETCH(QString, cell);
        StabilityRow r;
        r.tau = 0.5;
        if (alpha != 99)
            r.noise = NoiseType{alpha};
        r.noiseFromShorterTau = fromShorter;
        const QStringList cells = stabilityCells(stabilityRowText(r, 1));
        QCOMPARE(cells.size(), stabilityColumns().size());
        QCOMPARE(cells.constLast(), cell);
        QCOMPARE(cells.constFirst(), QString("0.5"));
        QCOMPARE(cells[1], QString("\u2014")); // no terms: no value
    }

    // A new table changes the rows in place and adds or removes only the rest, so that a view
    // keeps its selection; rows that did not change are not announced.
    void tableModelChangesInPlace()
    {
        StabilityTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const auto rows = [](std::initializer_list<const char *> taus) {
            std::vector<QStringList> out;
            for (const char *t : taus)
                out.push_back({t, "1e-07", "1e-07", "1e-07", "9/9/9", "WFM, α = 0"});
            return out;
        };
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QString("Шум"));

        model.setRows(rows({"1", "2"}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.index(1, 0).data().toString(), QString("2"));
        model.setRows(rows({"1", "2", "4"})); // one more row: only it is added
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QCOMPARE(changed.size(), 0);
        model.setRows(rows({"1", "3"})); // one changed, one gone
        QCOMPARE(removed.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 0).data().toString(), QString("3"));
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 0);
    }
};

QTEST_MAIN(TstReport)
#include "tst_report.moc"

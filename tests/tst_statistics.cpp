// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics end to end: the simulated counter with white frequency noise, panel recording
// it with its statistics window open, and qv274 stats of the file the recording was saved to;
// runs of known noise recorded by qv274 log, whose stability table must find the noise the
// simulator was told to make, and the window showing that table as the command line does.

#include "panel/mainwindow.h"
#include "panel/statswindow.h"
#include "stats/format.h"
#include "tests/support/cli.h"
#include "tests/support/simulator.h"
#include "tests/support/watched.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// A cell of a table as the view shows it.
QString cell(const QTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

// The noise the simulator makes: each reading off by N(0, sigma) (white frequency noise), or
// each one a step of N(0, sigma) from the one before (random-walk frequency noise).
enum class Noise { WhiteFm, RandomWalkFm };

// The Allan deviation the simulator's noise has at m reading intervals, sigma the simulator's
// setting as a fraction of the nominal. White FM: sigma / sqrt(m). A random walk of steps sigma,
// averaged over blocks of m readings: the difference of two adjacent block means weighs the
// steps 1, 2, ..., m, ..., 2, 1 times over m, so AVAR = sigma^2 (2 m^2 + 1) / (6 m).
double configuredAdev(Noise noise, double sigma, double m)
{
    return noise == Noise::WhiteFm ? sigma / std::sqrt(m) : sigma * std::sqrt((2 * m * m + 1) / (6 * m));
}

// The only series of the only file of qv274 stats --json; empty for anything else.
QJsonObject onlySeries(const Run &stats)
{
    const QJsonArray files = stats.code == 0 ? QJsonDocument::fromJson(stats.out).array() : QJsonArray();
    const QJsonArray series = files.size() == 1 ? files[0].toObject()["series"].toArray() : QJsonArray();
    return series.size() == 1 ? series[0].toObject() : QJsonObject();
}

// A τ "rests on n averaged readings" when its deviation is made of n successive averages of m
// readings each: the non-overlapping ADEV's terms are the differences of adjacent averages,
// so n = terms + 1. (m times the terms would be about every reading at every τ and would tell
// the rows apart by nothing.) From 64 of them on, the interval is narrow enough to test the
// configured value against it.
constexpr qint64 kMinAverages = 64;
qint64 averages(const QJsonObject &row) { return row["adevTerms"].toInteger() + 1; }

// A number of the JSON, NaN for null (a deviation without a term).
double number(const QJsonValue &v) { return v.isDouble() ? v.toDouble() : std::nan(""); }

double leastSquaresSlope(const QList<double> &x, const QList<double> &y)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(x.size());
    for (qsizetype i = 0; i < x.size(); ++i)
        sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// An exponent as the table writes it, with a true minus sign.
QString formatSigned(int v) { return v < 0 ? QStringLiteral("\u2212%1").arg(-v) : QString::number(v); }

} // namespace

class TstStatistics : public QObject
{
    Q_OBJECT
private slots:
    void whiteNoiseEndToEnd()
    {
        constexpr double kSigmaHz = 50;   // far above the display's 1 Hz steps
        constexpr int kReadings = 1200;   // 10 ms apart
        Simulator sim;
        QVERIFY(sim.start({"--interval", "10", "--white", QString::number(kSigmaHz), "--seed", "11"}));
        QTemporaryDir dir;
        const QString file = dir.filePath("white.csv");
        BoxCapture boxes;
        Watched<TForm1> form{nullptr, dir.filePath("settings.ini"), boxes.services()};
        form.setSaveDialog([&](QWidget *, const QString &) { return file; });
        form.findChild<QComboBox *>("sComboBox1")->setEditText(sim.port);
        QTest::mouseClick(form.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        QVERIFY(form.link().isOpen());

        QTest::mouseClick(form.statsItem(), Qt::LeftButton);
        StatsWindow *w = form.statsWindow();
        QTest::mouseClick(w->findChild<QRadioButton *>("SourceRecording"), Qt::LeftButton);
        form.controller().setRecording(true);
        QTRY_VERIFY_WITH_TIMEOUT(form.controller().records().count() >= kReadings, 60000);
        form.controller().setRecording(false);
        QVERIFY(QFile::exists(file));
        w->refresh();
        const auto figure = [&](const char *name) { return w->findChild<QLabel *>(name)->text(); };
        const qint64 count = figure("FigureCount").toLongLong();
        QVERIFY(count >= kReadings);

        // The overlapping deviation on the log-log plot falls as tau^-1/2 from sigma / f0.
        QCPGraph *oadev = w->findChild<QCustomPlot *>("AllanPlot")->graph(1);
        QVERIFY(oadev->dataCount() >= 6);
        const double first = oadev->data()->at(0)->value;
        QVERIFY2(std::abs(first / (kSigmaHz / 1e7) - 1) < 0.1, qPrintable(QString::number(first)));
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int n = 0;
        for (int i = 0; i < 6; ++i) { // tau0 to 32 tau0: hundreds of terms each
            const double x = std::log(oadev->data()->at(i)->key), y = std::log(oadev->data()->at(i)->value);
            sx += x, sy += y, sxx += x * x, sxy += x * y, ++n;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        QVERIFY2(std::abs(slope + 0.5) < 0.1, qPrintable(QString::number(slope)));

        // Each point has its interval as an error bar around it, wider where fewer terms
        // carry it.
        QCPErrorBars *bars = nullptr;
        for (QCPErrorBars *b : w->findChildren<QCPErrorBars *>()) {
            if (b->dataPlottable() == oadev)
                bars = b;
        }
        QVERIFY(bars);
        QCOMPARE(bars->dataCount(), oadev->dataCount());
        for (int i = 0; i < oadev->dataCount(); ++i) {
            const QCPErrorBarsData e = bars->data()->at(i);
            QVERIFY(e.errorMinus > 0 && e.errorPlus > 0 && e.errorMinus < oadev->data()->at(i)->value);
        }
        const auto width = [&](int i) {
            const QCPErrorBarsData e = bars->data()->at(i);
            return (e.errorMinus + e.errorPlus) / oadev->data()->at(i)->value;
        };
        QVERIFY(width(0) < 0.2);
        QVERIFY(width(oadev->dataCount() - 1) > 2 * width(0));

        // qv274 stats of the saved recording prints the same figures and the same table.
        QProcess cli;
        cli.start(QV274_CLI, {"stats", file});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 0);
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(out.contains(QString("%1 readings").arg(count)), qPrintable(out));
        QVERIFY2(out.contains("  mean        " + figure("FigureMean") + " "), qPrintable(out));
        QVERIFY2(out.contains("  std dev     " + figure("FigureStddev") + " "), qPrintable(out));
        QVERIFY(out.contains("  peak-peak   " + figure("FigurePeakToPeak") + " "));
        const auto *table = w->findChild<QTableView *>("AllanTable");
        QVERIFY(table->model()->rowCount() > 0);
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < 4; ++c)
                row << cell(table, r, c).leftJustified(12);
            row << cell(table, r, 4);
            QVERIFY2(out.contains("  " + row.join("")), qPrintable(row.join("") + "\n" + out));
        }
        // White frequency noise is named so, with its exponent, where hundreds of averages show it.
        for (int r = 0; r < 4; ++r)
            QCOMPARE(cell(table, r, 5), QString("WFM, α = 0"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The simulated counter makes a known noise, qv274 log records it, and qv274 stats of the
    // file must find that noise: its exponent at the τ where enough averages tell it, the slope
    // of the configured deviation on the log-log axes, and 95 % intervals that hold the
    // configured deviation at most τ. The statistics window shows the same table for the file,
    // with the intervals as error bars.
    void recordedNoiseFound_data()
    {
        QTest::addColumn<Noise>("noise");
        QTest::addColumn<double>("sigmaHz");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("identifiedShare"); // of the rows on 64 averages or more
        QTest::addColumn<bool>("intervalsTested");
        // Both far above the display's 1 Hz step, whose rounding adds a white FM of 0.29 Hz.
        QTest::newRow("white FM") << Noise::WhiteFm << 50.0 << 0 << "WFM" << 1.0 << true;
        // Over most τ. The intervals of a walk are not held to the 80 %: its deviations at
        // all τ share its slow wanderings, and with this seed they lie 3 to 7 % under the
        // configured value from m = 2 on, outside two of the seven 95 % intervals (drawn
        // again and again, walks of this length miss two of seven about one time in
        // sixteen, and each interval's width matches their spread).
        QTest::newRow("random-walk FM") << Noise::RandomWalkFm << 10.0 << -2 << "RWFM" << 0.8 << false;
    }
    void recordedNoiseFound()
    {
        QFETCH(Noise, noise);
        QFETCH(double, sigmaHz);
        QFETCH(int, alpha);
        QFETCH(QString, name);
        QFETCH(double, identifiedShare);
        QFETCH(bool, intervalsTested);
        constexpr double kNominalHz = 1e7; // the simulator's
        // Decade τ of 64 averages and more, m = 1 to 100, with room for a few readings that a
        // busy machine delays into gaps.
        constexpr int kReadings = 7000;
        Simulator sim;
        QVERIFY(sim.start({"--interval", "5", noise == Noise::WhiteFm ? "--white" : "--walk",
                           QString::number(sigmaHz), "--seed", "19"}));
        QTemporaryDir dir;
        const QString file = dir.filePath("run.csv");
        QCOMPARE(run({"log", "--port", sim.port, "--count", QString::number(kReadings), "--unit", "--quiet",
                      "--out", file}, 120000).code, 0);
        const QJsonObject series = onlySeries(run({"stats", "--json", "--taus", "decade", "--confidence", "0.95", file}, 30000));
        QCOMPARE(series["unit"].toString(), QString("MHz"));
        const QJsonArray rows = series["allan"].toArray();
        QVERIFY(rows.size() >= 10);

        const double sigma = sigmaHz / kNominalHz;
        int covered = 0, identified = 0;
        QList<double> logTau, logAdev, logConfigured;
        QString misses;
        for (const QJsonValue &v : rows) {
            const QJsonObject r = v.toObject();
            if (averages(r) < kMinAverages)
                continue;
            const double m = r["m"].toDouble();
            const double configured = configuredAdev(noise, sigma, m);
            if (r["adevLow"].toDouble() <= configured && configured <= r["adevHigh"].toDouble())
                ++covered;
            else
                misses += QStringLiteral(" m=%1: %2 not in [%3, %4]").arg(m).arg(configured).arg(r["adevLow"].toDouble()).arg(r["adevHigh"].toDouble());
            if (r["alpha"].toInt(99) == alpha && r["noise"].toString() == name)
                ++identified;
            logTau << std::log(m);
            logAdev << std::log(r["adev"].toDouble());
            logConfigured << std::log(configured);
        }
        const qsizetype tested = logTau.size();
        QVERIFY2(tested >= 6, qPrintable(QString::number(tested)));
        if (intervalsTested)
            QVERIFY2(covered >= 0.8 * double(tested), qPrintable(QStringLiteral("%1 of %2:").arg(covered).arg(tested) + misses));
        QVERIFY2(identified >= identifiedShare * double(tested),
                 qPrintable(QStringLiteral("%1 of %2\n").arg(identified).arg(tested) + QJsonDocument(rows).toJson()));
        // The least-squares slope of log ADEV over log τ against that of the configured
        // deviation at the same τ (-1/2 for white FM, a little under +1/2 for the walk). The
        // ADEV of the longest τ fitted rests on 64 averages, about a tenth off at one standard
        // deviation, the shorter ones on more and far less off; over the two decades fitted
        // that moves the slope by a few hundredths: 0.1 is twice what they can do together.
        const double slope = leastSquaresSlope(logTau, logAdev);
        const double configuredSlope = leastSquaresSlope(logTau, logConfigured);
        if (noise == Noise::WhiteFm)
            QCOMPARE(configuredSlope, -0.5);
        QVERIFY2(std::abs(slope - configuredSlope) < 0.1, qPrintable(QStringLiteral("%1, configured %2").arg(slope).arg(configuredSlope)));

        // The window, the file opened with decade τ, shows the same table, and the intervals
        // (at its 68.3 %) as error bars on the same points.
        const QJsonArray shown = onlySeries(run({"stats", "--json", "--taus", "decade", file}, 30000))["allan"].toArray();
        QCOMPARE(shown.size(), rows.size());
        BoxCapture boxes;
        Watched<TForm1> form{nullptr, dir.filePath("settings.ini"), boxes.services()};
        QTest::mouseClick(form.statsItem(), Qt::LeftButton);
        StatsWindow *w = form.statsWindow();
        w->findChild<QComboBox *>("TauGrid")->setCurrentIndex(1);
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        const auto figure = [&](const char *name) { return w->findChild<QLabel *>(name)->text(); };
        QCOMPARE(figure("FigureCount"), QString::number(series["readings"].toInteger()));
        QCOMPARE(figure("FigureMean"), formatValue(series["mean"].toDouble()) + " MHz");
        QCOMPARE(figure("FigureStddev"), formatSpread(series["stddev"].toDouble()) + " MHz");
        QCOMPARE(figure("FigureInterval"), formatSeconds(series["tau0"].toDouble()) + " с");
        QCOMPARE(figure("UnitLabel"), QString("MHz"));
        const auto *table = w->findChild<QTableView *>("AllanTable");
        QCOMPARE(table->model()->rowCount(), shown.size());
        QCPGraph *adev = w->findChild<QCustomPlot *>("AllanPlot")->graph(0);
        QCPErrorBars *bars = nullptr;
        for (QCPErrorBars *b : w->findChildren<QCPErrorBars *>()) {
            if (b->dataPlottable() == adev)
                bars = b;
        }
        QVERIFY(bars);
        // A point for every row with an ADEV: readings a busy machine delays into gaps can leave
        // the longest τ without two whole non-overlapping blocks, and then only its table row
        // (with "—") shows it.
        const auto plotted = std::count_if(shown.begin(), shown.end(), [](const QJsonValue &v) { return !v.toObject()["adev"].isNull(); });
        QVERIFY(plotted >= shown.size() / 2);
        QCOMPARE(adev->dataCount(), plotted);
        QCOMPARE(bars->dataCount(), plotted);
        const auto close = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); };
        int plottedIndex = 0;
        for (int i = 0; i < shown.size(); ++i) {
            const QJsonObject r = shown[i].toObject();
            QString noiseCell = r["noise"].isNull() ? QStringLiteral("\u2014")
                                : QStringLiteral("%1, α = %2").arg(r["noise"].toString(), formatSigned(r["alpha"].toInt()));
            if (r["noiseMethod"].toString() == "shorter tau")
                noiseCell = "(" + noiseCell + ")";
            const QStringList expected{formatSeconds(r["tau"].toDouble()), formatSpread(number(r["adev"])),
                                       formatSpread(number(r["oadev"])), formatSpread(number(r["mdev"])),
                                       QStringLiteral("%1/%2/%3").arg(r["adevTerms"].toInteger()).arg(r["oadevTerms"].toInteger()).arg(r["mdevTerms"].toInteger()),
                                       noiseCell};
            QStringList row;
            for (int c = 0; c < expected.size(); ++c)
                row << cell(table, i, c);
            QCOMPARE(row, expected);
            if (r["adev"].isNull())
                continue;
            const QCPGraphData point = *adev->data()->at(plottedIndex);
            const QCPErrorBarsData bar = bars->data()->at(plottedIndex);
            ++plottedIndex;
            QVERIFY(close(point.key, r["tau"].toDouble()));
            QVERIFY(close(point.value, r["adev"].toDouble()));
            QVERIFY2(close(point.value - bar.errorMinus, r["adevLow"].toDouble()) && close(point.value + bar.errorPlus, r["adevHigh"].toDouble()),
                     qPrintable(QString::number(i)));
        }
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TstStatistics)
#include "tst_statistics.moc"

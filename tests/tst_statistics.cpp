// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics end to end: the simulated counter with white frequency noise, panel recording
// it with its statistics window open, and qv274 stats of the file the recording was saved to.

#include "panel/mainwindow.h"
#include "panel/statswindow.h"
#include "tests/support/simulator.h"
#include "tests/support/watched.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// A cell of a table as the view shows it.
static QString cell(const QTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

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
};

QTEST_MAIN(TstStatistics)
#include "tst_statistics.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/recordlog.h"
#include "lcd/tlcdline.h"
#include "panel/mainwindow.h"
#include "panel/statswindow.h"
#include "stats/format.h"
#include "tests/support/pty.h"
#include "tests/support/watched.h"
#include "toolkit/errorbox.h"
#include "toolkit/inifile.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QHeaderView>
#include <QStyleOption>
#include <QtTest>

namespace {

// The window paces its refreshes by what they cost; under the sanitizers on a busy machine one
// refresh can take a tenth of a second, and the next then waits several seconds.
constexpr int kRefreshWait = 30000;

// The main window on a pseudo-terminal playing the counter, and its statistics window.
struct Rig : BoxCapture
{
    QTemporaryDir folder;
    Pty pty;
    Watched<TForm1> form{nullptr, settingsFilePath(folder.path()), services()};
    QStringList saveAnswers;

    Rig()
    {
        form.setSaveDialog([this](QWidget *, const QString &) { return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst(); });
        form.findChild<QComboBox *>("sComboBox1")->setEditText(pty.path);
        QTest::mouseClick(form.findChild<QPushButton *>("Button1"), Qt::LeftButton);
    }
    StatsWindow *openStats()
    {
        QTest::mouseClick(form.statsItem(), Qt::LeftButton);
        return form.statsWindow();
    }
    StatsWindow *stats() const { return form.statsWindow(); }
    template <typename T = QLabel> T *get(const char *name) const { return stats()->findChild<T *>(name); }
    QString figure(const char *name) const { return get(name)->text(); }

    // Sends display lines and waits until the window's controller has taken them in.
    bool lines(const QList<QByteArray> &texts)
    {
        QByteArray chunk;
        for (const QByteArray &t : texts)
            chunk += t + "\r\n";
        const qint64 target = form.controller().bytesReceived() + chunk.size();
        return pty.send(chunk) && QTest::qWaitFor([&] { return form.controller().bytesReceived() >= target; }, 3000);
    }
    // One line a chunk, so that each one reaches the live display.
    bool eachLine(const QList<QByteArray> &texts)
    {
        for (const QByteArray &t : texts) {
            if (!lines({t}))
                return false;
        }
        return true;
    }
};

// Where the window takes its readings from.
enum class Source { Live, Recording, File };

// A cell of a table as the view shows it.
QString cell(const QTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

QList<QByteArray> mhzLines(const QList<int> &hz)
{
    QList<QByteArray> out;
    for (int v : hz)
        out << QByteArray("F  ") + QByteArray::number(10 + v * 1e-6, 'f', 6) + " MHz";
    return out;
}

// The figure rows of a report, the lines between the series line and the table.
QStringList figureRows(const QString &report)
{
    QStringList rows = report.split('\n');
    QStringList out;
    for (const QString &r : rows) {
        if (r.isEmpty())
            break;
        out << r;
    }
    return out.mid(2);
}

} // namespace

// Readings every 0.1 s from a file: a seeded white frequency noise (few readings: deviations
// within a decade; many: falling over two), a repeating pattern, or a steady drift (rising
// from the lower left corner).
enum Shape { Pattern, White, Drift };
QString deviationFile(Rig &rig, int count, int shape)
{
    QByteArray records;
    quint32 seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double v = shape == White   ? 10 + double(seed >> 24) * 1e-6
                         : shape == Drift ? 10 + i * 1e-6 + (seed >> 31) * 1e-6
                                          : 10 + (i * 37) % 11 * 1e-6; // Pattern
        records += recordLine(i, clockText(QTime(12, 0).addMSecs(100 * i)), QByteArray::number(v, 'f', 6));
    }
    const QString file = rig.folder.filePath(QStringLiteral("shape%1.csv").arg(shape));
    if (!writeRecordFile(file, records).ok())
        return {};
    return file;
}

class TstStatsWindow : public QObject
{
    Q_OBJECT
private slots:
    // A title-bar item after the others opens one non-modal window, made at the first click.
    void openedFromTheTitleBar()
    {
        Rig rig;
        QVERIFY(rig.form.link().isOpen());
        rig.form.show(); // laid out
        QCOMPARE(rig.form.statsItem()->toolTip(), QString("Статистика"));
        QVERIFY(rig.form.statsItem()->x() > rig.form.aboutItem()->x());
        QVERIFY(rig.form.statsItem()->x() > rig.form.settingsItem()->x());
        QVERIFY(!rig.form.findChild<StatsWindow *>()); // nothing until it is wanted
        StatsWindow *w = rig.openStats();
        QVERIFY(w && w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->windowTitle(), QString("Статистика"));
        QVERIFY(w->isWindow());
        QCOMPARE(rig.openStats(), w); // the same window again
    }

    // The figures of the lines since the reset, in the display's unit; the reset starts afresh.
    void liveFigures()
    {
        Rig rig;
        rig.openStats();
        QVERIFY(rig.eachLine(mhzLines({1, 3, 2, 4, 0})));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("5"), kRefreshWait);
        QCOMPARE(rig.figure("FigureMean"), formatValue(10.000002) + " MHz");
        QCOMPARE(rig.figure("FigureMin"), QString("10 MHz"));
        QCOMPARE(rig.figure("FigureMax"), QString("10.000004 MHz"));
        QCOMPARE(rig.figure("FigurePeakToPeak"), QString("4e-06 MHz"));
        QCOMPARE(rig.figure("FigureStddev"), formatSpread(std::sqrt(2.5) * 1e-6) + " MHz");
        QCOMPARE(rig.figure("FigureStddevFraction"), formatFraction(std::sqrt(2.5) / 10000002, FractionUnit::Ppm) + " ppm от среднего");

        rig.get<QComboBox>("FractionUnit")->setCurrentIndex(1);
        QCOMPARE(rig.figure("FigureStddevFraction"), formatFraction(std::sqrt(2.5) / 10000002, FractionUnit::Ppb) + " ppb от среднего");
        QLineEdit *nominal = rig.get<QLineEdit>("NominalEdit");
        nominal->setText("10");
        emit nominal->editingFinished();
        QCOMPARE(rig.figure("FigureMeanOffset"), QString("+200 ppb")); // 2 Hz of 10 MHz
        QCOMPARE(rig.figure("FigureMinFraction"), QString("+0 ppb"));
        // The same nominal with an exponent, as the command line takes it.
        nominal->clear();
        emit nominal->editingFinished();
        nominal->setText("1e1");
        emit nominal->editingFinished();
        QCOMPARE(nominal->text(), QString("1e1"));
        QCOMPARE(rig.figure("FigureMeanOffset"), QString("+200 ppb"));

        QTest::mouseClick(rig.get<QPushButton>("ResetButton"), Qt::LeftButton);
        QCOMPARE(rig.figure("FigureCount"), QString("0"));
        QVERIFY(rig.eachLine(mhzLines({7})));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("1"), kRefreshWait);
    }

    // One reading has no spread: a dash, not 0, which would claim a perfect source.
    void oneReadingHasNoSpread()
    {
        Rig rig;
        rig.openStats();
        QVERIFY(rig.eachLine(mhzLines({1})));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("1"), kRefreshWait);
        QCOMPARE(rig.figure("FigureStddev"), QString("\u2014"));
        QCOMPARE(rig.figure("FigureStddevFraction"), QString("\u2014 ppm от среднего"));
    }

    // A line cut between its CR and its LF is one reading, not two.
    void lineCutAtItsEnd()
    {
        Rig rig;
        rig.openStats();
        QVERIFY(rig.eachLine(mhzLines({1})));
        const QByteArray line = mhzLines({2}).first();
        QVERIFY(rig.pty.send(line + "\r"));
        QTRY_COMPARE(rig.form.frontPanel().liveLcd->text(), line + "\r");
        QVERIFY(rig.lines({}) && rig.pty.send("\n"));
        QTRY_COMPARE(rig.form.frontPanel().liveLcd->text(), line);
        rig.stats()->refresh();
        QCOMPARE(rig.figure("FigureCount"), QString("2"));
    }

    // Closed, the window takes no readings and runs no timer; open again, it goes on.
    void closedCostsNothing()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        QVERIFY(rig.eachLine(mhzLines({1, 2})));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("2"), kRefreshWait);
        QVERIFY(w->findChild<QTimer *>("StatsRefresh")->isActive());
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(w->findChild<QTimer *>("StatsRefresh"));
        const auto timers = w->findChildren<QTimer *>();
        for (QTimer *t : timers)
            QVERIFY(!t->isActive());
        QVERIFY(rig.eachLine(mhzLines({3, 4, 5})));
        rig.openStats();
        QVERIFY(rig.eachLine(mhzLines({6})));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("3"), kRefreshWait);
    }

    // Another unit or a line without a reading begins a new series, and the window says why.
    void newSeriesSaysWhy()
    {
        Rig rig;
        rig.openStats();
        QVERIFY(rig.eachLine(mhzLines({1, 2})));
        QVERIFY(rig.eachLine({"P  99.999990 ns ", "P  99.999991 ns "}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("2"), kRefreshWait);
        QCOMPARE(rig.figure("SeriesLabel"), QString("Серия 2, начата при смене единицы: MHz → ns."));
        QCOMPARE(rig.figure("FigureMean"), formatValue(99.9999905) + " ns");
        QVERIFY(rig.eachLine({"MENU            ", "P  99.999992 ns "}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("SeriesLabel"), QString("Серия 3, начата после строки без отсчёта «MENU»."), kRefreshWait);
        QCOMPARE(rig.figure("FigureCount"), QString("1"));
    }

    // The current recording, and the record file it was saved to read back: the same figures,
    // the same table.
    void recordingAndItsFileAgree()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        QTest::mouseClick(rig.get<QRadioButton>("SourceRecording"), Qt::LeftButton);
        rig.form.controller().setRecording(true);
        QList<int> hz;
        for (int i = 0; i < 40; ++i)
            hz << (i * 7919) % 13;
        for (const QByteArray &chunk : mhzLines(hz))
            QVERIFY(rig.lines({chunk}));
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("40"), kRefreshWait);
        w->refresh();
        const QString live = w->reportText();
        QVERIFY(live.contains("Статистика: текущая запись"));

        const QString file = rig.folder.filePath("run.csv");
        rig.saveAnswers << file;
        rig.form.controller().setRecording(false);
        QVERIFY(QFile::exists(file));
        w->refresh(); // the saved recording stays shown
        QCOMPARE(rig.figure("FigureCount"), QString("40"));

        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        QCOMPARE(rig.figure("FileLabel"), QString("Файл: run.csv"));
        QVERIFY(!rig.get<QRadioButton>("SourceRecording")->isChecked());
        const QString read = w->reportText();
        QCOMPARE(figureRows(read), figureRows(live));
        QCOMPARE(read.section("Девиация Аллана", 1), live.section("Девиация Аллана", 1));
        QVERIFY(read.contains("τ, с\tADEV\tOADEV\tMDEV"));

        // Copied as it is shown.
        w->copyReport();
        QCOMPARE(QGuiApplication::clipboard()->text(), read);
    }

    // Every source names the unit of its readings beside the nominal and on the strip chart's
    // axis, and in every figure that has one; records that keep only the number (panel's own
    // record files, and so the current recording) say that no unit was recorded rather than
    // show bare numbers as if they had none. Times are in seconds and fractions in ppm in all.
    void unitsInEveryView_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("unitColumn"); // of the file
        QTest::addColumn<QString>("unit");    // as the window names it
        QTest::addColumn<QString>("suffix");  // after each value
        QTest::newRow("live") << Source::Live << false << "MHz" << " MHz";
        QTest::newRow("current recording") << Source::Recording << false << "единица не записана" << "";
        QTest::newRow("file with units") << Source::File << true << "MHz" << " MHz";
        QTest::newRow("file without units") << Source::File << false << "единица не записана" << "";
    }
    void unitsInEveryView()
    {
        QFETCH(Source, source);
        QFETCH(bool, unitColumn);
        QFETCH(QString, unit);
        QFETCH(QString, suffix);
        Rig rig;
        StatsWindow *w = rig.openStats();
        const QList<int> hz{0, 2, 4, 2};
        if (source == Source::Live) {
            QVERIFY(rig.eachLine(mhzLines(hz)));
        } else if (source == Source::Recording) {
            QTest::mouseClick(rig.get<QRadioButton>("SourceRecording"), Qt::LeftButton);
            rig.form.controller().setRecording(true);
            QVERIFY(rig.eachLine(mhzLines(hz)));
        } else {
            QByteArray records;
            for (int i = 0; i < hz.size(); ++i) {
                QByteArray line = recordLine(i, clockText(QTime(12, 0).addMSecs(100 * i)), QByteArray::number(10 + hz[i] * 1e-6, 'f', 6));
                if (unitColumn)
                    line.insert(line.size() - 2, ";MHz");
                records += line;
            }
            const QString file = rig.folder.filePath("units.csv");
            QVERIFY(writeRecordFile(file, records).ok());
            w->setOpenDialog([&](QWidget *) { return file; });
            w->openFile();
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.figure("FigureCount"), QString("4"), kRefreshWait);
        QCOMPARE(rig.figure("UnitLabel"), unit);
        QCOMPARE(rig.get<QCustomPlot>("StripChart")->yAxis->label(), "Отсчёт, " + unit);
        QCOMPARE(rig.figure("FigureMean"), formatValue(10.000002) + suffix);
        QCOMPARE(rig.figure("FigureMin"), "10" + suffix);
        QCOMPARE(rig.figure("FigurePeakToPeak"), "4e-06" + suffix);
        QCOMPARE(rig.figure("FigurePeakToPeakFraction"), formatFraction(4.0 / 10000002, FractionUnit::Ppm) + " ppm");
        QVERIFY(rig.figure("FigureInterval").endsWith(" с"));
        QVERIFY(rig.figure("FigureCountFraction").endsWith(" с"));
        QCOMPARE(rig.get<QTableView>("AllanTable")->model()->headerData(0, Qt::Horizontal).toString(), QString("τ, с"));
        QCOMPARE(rig.get<QCustomPlot>("AllanPlot")->xAxis->label(), QString("τ, с"));
        if (source == Source::Recording) {
            rig.saveAnswers << rig.folder.filePath("run.csv");
            rig.form.controller().setRecording(false);
        }
    }

    // The log-log plot and the table hold the same averaging times.
    void allanPlotAndTable()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        QByteArray records;
        for (int i = 0; i < 64; ++i)
            records += recordLine(i, clockText(QTime(12, 0).addMSecs(100 * i)), QByteArray::number(10 + (i * 37) % 11 * 1e-6, 'f', 6));
        const QString file = rig.folder.filePath("regular.csv");
        QVERIFY(writeRecordFile(file, records).ok());
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        QCOMPARE(rig.figure("FigureCount"), QString("64"));
        QCOMPARE(rig.figure("FigureInterval"), QString("0.1 с"));
        auto *table = rig.get<QTableView>("AllanTable");
        auto *plot = rig.get<QCustomPlot>("AllanPlot");
        QCOMPARE(table->model()->rowCount(), 6); // tau = 0.1 s to 3.2 s
        QCOMPARE(cell(table, 5, 0), QString("3.2"));
        QCOMPARE(plot->graph(1)->dataCount(), 6); // overlapping: a point each
        QCOMPARE(plot->graph(1)->data()->at(5)->key, 3.2);
        QCOMPARE(plot->xAxis->scaleType(), QCPAxis::stLogarithmic);
        QCOMPARE(plot->yAxis->scaleType(), QCPAxis::stLogarithmic);
        QCOMPARE(rig.get<QCustomPlot>("StripChart")->graph(0)->dataCount(), 64);
    }

    // Each tick of the log axes is labelled with its own value, every decade in range among
    // them, and the legend lies beside the data, never over it.
    void logAxesTellTheTruth_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shape");
        QTest::newRow("within a decade") << 64 << int(White);
        QTest::newRow("falling over decades") << 4096 << int(White);
        QTest::newRow("rising from the lower left") << 1024 << int(Drift);
    }
    void logAxesTellTheTruth()
    {
        QFETCH(int, count);
        QFETCH(int, shape);
        Rig rig;
        StatsWindow *w = rig.openStats();
        const QString file = deviationFile(rig, count, shape);
        QVERIFY(!file.isEmpty());
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        auto *plot = rig.get<QCustomPlot>("AllanPlot");
        QVERIFY(plot->graph(0)->dataCount() > 4);
        for (QCPAxis *axis : {plot->xAxis, plot->yAxis}) {
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            QVERIFY2(ticks.size() >= 2, qPrintable(QString::number(ticks.size())));
            QCOMPARE(labels.size(), ticks.size());
            for (int i = 0; i < ticks.size(); ++i) {
                bool ok = false;
                const double read = labels[i].toDouble(&ok);
                QVERIFY2(ok && std::abs(read - ticks[i]) <= 1e-9 * ticks[i],
                         qPrintable(QString("tick %1 labelled \"%2\"").arg(ticks[i]).arg(labels[i])));
            }
            // Neighbouring labels do not run into each other.
            const QFontMetrics metrics(axis->tickLabelFont());
            for (int i = 1; i < ticks.size(); ++i) {
                const double apart = std::abs(axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1]));
                const double room = axis->orientation() == Qt::Vertical
                                        ? metrics.height()
                                        : (metrics.horizontalAdvance(labels[i]) + metrics.horizontalAdvance(labels[i - 1])) / 2.0;
                QVERIFY2(apart >= room, qPrintable(QString("\"%1\" and \"%2\" %3 pixels apart").arg(labels[i - 1], labels[i]).arg(apart)));
            }
            const QCPRange range = axis->range();
            for (int k = -20; k <= 20; ++k) {
                const double decade = std::pow(10.0, k);
                if (!range.contains(decade))
                    continue;
                QVERIFY2(std::any_of(ticks.begin(), ticks.end(), [&](double t) { return std::abs(t - decade) <= 1e-9 * decade; }),
                         qPrintable(QString("decade %1 not labelled").arg(decade)));
            }
        }
        QVERIFY(plot->legend->visible());
        const QRect legend = plot->legend->outerRect();
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < plot->graph(k)->dataCount(); ++i) {
                const auto d = plot->graph(k)->data()->at(i);
                const QPointF at(plot->xAxis->coordToPixel(d->key), plot->yAxis->coordToPixel(d->value));
                QVERIFY2(!legend.contains(at.toPoint()), qPrintable(QString("graph %1 point %2 under the legend").arg(k).arg(i)));
            }
        }
    }

    // The plot shows the kind chosen, from the same table, with its own axis name and legend.
    void plotChoice()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        const QString file = deviationFile(rig, 64, Pattern);
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        auto *plot = rig.get<QCustomPlot>("AllanPlot");
        auto *choice = rig.get<QComboBox>("PlotChoice");
        QCOMPARE(plot->legend->itemCount(), 3);
        const StabilityTable table = w->model().shown()->stability();
        const double ref = w->model().summary()->reference;
        const struct { const char *title; Deviation kind; int legend; QString axis; } cases[] = {
            {"TDEV", Deviation::Tdev, 1, "σx(τ), с"},
            {"HDEV, OHDEV", Deviation::Hdev, 2, "Hσy(τ)"},
            {"MDEV", Deviation::Mdev, 1, "mod σy(τ)"},
            {"TOTDEV", Deviation::Totdev, 1, "σtotal(τ)"},
        };
        for (const auto &c : cases) {
            choice->setCurrentIndex(choice->findText(c.title));
            QCOMPARE(plot->legend->itemCount(), c.legend);
            QCOMPARE(plot->yAxis->label(), c.axis);
            QCOMPARE(plot->graph(0)->name(), QString(c.title).section(',', 0, 0));
            QCOMPARE(plot->graph(0)->data()->at(0)->key, table.rows[0].tau);
            QCOMPARE(plot->graph(0)->data()->at(0)->value, fractionOf(table.rows[0], ref)[c.kind].value);
            if (c.legend == 1)
                QCOMPARE(plot->graph(1)->dataCount(), 0);
        }
    }

    // The taus of the table as chosen: a grid, or a list in reading intervals; a text that is
    // no list leaves the grid in force.
    void tauChoice_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("taus");
        QTest::addColumn<int>("points"); // of the overlapping deviation: where it has terms
        QTest::newRow("octaves") << 0 << QString() << QStringList{"0.1", "0.2", "0.4", "0.8", "1.6", "3.2"} << 6;
        QTest::newRow("decades") << 1 << QString() << QStringList{"0.1", "0.2", "0.5", "1", "2"} << 5;
        // 64 readings: tau = 100 intervals stays in the table, without a value.
        QTest::newRow("list") << 0 << "1,10,100" << QStringList{"0.1", "1", "10"} << 2;
        QTest::newRow("not a list") << 1 << "1,x" << QStringList{"0.1", "0.2", "0.5", "1", "2"} << 5;
    }
    void tauChoice()
    {
        QFETCH(int, grid);
        QFETCH(QString, list);
        QFETCH(QStringList, taus);
        QFETCH(int, points);
        Rig rig;
        StatsWindow *w = rig.openStats();
        const QString file = deviationFile(rig, 64, Pattern);
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        rig.get<QComboBox>("TauGrid")->setCurrentIndex(grid);
        auto *field = rig.get<QLineEdit>("TauList");
        field->setText(list);
        emit field->editingFinished();
        auto *table = rig.get<QTableView>("AllanTable");
        QStringList shown;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            shown << cell(table, r, 0);
        QCOMPARE(shown, taus);
        QCOMPARE(rig.get<QCustomPlot>("AllanPlot")->graph(1)->dataCount(), points);
        if (list == "1,x")
            QVERIFY(field->text().isEmpty());
    }

    // The table names the noise type of each tau with its exponent: white frequency noise is
    // WFM, alpha = 0, over most taus.
    void noiseColumn()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        const QString file = deviationFile(rig, 4096, White);
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        auto *table = rig.get<QTableView>("AllanTable");
        const int column = table->model()->columnCount() - 1;
        QCOMPARE(table->model()->headerData(column, Qt::Horizontal).toString(), QString("Шум"));
        int white = 0;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            white += cell(table, r, column).remove('(').remove(')') == "WFM, α = 0";
        QVERIFY2(white * 4 >= table->model()->rowCount() * 3, qPrintable(QString("%1 of %2").arg(white).arg(table->model()->rowCount())));
    }

    // With the check box the fitted line comes off before the deviations: a steady drift no
    // longer lifts the long taus; without it, it does again.
    void removeDrift()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        const QString file = deviationFile(rig, 1024, Drift);
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        QCPGraph *adev = rig.get<QCustomPlot>("AllanPlot")->graph(0);
        const auto lastAdev = [adev] { return adev->data()->at(adev->dataCount() - 1)->value; };
        const double kept = lastAdev();
        auto *box = rig.get<QCheckBox>("RemoveDrift");
        box->setChecked(true);
        const double removed = lastAdev();
        QVERIFY2(removed < kept / 10, qPrintable(QString("%1 of %2").arg(removed).arg(kept)));
        box->setChecked(false);
        QCOMPARE(lastAdev(), kept);
    }

    // The fitted drift per hour and per day, from ten minutes of readings or more; a dash
    // for a shorter run, not a figure extrapolated from seconds.
    void driftPerHourAndDay_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nine minutes") << 9 << false;
        QTest::newRow("ten minutes") << 10 << true;
    }
    void driftPerHourAndDay()
    {
        QFETCH(int, minutes);
        QFETCH(bool, shown);
        Rig rig;
        StatsWindow *w = rig.openStats();
        QByteArray records;
        for (int i = 0; i <= minutes; ++i) // 1 Hz more each minute
            records += recordLine(i, clockText(QTime(12, 0).addSecs(60 * i)), QByteArray::number(10 + i * 1e-6, 'f', 6));
        const QString file = rig.folder.filePath("drift.csv");
        QVERIFY(writeRecordFile(file, records).ok());
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        const QString hour = rig.figure("FigureDrift");
        const QString day = rig.figure("FigureDriftPerDay");
        if (!shown) {
            QCOMPARE(hour, QString("\u2014"));
            QCOMPARE(day, QString("\u2014"));
            return;
        }
        const double perHour = hour.section(' ', 0, 0).toDouble();
        const double perDay = day.section(' ', 0, 0).toDouble();
        QVERIFY2(std::abs(perHour - 60e-6) < 1e-9, qPrintable(hour));
        QVERIFY2(std::abs(perDay - 1440e-6) < 1e-8, qPrintable(day));
    }

    // Missing readings break the strip chart's line: no straight line across the gap.
    void stripBreaksAtGaps()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        QByteArray records;
        int n = 0;
        for (int i = 0; i < 40; ++i) {
            const int ms = 100 * i + (i >= 20 ? 1000 : 0); // ten readings missing after the 20th
            records += recordLine(n++, clockText(QTime(12, 0).addMSecs(ms)), QByteArray::number(10 + i % 3 * 1e-6, 'f', 6));
        }
        const QString file = rig.folder.filePath("gap.csv");
        QVERIFY(writeRecordFile(file, records).ok());
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        QCOMPARE(rig.figure("FigureGaps"), QString("1"));
        QCPGraph *g = rig.get<QCustomPlot>("StripChart")->graph(0);
        QCOMPARE(g->dataCount(), 41);
        int breaks = 0;
        for (int i = 0; i < g->dataCount(); ++i) {
            if (std::isnan(g->data()->at(i)->value)) {
                ++breaks;
                QVERIFY(g->data()->at(i)->key > 1.9 && g->data()->at(i)->key < 2.9);
            }
        }
        QCOMPARE(breaks, 1);
    }

    // A file read back says what it skipped and why its series began; the nominal typed for
    // the readings shown before does not carry over to it.
    void fileAsItWasRead()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        QLineEdit *nominal = rig.get<QLineEdit>("NominalEdit");
        nominal->setText("10");
        emit nominal->editingFinished();
        const QString file = rig.folder.filePath("fallback.csv");
        // Daylight saving time ends during the recording; a full disk cut its last record.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0;2:59:59,0;10,000000\r\n1;2:59:59,500;10,000001\r\n"
                "2;2:0:0,0;10,000002\r\n3;2:0:0,500;10,000004\r\n4;2:0:1,0;10,0");
        f.close();
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        QCOMPARE(rig.figure("FileLabel"), QString("Файл: fallback.csv; пропущено строк: 1 (последняя не дописана)"));
        QCOMPARE(rig.figure("SeriesLabel"), QString("Серия 2, начата после перевода часов назад на 3599.5 с."));
        QCOMPARE(rig.figure("FigureCount"), QString("2"));
        QCOMPARE(rig.figure("FigureMean"), formatValue(10.000003));
        QVERIFY(nominal->text().isEmpty());
        QCOMPARE(rig.figure("FigureMeanOffset"), QString("номинал не задан"));
    }

    // A folder, a FIFO or a device is no record file: refused at once, and said so.
    void notAFile()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        QVERIFY(QDir(rig.folder.path()).mkdir("folder.csv"));
        w->setOpenDialog([&](QWidget *) { return rig.folder.filePath("folder.csv"); });
        w->openFile();
        QCOMPARE(rig.boxes.size(), 1);
        QVERIFY2(rig.boxes.first().endsWith("Это не обычный файл."), qPrintable(rig.boxes.first()));
        QVERIFY(rig.get<QRadioButton>("SourceSinceReset")->isChecked());
    }

    // The plots take the room and the table stays as wide as its columns, from the smallest
    // window to a large one; the series chooser shows all of its text.
    void layoutAtBothEnds()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        // Two series, a line without a reading between them: the chooser offers both.
        QByteArray records;
        for (int i = 0; i < 129; ++i)
            records += recordLine(i, clockText(QTime(12, 0).addMSecs(100 * i)),
                                  i == 64 ? QByteArray() : QByteArray::number(10 + (i * 37) % 11 * 1e-6, 'f', 6));
        const QString file = rig.folder.filePath("two.csv");
        QVERIFY(writeRecordFile(file, records).ok());
        w->setOpenDialog([&](QWidget *) { return file; });
        w->openFile();
        auto *chooser = rig.get<QComboBox>("SeriesChoice");
        QTRY_VERIFY(chooser->isVisible());
        auto textRoom = [chooser] {
            QStyleOptionComboBox option;
            option.initFrom(chooser);
            return chooser->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, chooser)
                .width();
        };
        const int textWidth = chooser->fontMetrics().horizontalAdvance(chooser->currentText());
        QTRY_VERIFY2(textRoom() >= textWidth, qPrintable(QString("%1 pixels for \"%2\"")
                                                           .arg(textRoom()).arg(chooser->currentText())));
        auto *table = rig.get<QTableView>("AllanTable");
        QVERIFY(table->model()->rowCount() > 0);
        auto *strip = rig.get<QCustomPlot>("StripChart");
        auto *allan = rig.get<QCustomPlot>("AllanPlot");

        w->resize(1, 1); // the smallest the window can be: it fits a 1280-pixel-wide screen
        QTRY_VERIFY2(w->width() < 1280, qPrintable(QString::number(w->width())));
        QTRY_VERIFY2(table->viewport()->width() >= table->horizontalHeader()->length(),
                     qPrintable(QString("%1 of %2 pixels of columns").arg(table->viewport()->width())
                                    .arg(table->horizontalHeader()->length())));

        w->resize(1900, 1000);
        QTRY_COMPARE(w->width(), 1900);
        QTRY_VERIFY(strip->width() > 600);
        QVERIFY2(allan->width() > table->width() && strip->width() > table->width(),
                 qPrintable(QString("plots %1 and %2, table %3").arg(strip->width()).arg(allan->width()).arg(table->width())));
        QVERIFY(table->viewport()->width() >= table->horizontalHeader()->length());
    }

    void unreadableFile()
    {
        Rig rig;
        StatsWindow *w = rig.openStats();
        w->setOpenDialog([&](QWidget *) { return rig.folder.filePath("missing.csv"); });
        w->openFile();
        QCOMPARE(rig.boxes.size(), 1);
        QVERIFY(rig.boxes.first().startsWith("Не удалось прочитать файл"));
        QVERIFY(rig.get<QRadioButton>("SourceSinceReset")->isChecked());
    }
};

QTEST_MAIN(TstStatsWindow)
#include "tst_statswindow.moc"

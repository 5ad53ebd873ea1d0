// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/statswindow.h"

#include "controller/panelcontroller.h"
#include "panel/stabilityplot.h"
#include "panel/stripchart.h"
#include "stats/reading.h"
#include "stats/stabilitytablemodel.h"
#include "toolkit/cp1251.h"
#include "toolkit/errorbox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The object names of the figure rows' labels, in the order of StatsReport::Figure; each
// row's fraction label adds "Fraction".
const char *const kFigureObjects[StatsReport::FigureCount] = {
    "FigureCount",      "FigureMean",  "FigureMeanOffset",   "FigureStddev",   "FigureMin",  "FigureMax",
    "FigurePeakToPeak", "FigureDrift", "FigureDriftPerDay", "FigureInterval", "FigureGaps",
};

} // namespace

QString runRecordOpenDialog(QWidget *parent, const QString &folder)
{
    QFileDialog dialog(parent, "Открыть запись", folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter("Файл CSV (*.csv)");
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the same dialog on every desktop
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

StatsWindow::StatsWindow(PanelController &controller, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(controller), m_openDialog([](QWidget *parent) { return runRecordOpenDialog(parent); })
{
    setObjectName("StatsWindow");
    setWindowTitle("Статистика");
    // build() creates every control before the model starts, so the since-reset radio button it
    // checks matches the source that startLive() selects below.
    build();
    m_refresh.setParent(this); // a child, so that it can be found
    m_refresh.setObjectName("StatsRefresh");
    // Single-shot: each refresh schedules the next one itself through scheduleRefresh(), so the
    // interval can change from one refresh to the next.
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &StatsWindow::refresh);
    m_model.startLive();
    // Started right after the live source, so the time of each live reading counts from the moment
    // the source began.
    m_clock.start();
    m_report = statsReport(m_model, m_allan, m_fraction, Cp1251::toUnicode); // the empty window, until the first refresh
}

void StatsWindow::build()
{
    auto *col = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    menu->setObjectName("StatsMenu");
    QMenu *file = menu->addMenu("Файл");
    QAction *open = file->addAction("Открыть...", this, &StatsWindow::openFile);
    open->setObjectName("OpenAction");
    open->setShortcut(QKeySequence::Open);
    QAction *copy = file->addAction("Копировать как текст", this, &StatsWindow::copyReport);
    copy->setObjectName("CopyAction");
    file->addSeparator();
    file->addAction("Закрыть", this, &QWidget::close);
    col->setMenuBar(menu);

    auto *sources = new QHBoxLayout;
    // The group makes the two radio buttons exclusive; openFile() lifts this for a moment to
    // uncheck both.
    m_sourceGroup = new QButtonGroup(this);
    m_sinceReset = new QRadioButton("С момента сброса", this);
    m_sinceReset->setObjectName("SourceSinceReset");
    m_sinceReset->setChecked(true);
    m_recording = new QRadioButton("Текущая запись", this);
    m_recording->setObjectName("SourceRecording");
    m_sourceGroup->addButton(m_sinceReset);
    m_sourceGroup->addButton(m_recording);
    // clicked, not toggled: setChecked() in reset() and openFile() emits no clicked, so only a
    // user's click lands here. Clicking the button that is already checked still restarts that
    // source.
    connect(m_sinceReset, &QRadioButton::clicked, this, [this] { chooseSource(StatsModel::Source::SinceReset); });
    connect(m_recording, &QRadioButton::clicked, this, [this] { chooseSource(StatsModel::Source::Recording); });
    auto *resetButton = new QPushButton("Сброс", this);
    resetButton->setObjectName("ResetButton");
    connect(resetButton, &QPushButton::clicked, this, &StatsWindow::reset);
    auto *copyButton = new QPushButton("Копировать", this);
    copyButton->setObjectName("CopyButton");
    connect(copyButton, &QPushButton::clicked, this, &StatsWindow::copyReport);
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName("FileLabel");
    sources->addWidget(m_sinceReset);
    sources->addWidget(m_recording);
    sources->addWidget(m_fileLabel, 1);
    sources->addWidget(resetButton);
    sources->addWidget(copyButton);
    col->addLayout(sources);

    auto *reference = new QHBoxLayout;
    reference->addWidget(new QLabel("Номинал:", this));
    m_nominal = new QLineEdit(this);
    m_nominal->setObjectName("NominalEdit");
    m_nominal->setPlaceholderText("по среднему");
    m_nominal->setMaximumWidth(160);
    connect(m_nominal, &QLineEdit::editingFinished, this, &StatsWindow::nominalEdited);
    reference->addWidget(m_nominal);
    m_unitLabel = new QLabel(this);
    m_unitLabel->setObjectName("UnitLabel");
    reference->addWidget(m_unitLabel);
    reference->addSpacing(16);
    reference->addWidget(new QLabel("Доли:", this));
    m_fractionUnit = new QComboBox(this);
    m_fractionUnit->setObjectName("FractionUnit");
    m_fractionUnit->addItems({"ppm", "ppb"});
    // Index 1 is ppb and any other index ppm. Only the wording against the reference changes, so
    // the Allan table is not recomputed.
    connect(m_fractionUnit, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_fraction = i == 1 ? FractionUnit::Ppb : FractionUnit::Ppm;
        showReferenced();
    });
    reference->addWidget(m_fractionUnit);
    reference->addSpacing(16);
    m_seriesChoice = new QComboBox(this);
    m_seriesChoice->setObjectName("SeriesChoice");
    m_seriesChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents); // its whole text shows
    // activated fires only on a user's choice, not on the clear(), addItem() and setCurrentIndex()
    // of showSeriesChoice(), so a refresh never feeds back into showSeries().
    connect(m_seriesChoice, &QComboBox::activated, this, [this](int i) {
        m_model.showSeries(i);
        refresh();
    });
    reference->addWidget(m_seriesChoice);
    reference->addSpacing(16);
    reference->addWidget(new QLabel("График:", this));
    m_plotChoice = new QComboBox(this);
    m_plotChoice->setObjectName("PlotChoice");
    // showPlot() passes this combo's index straight to StabilityPlot::showTable(), so the items
    // keep the order of choiceTitles().
    m_plotChoice->addItems(StabilityPlot::choiceTitles());
    reference->addWidget(m_plotChoice);
    reference->addStretch(1);
    col->addLayout(reference);

    auto *stability = new QHBoxLayout;
    stability->addWidget(new QLabel("τ:", this));
    m_tauGrid = new QComboBox(this);
    m_tauGrid->setObjectName("TauGrid");
    // The order of these items matches grids[] in stabilityChosen(): 0 octaves, 1 decades, 2 all.
    m_tauGrid->addItems({"октавы (1, 2, 4...)", "декады (1, 2, 5, 10...)", "все"});
    connect(m_tauGrid, &QComboBox::currentIndexChanged, this, &StatsWindow::stabilityChosen);
    stability->addWidget(m_tauGrid);
    m_tauList = new QLineEdit(this);
    m_tauList->setObjectName("TauList");
    m_tauList->setPlaceholderText("или список: 1,10,100");
    m_tauList->setToolTip("Времена усреднения в интервалах между отсчётами");
    m_tauList->setMaximumWidth(200);
    connect(m_tauList, &QLineEdit::editingFinished, this, &StatsWindow::stabilityChosen);
    stability->addWidget(m_tauList);
    stability->addSpacing(16);
    m_removeDrift = new QCheckBox("Убрать линейный дрейф", this);
    m_removeDrift->setObjectName("RemoveDrift");
    m_removeDrift->setToolTip("Вычесть прямую, подобранную по отсчётам, перед расчётом девиаций");
    connect(m_removeDrift, &QCheckBox::toggled, this, &StatsWindow::stabilityChosen);
    stability->addWidget(m_removeDrift);
    stability->addStretch(1);
    col->addLayout(stability);

    m_seriesLabel = new QLabel(this);
    m_seriesLabel->setObjectName("SeriesLabel");
    col->addWidget(m_seriesLabel);

    auto *figures = new QFormLayout;
    // One row per figure in the order of StatsReport::Figure. Entry i of m_figures is filled from
    // m_report.figures[i] in showFigures().
    for (int i = 0; i < StatsReport::FigureCount; ++i) {
        auto *row = new QHBoxLayout;
        auto *value = new QLabel(this);
        value->setObjectName(kFigureObjects[i]);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(180);
        auto *fraction = new QLabel(this);
        fraction->setObjectName(QString(kFigureObjects[i]) + "Fraction");
        fraction->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(value);
        row->addWidget(fraction, 1);
        figures->addRow(StatsReport::figureName(StatsReport::Figure(i)) + ":", row);
        m_figures.append(qMakePair(value, fraction));
    }
    col->addLayout(figures);

    // The splitter's children are strip chart (0), stability plot (1) and table (2), the indexes
    // that the stretch factors below use.
    auto *plots = new QSplitter(Qt::Horizontal, this);
    m_strip = new StripChart(plots);
    m_allanPlot = new StabilityPlot(plots);
    connect(m_plotChoice, &QComboBox::currentIndexChanged, this, &StatsWindow::showPlot);

    m_tableModel = new StabilityTableModel(this);
    m_table = new QTableView(plots);
    m_table->setObjectName("AllanTable");
    m_table->setModel(m_tableModel);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The table is as wide as its columns, never narrower; the plots take the rest.
    auto fitTable = [table = m_table] {
        const QAbstractItemView *view = table; // where the column's size hint is public
        int columns = 0;
        // Each column takes the larger of its header's hint and its cells' hint, so neither the
        // title nor a value is clipped.
        for (int i = 0; i < table->model()->columnCount(); ++i)
            columns += qMax(table->horizontalHeader()->sectionSizeHint(i), view->sizeHintForColumn(i));
        // For example, columns totalling 300 px, a 1 px frame and a 15 px scroll bar give 300 + 2
        // + 15 = 317 px. The scroll bar is counted even when hidden, so a growing table needs no
        // wider fit later.
        const int width = columns + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
        // Set only on a change, so a refresh that leaves the widths alone causes no relayout.
        if (width != table->minimumWidth())
            table->setMinimumWidth(width);
    };
    // Once per turn of the event loop, however many cells a refresh set. Bound to the header,
    // which goes before the model when the table is destroyed: the model's last signals then
    // reach no half-destroyed table.
    QHeaderView *header = m_table->horizontalHeader();
    auto *fitLater = new QTimer(header);
    fitLater->setObjectName("TableFit");
    fitLater->setSingleShot(true);
    // Each start() restarts the zero-interval timer, so any number of model signals in one turn
    // lead to one fit on the next turn.
    connect(fitLater, &QTimer::timeout, header, fitTable);
    QAbstractItemModel *tableModel = m_table->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(tableModel, signal, fitLater, qOverload<>(&QTimer::start));
    connect(tableModel, &QAbstractItemModel::dataChanged, fitLater, qOverload<>(&QTimer::start));
    connect(tableModel, &QAbstractItemModel::modelReset, fitLater, qOverload<>(&QTimer::start));
    // Fitted once now, for the headers of the empty table.
    fitTable();
    // Kept so that hideEvent() can do a pending fit at once.
    m_fitTable = fitTable;
    m_fitLater = fitLater;
    // The table may grow past the width fitTable sets but not shrink below it.
    m_table->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    plots->setStretchFactor(0, 1);
    plots->setStretchFactor(1, 1);
    // Stretch 0 gives all extra width to the two plots, in equal parts.
    plots->setStretchFactor(2, 0);
    // No pane can be dragged to nothing, so the table's minimum width always holds.
    plots->setChildrenCollapsible(false);
    col->addWidget(plots, 1);
    resize(1100, 640);
}

void StatsWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Readings are taken only while the window is open: a closed window costs nothing.
    if (!m_lineConnection)
        m_lineConnection = connect(&m_controller, &PanelController::lineCompleted, this, &StatsWindow::takeLine);
    // The end of a recording empties the record list once it is saved: its last records are
    // read before that.
    if (!m_stateConnection)
        m_stateConnection = connect(&m_controller, &PanelController::stateChanged, this, [this] {
            // Only the recording source reads the records; the other sources ignore state changes.
            if (m_model.source() == StatsModel::Source::Recording)
                m_model.followRecords(m_controller.records().fileContents());
        });
    // Makes the next refresh rebuild everything, whatever the model's revision.
    m_shownRevision = ~quint64(0);
    // isVisible() is now true, so this refresh also starts the refresh timer.
    refresh();
}

void StatsWindow::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    disconnect(m_lineConnection);
    disconnect(m_stateConnection);
    // Cleared so that the next show connects both signals again.
    m_lineConnection = {};
    m_stateConnection = {};
    // Once hidden, refresh() sees isVisible() false and schedules nothing more.
    m_refresh.stop();
    // A closed window runs no timer: a fit of the table still due is done now.
    if (m_fitLater->isActive()) {
        m_fitLater->stop();
        m_fitTable();
    }
}

void StatsWindow::takeLine(const QByteArray &line)
{
    // The reading's time is the clock in seconds: 2.5e9 ns gives 2.5 s.
    const qint64 now = m_clock.nsecsElapsed();
    m_model.addLine(double(now) / 1e9, line);
    // Only the model's work on the line counts toward workNs().
    m_workNs += m_clock.nsecsElapsed() - now;
}

void StatsWindow::reset()
{
    // setChecked() emits no clicked, so the source is chosen explicitly below. This always
    // restarts the since-reset readings.
    m_sinceReset->setChecked(true);
    chooseSource(StatsModel::Source::SinceReset);
}

void StatsWindow::chooseSource(StatsModel::Source source)
{
    if (source == StatsModel::Source::Recording) {
        m_model.startRecording();
    } else {
        m_model.startLive();
        // Live reading times start again from zero at each reset.
        m_clock.restart();
    }
    refresh();
}

void StatsWindow::openFile()
{
    const QString path = m_openDialog(this);
    if (path.isEmpty())
        return;
    // On failure the window keeps its source, its nominal and what it shows.
    if (const auto opened = m_model.openFile(path); !opened.ok()) {
        const RecordReadError &error = opened.error();
        // A path that is not a regular file gets a fixed sentence; any other failure shows the
        // reader's own message.
        ErrorBox::show(QStringLiteral("Не удалось прочитать файл \"%1\". %2")
                           .arg(QDir::toNativeSeparators(path),
                                error.notRegularFile ? QStringLiteral("Это не обычный файл.") : error.message),
                       this);
        return;
    }
    m_nominal->clear(); // the model dropped the nominal of the readings shown before
    // Neither live source is shown now.
    m_sourceGroup->setExclusive(false);
    m_sinceReset->setChecked(false);
    m_recording->setChecked(false);
    m_sourceGroup->setExclusive(true);
    refresh();
}

void StatsWindow::nominalEdited()
{
    const QString text = m_nominal->text().trimmed();
    const std::optional<double> nominal = parseNominal(text);
    if (!nominal)
        m_nominal->clear(); // not a value: the mean is the reference again
    // An empty optional is passed too, and the model then refers the figures to the mean.
    m_model.setNominal(nominal);
    // The readings are unchanged, so only what depends on the reference is shown again.
    showReferenced();
}

void StatsWindow::stabilityChosen()
{
    static const TauChoice::Kind grids[] = {TauChoice::Kind::Octave, TauChoice::Kind::Decade, TauChoice::Kind::All};
    TauChoice taus;
    // The clamp maps an index of -1 (no current item) to octaves.
    taus.kind = grids[std::clamp(m_tauGrid->currentIndex(), 0, 2)];
    const QString list = m_tauList->text().trimmed();
    // A list that parses replaces the grid. An unparsable one is cleared, and the grid chosen is
    // used.
    if (!list.isEmpty()) {
        if (const auto listed = parseTauChoice(list); listed.ok())
            taus = *listed;
        else
            m_tauList->clear(); // not a list: the grid chosen holds
    }
    m_stability.taus = taus;
    m_stability.removeDrift = m_removeDrift->isChecked();
    m_shownRevision = ~quint64(0); // the same readings, another table
    refresh();
}

void StatsWindow::showReferenced()
{
    // Only the figures and the table are given against the reference; the readings and
    // their Allan table stay as they are.
    m_report = statsReport(m_model, m_allan, m_fraction, Cp1251::toUnicode);
    showFigures();
    m_tableModel->setRows(m_report.table);
    showPlot();
}

void StatsWindow::refresh()
{
    // Times this refresh alone; the result both counts toward workNs() and paces the next refresh.
    QElapsedTimer cost;
    cost.start();
    // Each refresh rereads the record file's contents while recording, so the shown readings
    // follow the recording.
    if (m_model.source() == StatsModel::Source::Recording)
        m_model.followRecords(m_controller.records().fileContents());
    // The Allan table and all widgets are rebuilt only when the model changed since the last
    // rebuild; otherwise the refresh only schedules the next one.
    if (m_model.revision() != m_shownRevision) {
        m_shownRevision = m_model.revision();
        const Series *s = m_model.shown();
        // With no series shown the table is empty, and the plot and table show nothing.
        m_allan = s ? s->stability(m_stability) : StabilityTable{};
        m_report = statsReport(m_model, m_allan, m_fraction, Cp1251::toUnicode);
        m_fileLabel->setText(m_report.file);
        m_unitLabel->setText(m_report.unitName);
        showSeriesChoice();
        m_seriesLabel->setText(m_report.series);
        showFigures();
        // The unit becomes an axis suffix with a leading space, for example " Hz"; with no unit
        // there is no suffix.
        m_strip->showSeries(s, m_model.generation(), m_allan.grid.tau0,
                            m_report.unitName.isEmpty() ? QString() : " " + m_report.unitName);
        m_tableModel->setRows(m_report.table);
        showPlot();
    }
    const qint64 spent = cost.nsecsElapsed();
    m_workNs += spent;
    // A refresh() called while hidden starts no timer, so a closed window stays idle.
    if (isVisible())
        scheduleRefresh(spent);
}

void StatsWindow::scheduleRefresh(qint64 costNs)
{
    // The pacer's interval is capped at 2^30 ms (about 12 days), so it fits the int that
    // QTimer::start() takes.
    m_refresh.start(int(std::min<qint64>(m_pacer.nextIntervalMs(costNs), 1 << 30)));
}

void StatsWindow::showSeriesChoice()
{
    // The since-reset source always has one series, whatever the model counts.
    const qint64 n = m_model.source() == StatsModel::Source::SinceReset ? 1 : m_model.seriesCount();
    m_seriesChoice->setVisible(n > 1);
    // With one series or none the combo is hidden and its items are left as they were.
    if (n <= 1)
        return;
    m_seriesChoice->clear();
    for (qint64 i = 0; i < n; ++i) {
        const Series &s = m_model.splitter().series()[size_t(i)];
        // Series are numbered from 1: index 0 with 250 readings reads "Серия 1: 250 отсч.".
        m_seriesChoice->addItem(QStringLiteral("Серия %1: %2 отсч.").arg(i + 1).arg(s.size()));
    }
    m_seriesChoice->setCurrentIndex(int(m_model.shownIndex()));
}

void StatsWindow::showFigures()
{
    for (int i = 0; i < StatsReport::FigureCount; ++i) {
        // Relies on the report holding FigureCount figures, in the order of the rows built in
        // build().
        m_figures[i].first->setText(m_report.figures[size_t(i)].value);
        m_figures[i].second->setText(m_report.figures[size_t(i)].fraction);
    }
}

void StatsWindow::showPlot()
{
    const std::optional<Summary> sum = m_model.summary();
    // Without a summary the plot gets 0 as its reference.
    m_allanPlot->showTable(m_allan, sum ? sum->reference : 0, m_plotChoice->currentIndex());
}

QString StatsWindow::reportText() const { return m_report.text(); }

void StatsWindow::copyReport() { QApplication::clipboard()->setText(reportText()); }

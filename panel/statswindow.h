// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/format.h"
#include "stats/report.h"
#include "stats/statsmodel.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <functional>

class PanelController;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class StabilityPlot;
class StabilityTableModel;
class StripChart;

// The dialog that picks a record file to read back, opening in folder (the platform's first
// folder when empty); empty when the user cancels.
QString runRecordOpenDialog(QWidget *parent, const QString &folder = {});

// The statistics window: the figures of the readings, a strip chart of them against time and
// the Allan deviation on log-log axes with its table, for the readings since the window's
// reset, for the current recording, or for a record file read back. Non-modal. The figures
// come from StatsModel and their words from statsReport(); this only shows them.
//
// Closed, it costs nothing: it takes no readings and runs no timer. Open, it refreshes as
// often as once a second but spends at most 0.4 % of the time doing so.
class StatsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kMinRefreshMs = 1000;
    static constexpr double kRefreshBudget = 0.004;

    explicit StatsWindow(PanelController &controller, QWidget *parent = nullptr);

    const StatsModel &model() const { return m_model; }
    // What the copy button puts on the clipboard: the figures and the table as text.
    QString reportText() const;
    // Shows the model as it is now (the refresh timer does this when it is due).
    void refresh();
    // The time the window has spent taking readings and refreshing, for measuring its cost.
    qint64 workNs() const { return m_workNs; }

    // Test seam: the file dialog of File > Open; returns the chosen path or nothing.
    using OpenDialog = std::function<QString(QWidget *parent)>;
    void setOpenDialog(OpenDialog dialog) { m_openDialog = std::move(dialog); }

public slots:
    void reset();
    void openFile();
    void copyReport();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void build();
    void chooseSource(StatsModel::Source source);
    void takeLine(const QByteArray &line);
    void nominalEdited();
    // The taus and the drift removal of the stability table, from their controls.
    void stabilityChosen();
    // The figures, the table and the plot again, after the reference or the unit of
    // fractions changed.
    void showReferenced();
    void showFigures();
    void showPlot();
    void showSeriesChoice();
    void scheduleRefresh(qint64 costNs);

    PanelController &m_controller;
    StatsModel m_model;
    QElapsedTimer m_clock;         // the time of live readings, from the reset
    QMetaObject::Connection m_lineConnection;
    QMetaObject::Connection m_stateConnection;
    QTimer m_refresh;
    RefreshPacer m_pacer{kMinRefreshMs, kRefreshBudget};
    quint64 m_shownRevision = ~quint64(0);
    FractionUnit m_fraction = FractionUnit::Ppm;
    StabilityTable m_allan;
    StatsReport m_report; // what the window shows, in words: the copy is the same
    StabilityOptions m_stability;
    qint64 m_workNs = 0;
    OpenDialog m_openDialog;

    QButtonGroup *m_sourceGroup = nullptr;
    QRadioButton *m_sinceReset = nullptr;
    QRadioButton *m_recording = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLineEdit *m_nominal = nullptr;
    QComboBox *m_fractionUnit = nullptr;
    QComboBox *m_seriesChoice = nullptr;
    QComboBox *m_plotChoice = nullptr; // which deviations the plot shows
    QComboBox *m_tauGrid = nullptr;
    QLineEdit *m_tauList = nullptr;
    QCheckBox *m_removeDrift = nullptr;
    QLabel *m_seriesLabel = nullptr;
    QLabel *m_unitLabel = nullptr;
    QList<QPair<QLabel *, QLabel *>> m_figures; // value and fraction of each figure row
    StripChart *m_strip = nullptr;
    StabilityPlot *m_allanPlot = nullptr;
    StabilityTableModel *m_tableModel = nullptr;
    QTableView *m_table = nullptr;
    QTimer *m_fitLater = nullptr;        // the table's width fitted once per turn of the event loop
    std::function<void()> m_fitTable;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/stability.h"

#include <qcustomplot.h>

#include <QStringList>

// The statistics window's stability plot: up to three kinds of deviation of one meaning
// (the plot choices) against tau on log-log axes, each point with its confidence interval as
// an error bar and hollow where fewer than two degrees of freedom carry it; the legend in the
// corner where it hides the fewest points.
class StabilityPlot : public QCustomPlot
{
    Q_OBJECT
public:
    explicit StabilityPlot(QWidget *parent = nullptr);

    // The titles of the choices, in order: "ADEV, OADEV, MDEV", "MDEV", ...
    static QStringList choiceTitles();

    // The table's deviations as fractions of reference, the kinds of choice (an index into
    // choiceTitles()).
    void showTable(const StabilityTable &table, double reference, int choice);

private:
    void placeLegend();

    QCPErrorBars *m_bars[3] = {};   // the kinds of the choice: their intervals
    QCPGraph *m_hollow[3] = {};     // their points on fewer than two degrees of freedom
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/stabilityplot.h"

#include "panel/logticker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// What the plot can show: up to three kinds on one axis of the same meaning.
struct PlotChoice
{
    const char *title;
    const char *axis;
    int count;
    Deviation kinds[3];
    const char *names[3];
};
const PlotChoice kPlotChoices[] = {
    {"ADEV, OADEV, MDEV", "σy(τ)", 3, {Deviation::Adev, Deviation::Oadev, Deviation::Mdev},
     {"ADEV", "перекрывающаяся ADEV", "MDEV"}},
    {"MDEV", "mod σy(τ)", 1, {Deviation::Mdev}, {"MDEV"}},
    {"TDEV", "σx(τ), с", 1, {Deviation::Tdev}, {"TDEV"}},
    {"HDEV, OHDEV", "Hσy(τ)", 2, {Deviation::Hdev, Deviation::Ohdev}, {"HDEV", "перекрывающаяся HDEV"}},
    {"TOTDEV", "σtotal(τ)", 1, {Deviation::Totdev}, {"TOTDEV"}},
};

} // namespace

StabilityPlot::StabilityPlot(QWidget *parent) : QCustomPlot(parent)
{
    setObjectName("AllanPlot");
    setMinimumSize(360, 220);
    setNoAntialiasingOnDrag(true);
    for (QCPAxis *axis : {xAxis, yAxis}) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(QSharedPointer<LogTicker>(new LogTicker)); // each axis its own tick count
    }
    xAxis->setNumberFormat("gb"); // 0.1, 1, 10 seconds
    yAxis->setNumberFormat("eb"); // 10^-9
    xAxis->setLabel("τ, с");
    const QColor colours[] = {QColor(200, 40, 40), QColor(20, 90, 180), QColor(30, 140, 60)};
    for (int i = 0; i < 3; ++i) {
        QCPGraph *g = addGraph();
        g->setPen(QPen(colours[i]));
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
        // Each point's confidence interval, and over the points resting on fewer than two
        // degrees of freedom a hollow circle: their interval says little.
        auto *bars = new QCPErrorBars(xAxis, yAxis);
        bars->setDataPlottable(g);
        bars->setPen(QPen(colours[i]));
        bars->removeFromLegend();
        m_bars[i] = bars;
    }
    for (int i = 0; i < 3; ++i) { // after the three, which keep graphs 0 to 2
        QCPGraph *hollow = addGraph();
        hollow->setLineStyle(QCPGraph::lsNone);
        hollow->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(colours[i]), QBrush(Qt::white), 5));
        hollow->removeFromLegend();
        m_hollow[i] = hollow;
    }
    legend->setVisible(true);
}

QStringList StabilityPlot::choiceTitles()
{
    QStringList titles;
    for (const PlotChoice &c : kPlotChoices)
        titles << QString::fromUtf8(c.title);
    return titles;
}

void StabilityPlot::showTable(const StabilityTable &table, double reference, int choiceIndex)
{
    QVector<double> tau[3], dev[3], below[3], above[3], hollowTau[3], hollowDev[3];
    const PlotChoice &choice = kPlotChoices[std::clamp(choiceIndex, 0, int(std::size(kPlotChoices)) - 1)];
    for (const StabilityRow &r : table.rows) {
        const StabilityRow p = fractionOf(r, reference);
        for (int k = 0; k < choice.count; ++k) {
            const DeviationEstimate &e = p[choice.kinds[k]];
            if (!(std::isfinite(e.value) && e.value > 0))
                continue;
            tau[k].append(p.tau);
            dev[k].append(e.value);
            // No interval (no noise type yet): no bar.
            below[k].append(std::isfinite(e.low) ? e.value - e.low : 0);
            above[k].append(std::isfinite(e.high) ? e.high - e.value : 0);
            if (!(e.edf >= 2)) {
                hollowTau[k].append(p.tau);
                hollowDev[k].append(e.value);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        QCPGraph *g = graph(k);
        g->setData(tau[k], dev[k], true);
        m_bars[k]->setData(below[k], above[k]);
        m_hollow[k]->setData(hollowTau[k], hollowDev[k], true);
        // A kind the choice does not show leaves the legend too.
        if (k < choice.count) {
            g->setName(choice.names[k]);
            g->addToLegend();
        } else {
            g->removeFromLegend();
        }
    }
    yAxis->setLabel(choice.axis);
    rescaleAxes();
    xAxis->scaleRange(1.2);
    yAxis->scaleRange(1.2);
    const QFontMetrics metrics(yAxis->tickLabelFont());
    fitTickCount(yAxis, metrics.height());
    fitTickCount(xAxis, metrics.horizontalAdvance(QStringLiteral("0.0001")));
    // With the axes of the last layout: the margins change seldom, a second replot would
    // double the cost of every refresh.
    placeLegend();
    replot(QCustomPlot::rpImmediateRefresh);
}

void StabilityPlot::placeLegend()
{
    // The legend goes to the corner of the plot where it hides the fewest points and bars:
    // deviations fall or rise with tau in any direction, so no one corner is always free.
    QCPLayoutInset *inset = axisRect()->insetLayout();
    const QRect area = axisRect()->rect();
    const QSize size = legend->minimumOuterSizeHint();
    const Qt::Alignment corners[] = {Qt::AlignTop | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft,
                                     Qt::AlignBottom | Qt::AlignLeft, Qt::AlignBottom | Qt::AlignRight};
    Qt::Alignment best = corners[0];
    int fewest = std::numeric_limits<int>::max();
    for (const Qt::Alignment corner : corners) {
        const int x = corner & Qt::AlignLeft ? area.left() : area.right() - size.width();
        const int y = corner & Qt::AlignTop ? area.top() : area.bottom() - size.height();
        const QRect box(QPoint(x, y), size);
        int covered = 0;
        for (int k = 0; k < 3; ++k) {
            const QCPGraph *g = graph(k);
            const QCPErrorBars *bars = m_bars[k];
            for (int i = 0; i < g->dataCount() && i < bars->dataCount(); ++i) {
                const double key = xAxis->coordToPixel(g->data()->at(i)->key);
                const double value = g->data()->at(i)->value;
                const QCPErrorBarsData &e = bars->data()->at(i);
                const double top = yAxis->coordToPixel(value + e.errorPlus);
                const double bottom = yAxis->coordToPixel(std::max(value - e.errorMinus, value * 1e-3));
                covered += box.intersects(QRectF(key - 3, top - 3, 6, bottom - top + 6).toAlignedRect());
            }
        }
        if (covered < fewest) {
            fewest = covered;
            best = corner;
        }
    }
    inset->setInsetAlignment(0, best);
}

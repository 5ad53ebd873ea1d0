// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/stripchart.h"

#include "panel/logticker.h"
#include "stats/series.h"

#include <algorithm>
#include <cmath>
#include <limits>

StripChart::StripChart(QWidget *parent) : QCustomPlot(parent)
{
    setObjectName("StripChart");
    setMinimumSize(360, 220);
    setNoAntialiasingOnDrag(true);
    addGraph();
    graph(0)->setPen(QPen(QColor(20, 90, 180)));
    xAxis->setLabel("Время, с");
}

void StripChart::showSeries(const Series *s, quint64 generation, double tau0, const QString &unit)
{
    QCPGraph *graph = this->graph(0);
    if (s != m_series || generation != m_generation || !s || s->size() < m_count) {
        graph->data()->clear();
        m_series = s;
        m_generation = generation;
        m_count = 0;
        // About a column of time per pixel of the plot.
        m_envelope.clear(std::max(256, axisRect()->width()));
    }
    const qint64 n = s ? s->readings().size() : 0;
    if (n > m_count) {
        // Only the readings since the last refresh are added.
        const double scale = s->unit().scale;
        // Where readings are missing (as the grid counts them) the line breaks.
        const double gapAfter = 1.5 * tau0;
        ReadingStore::Reader r(s->readings());
        for (qint64 i = m_count; i < n; ++i) {
            const double t = r.time(i);
            const bool gap = i > 0 && gapAfter > 0 && t - r.time(i - 1) > gapAfter;
            m_envelope.add(t, r.value(i) / scale, gap);
        }
        m_count = n;
        QVector<double> keys, values;
        m_envelope.points(keys, values);
        graph->setData(keys, values, true);
    }
    yAxis->setLabel(!unit.isEmpty() ? "Отсчёт," + unit : "Отсчёт");
    rescaleAxes();
    // Readings sit on a large value with a small spread: enough decimals to tell the ticks apart.
    const double span = yAxis->range().size();
    const int decimals = span > 0 ? std::clamp(int(std::ceil(-std::log10(span / 4))) + 1, 0, 12) : 6;
    yAxis->setNumberFormat("f");
    yAxis->setNumberPrecision(decimals);
    const QFontMetrics metrics(yAxis->tickLabelFont());
    fitTickCount(yAxis, metrics.height());
    fitTickCount(xAxis, metrics.horizontalAdvance(QString(8, QLatin1Char('8'))));
    replot(QCustomPlot::rpImmediateRefresh); // painted now, so its cost is counted
}

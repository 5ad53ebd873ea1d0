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
    }
    if (s && s->times().size() > size_t(m_count)) {
        // Only the readings since the last refresh are added.
        const double t0 = s->times().front();
        const double scale = s->unit().scale;
        // Where readings are missing (as the grid counts them) the line breaks: a NaN between.
        const double gapAfter = 1.5 * tau0;
        QVector<double> keys, values;
        keys.reserve(qsizetype(s->times().size()) - m_count);
        values.reserve(keys.capacity());
        for (size_t i = size_t(m_count); i < s->times().size(); ++i) {
            const double t = s->times()[i];
            if (i > 0 && gapAfter > 0 && t - s->times()[i - 1] > gapAfter) {
                keys.append((s->times()[i - 1] + t) / 2 - t0);
                values.append(std::numeric_limits<double>::quiet_NaN());
            }
            keys.append(t - t0);
            values.append(s->values()[i] / scale);
        }
        graph->addData(keys, values, true);
        m_count = qint64(s->times().size());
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

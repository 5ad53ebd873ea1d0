// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/envelope.h"

#include <qcustomplot.h>

class Series;

// The statistics window's strip chart: the shown series' readings against the time from the
// first, broken where readings are missing, drawn as their envelope (lowest and highest per
// column of time), so that a week of readings costs what a minute does. It adds only the
// readings that came since the last refresh, until the series, or the readings' start
// (generation), changes.
class StripChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit StripChart(QWidget *parent = nullptr);

    // s may be none; tau0 is the readings' interval on their grid (0: no gaps to tell); unit
    // the displayed unit with its leading space, or empty.
    void showSeries(const Series *s, quint64 generation, double tau0, const QString &unit);

private:
    const Series *m_series = nullptr;
    quint64 m_generation = 0;
    qint64 m_count = 0;
    Envelope m_envelope;
};

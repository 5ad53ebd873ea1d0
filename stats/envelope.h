// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>
#include <QtGlobal>

#include <vector>

// A long series drawn as a strip chart: per column of time, its lowest and highest reading,
// so that what is drawn stays the same size however many readings come. Columns start narrow
// and double in width (neighbours merged) when the readings outrun the last one; a reading
// costs constant time, a doubling is amortised over the readings that filled the columns.
class Envelope
{
public:
    explicit Envelope(int columns = 1024) : m_columns(qMax(2, columns)) {}

    // A reading at time (seconds, not before the one before); gapBefore: readings are missing
    // between it and the one before, so the line breaks there.
    void add(double time, double value, bool gapBefore);
    void clear(int columns);
    bool empty() const { return m_count == 0; }
    qint64 count() const { return m_count; }
    double origin() const { return m_origin; }
    double columnWidth() const { return m_width; }

    // The points to draw, time from the first reading: each column's extremes in the order
    // they came (one point where they are the same reading), a NaN between two columns that
    // a gap parts, halfway across it.
    void points(QVector<double> &keys, QVector<double> &values) const;

    struct Column
    {
        qint64 count = 0;
        double min = 0, minAt = 0, max = 0, maxAt = 0;
        double firstAt = 0, lastAt = 0;
        bool gapBefore = false;
    };
    const std::vector<Column> &columns() const { return m_cells; }

private:
    void widen();

    int m_columns;
    std::vector<Column> m_cells;
    double m_origin = 0;
    double m_width = 1e-3; // a millisecond, the times' resolution, to begin with
    qint64 m_count = 0;
};

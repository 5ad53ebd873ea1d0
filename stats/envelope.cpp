// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/envelope.h"

#include <cmath>
#include <limits>

void Envelope::clear(int columns)
{
    m_columns = qMax(2, columns);
    m_cells.clear();
    m_origin = 0;
    m_width = 1e-3;
    m_count = 0;
}

void Envelope::widen()
{
    std::vector<Column> merged((m_cells.size() + 1) / 2);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        Column &to = merged[i / 2];
        const Column &c = m_cells[i];
        if (c.count == 0)
            continue;
        if (to.count == 0) {
            to = c;
            continue;
        }
        // A gap inside a column is narrower than the column: it is not drawn at this width.
        if (c.min < to.min) {
            to.min = c.min;
            to.minAt = c.minAt;
        }
        if (c.max > to.max) {
            to.max = c.max;
            to.maxAt = c.maxAt;
        }
        to.lastAt = c.lastAt;
        to.count += c.count;
    }
    m_cells = std::move(merged);
    m_width *= 2;
}

void Envelope::add(double time, double value, bool gapBefore)
{
    if (m_count == 0)
        m_origin = time;
    const double since = std::max(0.0, time - m_origin);
    while (since >= m_width * m_columns)
        widen();
    const size_t at = size_t(since / m_width);
    if (m_cells.size() <= at)
        m_cells.resize(at + 1);
    Column &c = m_cells[at];
    if (c.count == 0) {
        c = Column{0, value, time, value, time, time, time, gapBefore};
    } else {
        if (value < c.min) {
            c.min = value;
            c.minAt = time;
        }
        if (value > c.max) {
            c.max = value;
            c.maxAt = time;
        }
        c.lastAt = time;
    }
    ++c.count;
    ++m_count;
}

void Envelope::points(QVector<double> &keys, QVector<double> &values) const
{
    keys.clear();
    values.clear();
    const Column *before = nullptr;
    for (const Column &c : m_cells) {
        if (c.count == 0)
            continue;
        if (before && c.gapBefore) {
            keys.append((before->lastAt + c.firstAt) / 2 - m_origin);
            values.append(std::numeric_limits<double>::quiet_NaN());
        }
        const bool minFirst = c.minAt <= c.maxAt;
        keys.append((minFirst ? c.minAt : c.maxAt) - m_origin);
        values.append(minFirst ? c.min : c.max);
        if (c.minAt != c.maxAt || c.min != c.max) {
            keys.append((minFirst ? c.maxAt : c.minAt) - m_origin);
            values.append(minFirst ? c.max : c.min);
        }
        before = &c;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/stabilitytablemodel.h"

#include "stats/report.h"

#include <algorithm>

StabilityTableModel::StabilityTableModel(QObject *parent) : QAbstractTableModel(parent), m_columns(stabilityColumns()) {}

void StabilityTableModel::setRows(std::vector<QStringList> rows)
{
    const int before = rowCount();
    const int after = int(rows.size());
    // Shrinking is announced before the comparison loop, so that loop only visits rows both tables
    // have. For example, going from 10 rows to 7 removes rows 7 to 9.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.resize(size_t(after));
        endRemoveRows();
    }
    // The rows both tables have change in place; only those that differ are announced, so
    // that a refresh with the same figures costs the view nothing.
    int first = -1, last = -1;
    for (int r = 0; r < std::min(before, after); ++r) {
        if (m_rows[size_t(r)] == rows[size_t(r)])
            continue;
        m_rows[size_t(r)] = std::move(rows[size_t(r)]);
        first = first < 0 ? r : first;
        last = r;
    }
    // A single dataChanged covers every row from the first changed one to the last. If only rows 2
    // and 5 differ, rows 2 through 5 are refreshed across all columns.
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
    // New rows come after the in-place loop, at indices before to after - 1, so the existing
    // indices stay valid while the loop runs.
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        for (int r = before; r < after; ++r)
            m_rows.push_back(std::move(rows[size_t(r)]));
        endInsertRows();
    }
}

int StabilityTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StabilityTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant StabilityTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::ToolTipRole) {
        const QStringList &row = m_rows[size_t(index.row())];
        // Only rows whose first cell starts with kBlockMark get the block-averages tooltip. An
        // empty row gets none.
        return !row.isEmpty() && row.front().startsWith(kBlockMark) ? QVariant(blockAveragesNoteRu()) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // QStringList::value gives an empty string for a column past the end of a short row, so such
    // cells show blank instead of reading out of range.
    return m_rows[size_t(index.row())].value(index.column());
}

QVariant StabilityTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers come from the fixed column list. Every other case gets the
    // base class default.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

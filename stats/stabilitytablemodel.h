// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The statistics window's stability table as a Qt model: a row of stabilityCells for each
// tau, under stabilityColumns. A new table changes the rows in place and adds or removes only
// those past the old count, so that a view keeps its selection and scroll position across the
// refreshes of a live source.
class StabilityTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StabilityTableModel(QObject *parent = nullptr);

    void setRows(std::vector<QStringList> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_columns;
    std::vector<QStringList> m_rows;
};

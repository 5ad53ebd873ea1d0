// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A titled group of radio items in columns, filled column by column, with at most one item
// selected. itemIndex() is the selected item, -1 for none.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
public:
    TRadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent = nullptr);

    int count() const { return int(m_items.size()); }
    QRadioButton *item(int index) const { return m_items.at(index); }

    int itemIndex() const;
    // Clamped: an index above the last item selects the last, one below -1 selects none.
    // Reports a change only when the selection differs from the current one.
    void setItemIndex(int index);

signals:
    // The selection changed, by the user or by setItemIndex.
    void itemIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layOut();

    QButtonGroup *m_group;
    QList<QRadioButton *> m_items;
    int m_columns;
};

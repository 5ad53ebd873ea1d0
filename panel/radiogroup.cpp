// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

TRadioGroup::TRadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_columns(std::max(1, columns))
{
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        b->setObjectName(QStringLiteral("Item%1").arg(i));
        m_group->addButton(b, i);
        m_items.append(b);
    }
    // A button is checked only when it was not: each check is a change of selection.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
    layOut();
}

int TRadioGroup::itemIndex() const { return m_group->checkedId(); }

void TRadioGroup::setItemIndex(int index)
{
    index = std::clamp(index, -1, count() - 1);
    if (index == itemIndex())
        return;
    {
        const QSignalBlocker block(m_group);
        if (index >= 0) {
            m_items.at(index)->setChecked(true);
        } else if (QAbstractButton *checked = m_group->checkedButton()) {
            // An exclusive group keeps one button checked; leaving it lets the last one go.
            m_group->setExclusive(false);
            checked->setChecked(false);
            m_group->setExclusive(true);
        }
    }
    emit itemIndexChanged(index);
}

void TRadioGroup::resizeEvent(QResizeEvent *e)
{
    QGroupBox::resizeEvent(e);
    layOut();
}

void TRadioGroup::layOut()
{
    if (m_items.isEmpty())
        return;
    const int rows = (count() + m_columns - 1) / m_columns;
    const int top = fontMetrics().height() + 2;
    const int columnWidth = (width() - 16) / m_columns;
    const int rowHeight = std::max(1, (height() - top - 4) / rows);
    for (int i = 0; i < count(); ++i) {
        const int column = i / rows, row = i % rows;
        m_items.at(i)->setGeometry(8 + column * columnWidth, top + row * rowHeight, columnWidth - 4, rowHeight);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/fontdialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

TFontDialog::TFontDialog(const QFont &initial, int minPoints, int maxPoints, QWidget *parent)
    : QDialog(parent), m_initial(initial), m_families(new QListWidget(this)), m_styles(new QListWidget(this)),
      m_size(new QSpinBox(this)), m_sample(new QLabel(this))
{
    setObjectName("FontDialog1");
    setWindowTitle("Шрифт");
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_families->setObjectName("Families");
    m_families->addItems(QFontDatabase::families());
    // The face asked for, else the one that stands in for it on this machine.
    QList<QListWidgetItem *> found = m_families->findItems(initial.family(), Qt::MatchFixedString);
    if (found.isEmpty())
        found = m_families->findItems(QFontInfo(initial).family(), Qt::MatchFixedString);
    if (!found.isEmpty())
        m_families->setCurrentItem(found.constFirst());
    m_styles->setObjectName("Styles");
    // The spin box takes no size outside the range, so the dialog can return none.
    m_size->setObjectName("Size");
    m_size->setRange(minPoints, maxPoints);
    m_size->setValue(initial.pointSize());
    m_sample->setObjectName("Sample");
    m_sample->setText("AaBbЯя 0123");
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(300, 90);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Шрифт:", this), 0, 0);
    grid->addWidget(new QLabel("Начертание:", this), 0, 1);
    grid->addWidget(new QLabel("Размер:", this), 0, 2);
    grid->addWidget(m_families, 1, 0);
    grid->addWidget(m_styles, 1, 1);
    grid->addWidget(m_size, 1, 2, Qt::AlignTop);
    grid->addWidget(m_sample, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);

    familyChanged();
    connect(m_families, &QListWidget::currentRowChanged, this, &TFontDialog::familyChanged);
    connect(m_styles, &QListWidget::currentRowChanged, this, &TFontDialog::updateSample);
    connect(m_size, &QSpinBox::valueChanged, this, &TFontDialog::updateSample);
}

void TFontDialog::familyChanged()
{
    m_styles->clear(); // no style stays selected: the initial font's style holds until one is picked
    if (QListWidgetItem *family = m_families->currentItem())
        m_styles->addItems(QFontDatabase::styles(family->text()));
    updateSample();
}

QFont TFontDialog::selectedFont() const
{
    const QListWidgetItem *family = m_families->currentItem();
    const QListWidgetItem *style = m_styles->currentItem();
    QFont f = m_initial;
    if (family && style)
        f = QFontDatabase::font(family->text(), style->text(), m_size->value());
    else if (family)
        f.setFamily(family->text());
    f.setPointSize(m_size->value());
    return f;
}

void TFontDialog::updateSample() { m_sample->setFont(selectedFont()); }

std::optional<QFont> TFontDialog::getFont(QWidget *parent, const QFont &initial, int minPoints, int maxPoints)
{
    TFontDialog dialog(initial, minPoints, maxPoints, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

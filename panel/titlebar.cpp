// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/titlebar.h"

#include "toolkit/identity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWindow>

// Builds and paints the program-drawn title bar of a frameless window. The constructor lays out
// one row: a fixed information label that mouse events pass through, an inner layout that addItem
// fills with icon buttons, a stretch, then minimise and close buttons that act on the top-level
// window. Presses on the bar start a window-system move, double-clicks are swallowed, and painting
// defers to the style sheet when one applies, otherwise drawing a grey gradient with a bottom
// line.
TitleBar::TitleBar(QWidget *parent) : QWidget(parent)
{
    setObjectName("TitleBar");
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 4, 2);
    row->setSpacing(10);

    auto *info = new QLabel(Identity::kPanelInfoText, this);
    info->setObjectName("TitleInfo");
    info->setFixedSize(154, 21);
    // Presses on the label fall through to the bar, so dragging the text also moves the window.
    info->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(info);

    // Created without a parent; addLayout below adopts it, so items land between the label and the
    // stretch.
    m_items = new QHBoxLayout;
    m_items->setSpacing(10);
    row->addLayout(m_items);
    // The stretch pushes the minimise and close buttons to the right end of the bar.
    row->addStretch(1);

    auto button = [this, row](QStyle::StandardPixmap pm, const QString &name) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(pm));
        b->setAutoRaise(true);
        b->setFixedSize(22, 20);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
        return b;
    };
    connect(button(QStyle::SP_TitleBarMinButton, "TitleMinimise"), &QToolButton::clicked, this,
            [this] { window()->showMinimized(); });
    connect(button(QStyle::SP_TitleBarCloseButton, "TitleClose"), &QToolButton::clicked, this,
            [this] { window()->close(); });
}

QToolButton *TitleBar::addItem(const QIcon &icon, const QString &hint, const QString &objectName)
{
    auto *b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(18, 18);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    m_items->addWidget(b);
    return b;
}

void TitleBar::mousePressEvent(QMouseEvent *e)
{
    // The window has no system frame, so the title bar asks the window system to move it.
    if (e->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(e);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *e)
{
    e->accept(); // the window cannot be maximised
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (testAttribute(Qt::WA_StyleSheet)) {
        // Skinned: the style sheet's #TitleBar rule paints the bar.
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
        return;
    }
    // Unskinned fallback: a vertical gradient from light to darker grey, then a one-pixel line
    // along the bottom row.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(245, 245, 247));
    g.setColorAt(1, QColor(205, 207, 212));
    p.fillRect(rect(), g);
    p.setPen(QColor(150, 150, 155));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

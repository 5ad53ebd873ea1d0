// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcd/tlcdline.h"

#include <algorithm>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>

TLCDLine::TLCDLine(QWidget *parent) : QWidget(parent)
{
    // Every paint covers every pixel, so Qt need not erase behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(156, 76);
}

void TLCDLine::setText(const QByteArray &v)
{
    if (v == m_p.text)
        return;
    const QByteArray before = m_p.text;
    m_p.text = v;
    if (m_p.autoSize)
        requestFit();
    // A reading usually changes in its last digits; the rest of the picture stays as it is
    // on screen, and a smaller paint is a smaller picture to hand to the window system.
    const Lcd::Layout lay = Lcd::layout(m_p, size());
    if (lay.size != size()) { // AutoSize with a new length: the whole control changes
        update();
        return;
    }
    QRect changed;
    const qsizetype n = std::max(before.size(), v.size());
    for (qsizetype i = 0; i < n && i < lay.chars; ++i)
        if (i >= before.size() || i >= v.size() || before[i] != v[i])
            changed |= Lcd::positionRect(lay, i);
    if (!changed.isEmpty())
        update(changed);
}

void TLCDLine::requestFit()
{
    // Posted layout requests are merged by Qt, so a burst of setters fits once.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void TLCDLine::fitSize()
{
    const QSize target = Lcd::settledSize(m_p, size());
    if (target != size())
        resize(target);
}

bool TLCDLine::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        fitSize();
        return true;
    }
    return QWidget::event(e);
}

void TLCDLine::showEvent(QShowEvent *e)
{
    fitSize();
    QWidget::showEvent(e);
}

void TLCDLine::paintEvent(QPaintEvent *)
{
    const Lcd::Layout lay = Lcd::layout(m_p, size());
    if (lay.size != size())
        requestFit();
    if (m_image.size() != size())
        m_image = QImage(size(), QImage::Format_RGB32);
    Lcd::render(m_image, m_p, lay);
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void TLCDLine::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(e);
}

void TLCDLine::mouseDoubleClickEvent(QMouseEvent *e)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(e);
}

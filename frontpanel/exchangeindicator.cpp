// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/exchangeindicator.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>

ExchangeIndicator::ExchangeIndicator(QWidget *parent) : QWidget(parent), m_face(new QProgressBar(this))
{
    m_face->setObjectName("IndicatorFace");
    m_face->setTextVisible(false);
    m_face->hide();
    m_face->setRange(m_minimum, m_maximum);
    forgetPictures();
}

void ExchangeIndicator::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = qMax(minimum, maximum);
    m_value = qBound(m_minimum, m_value, m_maximum);
    m_face->setRange(m_minimum, m_maximum);
    forgetPictures();
}

void ExchangeIndicator::setValue(int value)
{
    if (value == m_value || value < m_minimum || value > m_maximum)
        return;
    m_value = value;
    update();
}

void ExchangeIndicator::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, picture(m_value));
}

void ExchangeIndicator::changeEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        forgetPictures(); // a new skin: the pictures are drawn again at the next paint
        break;
    default:
        break;
    }
    QWidget::changeEvent(e);
}

void ExchangeIndicator::resizeEvent(QResizeEvent *e)
{
    m_face->resize(size());
    forgetPictures();
    QWidget::resizeEvent(e);
}

void ExchangeIndicator::forgetPictures()
{
    m_pictures.clear();
    update();
}

const QPixmap &ExchangeIndicator::picture(int value)
{
    QPixmap &p = m_pictures[value];
    const qreal ratio = devicePixelRatioF();
    if (p.isNull() || p.devicePixelRatio() != ratio) {
        // What the progress bar draws of itself, without any background: its rounded corners
        // show the window behind, as the progress bar's would.
        p = QPixmap(size() * ratio);
        p.setDevicePixelRatio(ratio);
        p.fill(Qt::transparent);
        m_face->setValue(value);
        m_face->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return p;
}

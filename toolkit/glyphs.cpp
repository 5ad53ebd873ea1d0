// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/glyphs.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <functional>

namespace {

QIcon draw(int side, const std::function<void(QPainter &)> &paint)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pm);
}

// A glyph drawn afresh in the skin's button text colour each time it is shown, so that it
// reads on the light and the dark skins alike (and greys out with a disabled button).
class ButtonTextGlyph : public QIconEngine
{
public:
    using Paint = std::function<void(QPainter &, const QColor &)>;
    ButtonTextGlyph(QSize size, Paint paint) : m_size(size), m_paint(std::move(paint)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QColor colour = QGuiApplication::palette().color(group, QPalette::ButtonText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(qreal(rect.width()) / m_size.width(), qreal(rect.height()) / m_size.height());
        m_paint(*painter, colour);
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return m_size.scaled(size, Qt::KeepAspectRatio); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_size}; }
    QIconEngine *clone() const override { return new ButtonTextGlyph(m_size, m_paint); }

private:
    QSize m_size;
    Paint m_paint;
};

void triangle(QPainter &p, QRectF r, bool up, const QColor &colour)
{
    QPainterPath path;
    if (up) {
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
    } else {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.center().x(), r.bottom());
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

void page(QPainter &p, QRectF r)
{
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

} // namespace

QIcon Glyphs::upTriangle()
{
    return QIcon(new ButtonTextGlyph(QSize(16, 16), [](QPainter &p, const QColor &c) {
        triangle(p, QRectF(2, 3, 12, 10), true, c);
    }));
}

QIcon Glyphs::downTriangle()
{
    return QIcon(new ButtonTextGlyph(QSize(16, 16), [](QPainter &p, const QColor &c) {
        triangle(p, QRectF(2, 3, 12, 10), false, c);
    }));
}

QIcon Glyphs::upDownTriangles()
{
    return QIcon(new ButtonTextGlyph(QSize(32, 32), [](QPainter &p, const QColor &c) {
        triangle(p, QRectF(2, 9, 12, 12), true, c);
        triangle(p, QRectF(18, 9, 12, 12), false, c);
    }));
}

QIcon Glyphs::redDot()
{
    return draw(16, [](QPainter &p) {
        p.setPen(QPen(QColor(120, 0, 0), 1));
        p.setBrush(QColor(220, 20, 20));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    });
}

QIcon Glyphs::snowflake()
{
    return draw(16, [](QPainter &p) {
        p.setPen(QPen(QColor(30, 100, 200), 1.5));
        p.translate(8, 8);
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(0, -7), QPointF(0, 7));
            p.drawLine(QPointF(-2.5, -5.5), QPointF(0, -3.5));
            p.drawLine(QPointF(2.5, -5.5), QPointF(0, -3.5));
            p.drawLine(QPointF(-2.5, 5.5), QPointF(0, 3.5));
            p.drawLine(QPointF(2.5, 5.5), QPointF(0, 3.5));
            p.rotate(60);
        }
    });
}

QIcon Glyphs::twoPages()
{
    return draw(16, [](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 9, 11));
        page(p, QRectF(5.5, 4.5, 9, 11));
    });
}

QIcon Glyphs::twoPagesNumber()
{
    return draw(16, [](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 9, 11));
        page(p, QRectF(5.5, 4.5, 9, 11));
        QFont f;
        f.setPixelSize(5);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0, 0, 160));
        p.drawText(QRectF(5.5, 4.5, 9, 11), Qt::AlignCenter, "10\n10");
    });
}

QIcon Glyphs::settings()
{
    return draw(16, [](QPainter &p) {
        p.setPen(QPen(QColor(70, 70, 70), 2));
        p.translate(8, 8);
        for (int i = 0; i < 8; ++i) {
            p.drawLine(QPointF(0, 4.5), QPointF(0, 7));
            p.rotate(45);
        }
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), 3.8, 3.8);
    });
}

QIcon Glyphs::about()
{
    return draw(16, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 190));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawPoint(QPointF(8, 4.3));
    });
}

QIcon Glyphs::statistics()
{
    return draw(16, [](QPainter &p) {
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.drawLine(QPointF(1.5, 1), QPointF(1.5, 14.5));
        p.drawLine(QPointF(1.5, 14.5), QPointF(15, 14.5));
        p.setPen(QPen(QColor(200, 40, 40), 1.6));
        const QPointF trace[] = {{3, 9}, {5, 5}, {7, 10}, {9, 4}, {11, 8}, {13, 6}, {15, 7}};
        p.drawPolyline(trace, 7);
    });
}

QIcon Glyphs::application()
{
    QIcon icon;
    for (int side : {16, 32, 64}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 16.0, side / 16.0);
        p.setPen(QPen(QColor(40, 40, 40), 0.8));
        p.setBrush(QColor(90, 90, 90));
        p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 255, 255));
        p.drawRect(QRectF(2, 4.5, 12, 7));
        p.setBrush(QColor(0, 0, 0));
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRectF(3 + 2.1 * i, 6, 1.4, 4));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

#include "statuspanel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

StatusPanel::StatusPanel(int width, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedWidth(width);
}

void StatusPanel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void StatusPanel::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        font_ = QRawFont();
        glyphs_.clear();
        kerning_.clear();
    }
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        box_ = QPixmap();
    QWidget::changeEvent(e);
}

void StatusPanel::paintEvent(QPaintEvent *)
{
    // The sunken box is the same at every tick: drawn once, then copied.
    const qreal ratio = devicePixelRatioF();
    if (box_.size() != size() * ratio) {
        box_ = QPixmap(size() * ratio);
        box_.setDevicePixelRatio(ratio);
        QPainter b(&box_);
        b.fillRect(rect(), palette().window());
        b.setPen(palette().color(QPalette::Mid));
        b.drawLine(0, 0, width() - 1, 0);
        b.drawLine(0, 0, 0, height() - 1);
        b.setPen(palette().color(QPalette::Light));
        b.drawLine(width() - 1, 1, width() - 1, height() - 1);
        b.drawLine(1, height() - 1, width() - 1, height() - 1);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, box_);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect box = rect().adjusted(3, 0, -2, 0);
    if (!drawGlyphs(p, box))
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, text_);
}

bool StatusPanel::drawGlyphs(QPainter &p, const QRect &box)
{
    if (!font_.isValid())
        font_ = QRawFont::fromFont(font());
    if (!font_.isValid())
        return false;
    // Kept between ticks so that a paint allocates nothing.
    indexes_.resize(0);
    positions_.resize(0);
    qreal x = 0;
    QChar previous;
    for (const QChar c : text_) {
        auto it = glyphs_.constFind(c.unicode());
        if (it == glyphs_.cend()) {
            Glyph g;
            const QList<quint32> found = font_.glyphIndexesForString(QString(c));
            if (c.unicode() >= 0x20 && !c.isSurrogate() && found.size() == 1 && found[0] != 0) {
                g.index = found[0];
                g.advance = QFontMetricsF(font()).horizontalAdvance(c);
            }
            it = glyphs_.insert(c.unicode(), g);
        }
        if (it->index == 0)
            return false;
        if (!previous.isNull() && font().kerning()) {
            // The pair's own spacing, as shaping the two would give it; looked up once.
            const quint32 pair = quint32(previous.unicode()) << 16 | c.unicode();
            auto k = kerning_.constFind(pair);
            if (k == kerning_.cend())
                k = kerning_.insert(pair, QFontMetricsF(font()).horizontalAdvance(QString(previous) + c)
                                              - glyphs_.value(previous.unicode()).advance - it->advance);
            x += *k;
        }
        indexes_.append(it->index);
        positions_.append(QPointF(x, 0));
        x += it->advance;
        previous = c;
    }
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    // Where drawing the text would put its one line: the line's box centred in box, and
    // nothing outside box.
    const qreal lineHeight = font_.ascent() + font_.descent();
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.drawGlyphRun(QPointF(box.left(), box.top() + (box.height() - lineHeight) / 2 + font_.ascent()), run);
    p.restore();
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/statuspanel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <utility>

StatusPanel::StatusPanel(int width, QWidget *parent) : QWidget(parent)
{
    // paintEvent() covers the whole widget with the box pixmap, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedWidth(width);
}

void StatusPanel::setText(const QString &text)
{
    // An unchanged text costs no layout and no repaint.
    if (text == m_text)
        return;
    m_text = text;
    // The old layout becomes m_previous for the comparison, and its buffers are reused for the new
    // one.
    std::swap(m_run, m_previous);
    layOut(m_text, m_run);
    // Repaint everything when either layout is missing, because the two cannot be compared glyph
    // by glyph.
    if (!m_run.valid || !m_previous.valid) {
        update();
        return;
    }
    // For example, "12.5" becoming "12.6" repaints only the last digit's ink.
    const QRect changed = changedRect(m_previous, m_run);
    if (!changed.isEmpty())
        update(changed);
}

void StatusPanel::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // The cached glyph indexes, advances and kerning belong to the old font and are rebuilt on
        // the next layout.
        m_font = QRawFont();
        m_glyphs.clear();
        m_kerning.clear();
        layOut(m_text, m_run);
        // The old layout was made with the old font, so the next setText() repaints the whole
        // widget.
        m_previous.valid = false;
    }
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        m_box = QPixmap();
    QWidget::changeEvent(e);
}

void StatusPanel::paintEvent(QPaintEvent *)
{
    // The sunken box is the same at every tick: drawn once, then copied.
    const qreal ratio = devicePixelRatioF();
    // Compared in device pixels, so both a resize and a change of screen scale rebuild the box.
    if (m_box.size() != size() * ratio) {
        m_box = QPixmap(size() * ratio);
        m_box.setDevicePixelRatio(ratio);
        QPainter b(&m_box);
        b.fillRect(rect(), palette().window());
        b.setPen(palette().color(QPalette::Mid));
        b.drawLine(0, 0, width() - 1, 0);
        b.drawLine(0, 0, 0, height() - 1);
        b.setPen(palette().color(QPalette::Light));
        b.drawLine(width() - 1, 1, width() - 1, height() - 1);
        b.drawLine(1, height() - 1, width() - 1, height() - 1);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_box);
    p.setPen(palette().color(QPalette::WindowText));
    // Text that the cached glyphs cannot draw falls back to ordinary text drawing.
    if (!m_run.valid) {
        p.drawText(textBox(), Qt::AlignVCenter | Qt::AlignLeft, m_text);
        return;
    }
    QGlyphRun glyphs;
    glyphs.setRawFont(m_font);
    glyphs.setGlyphIndexes(m_run.indexes);
    glyphs.setPositions(m_run.positions);
    p.setClipRect(textBox(), Qt::IntersectClip); // nothing outside the box, as drawText
    p.drawGlyphRun(origin(), glyphs);
}

void StatusPanel::layOut(const QString &text, Run &run)
{
    // resize(0) empties the lists but keeps their capacity for the next layout.
    run.indexes.resize(0);
    run.positions.resize(0);
    run.valid = false;
    if (!m_font.isValid())
        m_font = QRawFont::fromFont(font());
    if (!m_font.isValid())
        return;
    qreal x = 0;
    QChar previous;
    for (const QChar c : text) {
        auto it = m_glyphs.constFind(c.unicode());
        if (it == m_glyphs.cend()) {
            Glyph g;
            const QList<quint32> found = m_font.glyphIndexesForString(QString(c));
            // Control characters, surrogates and characters without exactly one nonzero glyph are
            // cached with index 0.
            if (c.unicode() >= 0x20 && !c.isSurrogate() && found.size() == 1 && found[0] != 0) {
                g.index = found[0];
                g.advance = QFontMetricsF(font()).horizontalAdvance(c);
            }
            it = m_glyphs.insert(c.unicode(), g);
        }
        // One such character invalidates the whole run, and paintEvent() then uses drawText.
        if (it->index == 0)
            return;
        if (!previous.isNull() && font().kerning()) {
            // The pair's own spacing, as shaping the two would give it; looked up once.
            const quint32 pair = quint32(previous.unicode()) << 16 | c.unicode();
            auto k = m_kerning.constFind(pair);
            if (k == m_kerning.cend())
                k = m_kerning.insert(pair, QFontMetricsF(font()).horizontalAdvance(QString(previous) + c)
                                              - m_glyphs.value(previous.unicode()).advance - it->advance);
            x += *k;
        }
        run.indexes.append(it->index);
        run.positions.append(QPointF(x, 0));
        x += it->advance;
        previous = c;
    }
    run.valid = true;
}

QPointF StatusPanel::origin() const
{
    // Where drawing the text would put its one line: the line's box centred in the text box.
    const QRect box = textBox();
    const qreal lineHeight = m_font.ascent() + m_font.descent();
    return QPointF(box.left(), box.top() + (box.height() - lineHeight) / 2 + m_font.ascent());
}

QRect StatusPanel::changedRect(const Run &before, const Run &after) const
{
    const qsizetype common = std::min(before.indexes.size(), after.indexes.size());
    qsizetype first = 0;
    // Skips the common prefix where both glyph and position match.
    while (first < common && before.indexes[first] == after.indexes[first]
           && before.positions[first] == after.positions[first])
        ++first;
    // The same tail, glyph for glyph and place for place, is unchanged too.
    qsizetype endBefore = before.indexes.size(), endAfter = after.indexes.size();
    while (endBefore > first && endAfter > first && before.indexes[endBefore - 1] == after.indexes[endAfter - 1]
           && before.positions[endBefore - 1] == after.positions[endAfter - 1]) {
        --endBefore;
        --endAfter;
    }
    QRectF ink;
    const QPointF o = origin();
    // The union of the differing glyphs' ink, before and after, is the area to repaint.
    auto add = [&](const Run &run, qsizetype end) {
        for (qsizetype i = first; i < end; ++i)
            ink |= m_font.boundingRect(run.indexes[i]).translated(o + run.positions[i]);
    };
    add(before, endBefore);
    add(after, endAfter);
    // Nothing differs, so nothing is repainted.
    if (ink.isEmpty())
        return {};
    // Anti-aliasing may colour the pixel next to the ink's bounds.
    return ink.toAlignedRect().adjusted(-1, -1, 1, 1) & textBox();
}

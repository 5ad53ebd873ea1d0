// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/displaylabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>

#include <cmath>

namespace {
// Glyph bounds are whole pixels already; anti-aliasing may reach one pixel further.
constexpr int kSlack = 1;
} // namespace

DisplayLabel::DisplayLabel(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

bool DisplayLabel::inkIn(const QRegion &region) const { return region.intersects(inkRows()); }

void DisplayLabel::setText(const QString &text)
{
    if (text == this->text() || !updatesEnabled()) {
        QLabel::setText(text);
        return;
    }
    const QRect before = inkRows();
    // QLabel asks for a repaint of its whole contents; for the moment of the call, asking is
    // turned off, and the rows that can change are asked for below instead.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QLabel::setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update(QRegion(before) + inkRows());
}

void DisplayLabel::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    update(inkRows());
}

void DisplayLabel::paintEvent(QPaintEvent *e)
{
    if (m_covered || !inkIn(e->region()))
        return; // nothing of the text falls where this paint reaches
    QLabel::paintEvent(e);
}

void DisplayLabel::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        m_glyphs.clear();
        m_inkKnown = false;
    }
    QLabel::changeEvent(e);
}

QRect DisplayLabel::inkRows() const
{
    const QString t = text();
    if (m_inkKnown && t == m_inkText && size() == m_inkSize && alignment() == m_inkAlignment)
        return m_inkRect;
    m_inkText = t;
    m_inkSize = size();
    m_inkAlignment = alignment();
    m_inkKnown = true;
    m_inkRect = rect();

    // Only one line in the label's own font is worked out here; anything else (a control
    // character, a glyph from another font, wrapped text) paints as usual.
    const QFontMetricsF fm(font());
    if (wordWrap() || margin() != 0)
        return m_inkRect;
    if (t.isEmpty()) {
        m_inkRect = QRect();
        return m_inkRect;
    }
    qreal top = 0, bottom = 0;
    for (const QChar c : t) {
        auto it = m_glyphs.constFind(c.unicode());
        if (it == m_glyphs.cend()) {
            if (c.unicode() < 0x20 || c.isSurrogate() || !fm.inFont(c))
                return m_inkRect;
            const QRectF ink = fm.boundingRect(c);
            it = m_glyphs.insert(c.unicode(), {ink.top(), ink.bottom()});
        }
        top = qMin(top, it->top);
        bottom = qMax(bottom, it->bottom);
    }
    // The line's box lies at the top, the bottom or the middle of the contents, its baseline
    // one ascent below the box's top.
    const QRect cr = contentsRect();
    const qreal room = cr.height() - (fm.ascent() + fm.descent());
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    if (vertical & Qt::AlignBaseline)
        return m_inkRect;
    const qreal boxTop = cr.top() + (vertical & Qt::AlignBottom ? room : vertical & Qt::AlignVCenter ? room / 2 : 0);
    const qreal baseline = boxTop + fm.ascent();
    // A glyph's bounds end where its ink ends: its last row is the one before.
    const int first = int(std::floor(baseline + top)) - kSlack;
    const int last = int(std::ceil(baseline + bottom)) - 1 + kSlack;
    m_inkRect = QRect(0, first, width(), last - first + 1);
    return m_inkRect;
}

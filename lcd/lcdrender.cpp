// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcd/lcdrender.h"

#include "lcd/lcdchar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

namespace Lcd {

namespace {

constexpr qint64 divTrunc(qint64 a, qint64 b) { return a / b; } // C++ truncates toward zero

// glibc's wmemset picks the widest stores the processor has; std::fill_n stays at SSE2.
// Windows' wchar_t has 16 bits: there it is std::fill_n.
void fill32(QRgb *p, qint64 n, QRgb c)
{
    if (n <= 0)
        return;
    if constexpr (sizeof(wchar_t) == sizeof(QRgb))
        std::wmemset(reinterpret_cast<wchar_t *>(p), wchar_t(c), std::size_t(n));
    else
        std::fill_n(p, n, c);
}

int clampSide(qint64 v) { return int(std::clamp<qint64>(v, 1, kMaxSide)); }

int channel(double x) { return int(std::clamp<long>(std::lround(x), 0, 255)); }

QRgb mapRgb(QRgb base, double (*f)(double))
{
    return qRgb(channel(f(qRed(base))), channel(f(qGreen(base))), channel(f(qBlue(base))));
}

// The drawing layer's one-pixel line: every pixel from the current position to the end point,
// the end point excluded, which becomes the new current position. Only axis-aligned lines occur.
class Pen
{
public:
    // rows: the rows lines may touch, ascending.
    Pen(QImage &img, const std::vector<int> &rows)
        : m_bits(img.bits()), m_bpl(img.bytesPerLine()), m_w(img.width()), m_h(img.height()), m_rows(rows)
    {
    }
    void moveTo(int x, int y) { m_x = x, m_y = y; }
    void lineTo(int x, int y, QRgb c)
    {
        if (y == m_y) { // horizontal: one span of the row, clipped
            if (y >= 0 && y < m_h) {
                // Pixels from m_x toward x, x excluded.
                const int from = std::max(0, x > m_x ? m_x : x + 1);
                const int to = std::min(m_w, x > m_x ? x : m_x + 1);
                fill32(row(y) + from, to - from, c);
            }
        } else if (m_x >= 0 && m_x < m_w) { // vertical (only axis-aligned lines occur)
            // Rows from m_y toward y, y excluded, clipped.
            const int from = std::max(0, y > m_y ? m_y : y + 1);
            const int to = std::min(m_h, y > m_y ? y : m_y + 1);
            for (auto it = std::lower_bound(m_rows.begin(), m_rows.end(), from); it != m_rows.end() && *it < to; ++it)
                row(*it)[m_x] = c;
        }
        moveTo(x, y);
    }

private:
    QRgb *row(int y) const { return reinterpret_cast<QRgb *>(m_bits + qsizetype(y) * m_bpl); }
    uchar *m_bits;
    qsizetype m_bpl;
    int m_w, m_h;
    const std::vector<int> &m_rows;
    int m_x = 0, m_y = 0;
};

void ring(Pen &pen, int x1, int y1, int x2, int y2, QRgb first, QRgb second)
{
    pen.moveTo(x2, y1);
    pen.lineTo(x1, y1, first);
    pen.lineTo(x1, y2, first);
    pen.moveTo(x2, y1);
    pen.lineTo(x2, y2, second);
    pen.lineTo(x1 - 1, y2, second);
}

// Horizontal extent [from, to) of row k of a dot of side s: the whole row for a square, the
// pixels whose centres lie within the inscribed circle for a round dot.
struct Span
{
    int from, to;
    friend bool operator==(const Span &, const Span &) = default;
};
std::vector<Span> dotSpans(int s, TCellShape shape)
{
    std::vector<Span> spans(std::size_t(s), Span{0, s});
    if (shape == TCellShape::stRound) {
        const double r = s / 2.0;
        for (int k = 0; k < s; ++k) {
            const double dy = k + 0.5 - r;
            const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
            // Pixel i is inside when its centre i + 0.5 lies within r +- half.
            const int from = int(std::ceil(r - half - 0.5 - 1e-9));
            const int to = int(std::floor(r + half - 0.5 + 1e-9)) + 1;
            spans[std::size_t(k)] = from < to ? Span{std::max(0, from), std::min(s, to)} : Span{0, 0};
        }
    }
    return spans;
}

// Stamps of one dot span (see render), and what they were made for.
struct StampSet
{
    struct Key
    {
        QRgb board = 0, on = 0, off = 0, gap = 0;
        qint64 pitch = 0, width = 0;
        Span span{0, 0};
        friend bool operator==(const Key &, const Key &) = default;
    };
    Key key;
    std::vector<QRgb> pixels;
    std::array<bool, 32> made{};
};
constexpr qint64 kKeptSpans = 8;        // cell sizes up to 8 keep their stamps between paints
constexpr qint64 kKeptStampWidth = 256; // and positions up to 256 pixels wide: 32 KiB a span

} // namespace

Layout layout(const Props &p, QSize current)
{
    Layout l;
    l.S = std::clamp(p.cellSize, 1, kMaxCell);
    l.P = std::clamp(p.cellSpace, 0, kMaxCell);
    l.F = std::clamp(p.frameSize, 0, kMaxFrame);
    const qint64 S = l.S, P = l.P, F = l.F;
    qint64 W = current.width(), H = current.height();

    l.charWidth = int(5 * S + 6 * P);
    const qint64 n = p.autoSize ? std::max<qint64>(p.text.size(), 1)
                                : divTrunc(W - 2 * F + S, l.charWidth + S);
    // Beyond kMaxSide pixels no column can be seen; the cap keeps the products in range (and
    // 6n - 1 within int for a control of huge negative width, which has no dots either way).
    const qint64 chars = std::clamp<qint64>(n, -kMaxSide, kMaxSide);
    l.chars = int(chars);
    l.columns = int(6 * chars - 1);
    l.matrixWidth = l.columns * S + (l.columns - 1) * P;
    l.matrixHeight = int(7 * (S + P) - 1);

    if (p.autoSize) {
        l.h = l.v = 1;
        W = 2 * F + l.matrixWidth + 2;
        H = 2 * F + l.matrixHeight + 2;
    } else {
        l.h = divTrunc(W - 2 * F - l.matrixWidth, 2);
        l.v = divTrunc(H - 2 * F - l.matrixHeight, 2);
    }
    if (W < 2 * F + l.charWidth)
        W = 2 * F + l.charWidth;
    if (H < 2 * F + 7 * (S + P) + 1)
        H = 2 * F + 7 * (S + P) + 1;
    l.size = QSize(clampSide(W), clampSide(H));
    return l;
}

QRect positionRect(const Layout &lay, qint64 i)
{
    if (i < 0 || i >= lay.chars)
        return {};
    const qint64 pitch = lay.S + lay.P;
    const qint64 left = lay.F + lay.h + pitch * 6 * i;
    const qint64 width = std::min<qint64>(6, lay.columns - 6 * i) * pitch - lay.P;
    const qint64 top = lay.F + lay.v;
    const qint64 height = 7 * pitch - lay.P; // the dots' own extent (MH is one short without space)
    // Clipped in 64 bits first: a far position of a huge control lies beyond int.
    const qint64 x1 = std::max<qint64>(left, 0), x2 = std::min<qint64>(left + width, lay.size.width());
    const qint64 y1 = std::max<qint64>(top, 0), y2 = std::min<qint64>(top + height, lay.size.height());
    if (x1 >= x2 || y1 >= y2)
        return {};
    return QRect(int(x1), int(y1), int(x2 - x1), int(y2 - y1));
}

BevelColours bevelColours(const Props &p)
{
    const QRgb base = resolveColour(p.frameColorStyle == TFrameColorStyle::stWindows ? clBtnFace
                                                                                      : p.frameColor);
    BevelColours c;
    c.highlight = p.frameColorStyle == TFrameColorStyle::stWindows
                      ? qRgb(255, 255, 255)
                      : mapRgb(base, [](double x) { return x / 4.637 + 200; });
    c.light = mapRgb(base, [](double x) { return x / 1.364 + 68; });
    c.shadow = mapRgb(base, [](double x) { return x / 1.372093; });
    c.darkShadow = p.frameHeight == TFrameHeight::Double
                       ? mapRgb(base, [](double x) { return x / 2.088495; })
                       : c.shadow;
    return c;
}

void render(QImage &img, const Props &p, const Layout &lay)
{
    const int W = img.width(), H = img.height();
    if (W <= 0 || H <= 0)
        return;
    const int F = lay.F;
    const qint64 S = lay.S, P = lay.P, pitch = lay.S + lay.P;
    // One detach for the whole paint; scanLine() would check on every call.
    uchar *const bits = img.bits();
    const qsizetype bpl = img.bytesPerLine();
    auto line = [&](qint64 y) { return reinterpret_cast<QRgb *>(bits + qsizetype(y) * bpl); };
    const std::size_t rowBytes = std::size_t(W) * sizeof(QRgb);

    // Dot geometry: the columns whose square meets the image, x0 + pitch*j in (-S, W).
    const qint64 x0 = F + lay.h, y0 = F + lay.v;
    const qint64 N = lay.columns;
    const qint64 jFirst = std::max<qint64>(0, x0 >= 0 ? 0 : (-x0 - S) / pitch + 1);
    const qint64 jLast = std::min<qint64>(N - 1, x0 >= W ? -1 : (W - 1 - x0) / pitch);
    const bool dots = jFirst <= jLast;
    const std::vector<Span> spans = dotSpans(lay.S, p.cellShape);
    auto sameSpan = [&](qint64 a, qint64 b) { return spans[std::size_t(a)] == spans[std::size_t(b)]; };

    // The rings, and the columns of the board that none of them touches: there a dot's
    // surroundings are plain board.
    struct Ring
    {
        int x1, y1, x2, y2;
        QRgb first, second;
    };
    std::vector<Ring> rings;
    if (p.frameStyle != TFrameStyle::None) {
        const BevelColours c = bevelColours(p);
        const bool twice = p.frameHeight == TFrameHeight::Double;
        if (p.frameStyle == TFrameStyle::Raised || p.frameStyle == TFrameStyle::Relief) {
            rings.push_back({0, 0, W - 1, H - 1, c.highlight, c.darkShadow});
            if (twice)
                rings.push_back({1, 1, W - 2, H - 2, c.light, c.shadow});
        }
        if (p.frameStyle == TFrameStyle::Lowered || p.frameStyle == TFrameStyle::Relief) {
            rings.push_back({F, F, W - F - 1, H - F - 1, c.shadow, c.highlight});
            if (twice)
                rings.push_back({F + 1, F + 1, W - F - 2, H - F - 2, c.darkShadow, c.light});
        }
    }
    qint64 safeFrom = F, safeTo = W - F;
    for (const Ring &r : rings) {
        safeFrom = std::max<qint64>(safeFrom, r.x1 + 1);
        safeTo = std::min<qint64>(safeTo, r.x2);
    }

    // A row inside all four rings and on none of their horizontal edges has the same base
    // (frame, board, vertical bevel pixels) as every other such row. Such rows without dots are
    // all identical, and so are such rows of one dot band with the same dot span: compose the
    // first of each kind, copy it to the others, and skip everything else for them.
    auto plain = [&](qint64 y) { return y > F + 1 && y < H - F - 2 && y > 1 && y < H - 2; };
    constexpr int kComposed = -1; // composed in place: base, rings, dots
    constexpr int kStamped = -2;  // a copy of the blank row with the dots stamped on
    std::vector<int> copyOf(std::size_t(H), kComposed);
    std::vector<char> isDotRow(std::size_t(H), 0);
    int blankRow = -1;
    // Row y lies in dot band `band`, at row bandRow of its dots (bandRow < S) or of the space
    // below them; both advance with y, so no row costs a division.
    qint64 band = 0, bandRow = 0;
    if (y0 < 0) {
        band = -y0 / pitch;
        bandRow = -y0 % pitch;
    }
    for (int y = 0; y < H; ++y) {
        const bool dotRow = dots && y >= y0 && band < LcdChar::kRows && bandRow < S;
        isDotRow[std::size_t(y)] = dotRow;
        if (plain(y)) {
            if (!dotRow) {
                if (blankRow < 0)
                    blankRow = y;
                else
                    copyOf[std::size_t(y)] = blankRow;
            } else {
                for (qint64 e = 0; e < bandRow; ++e) {
                    const qint64 ye = y - bandRow + e;
                    if (ye >= 0 && plain(ye) && copyOf[std::size_t(ye)] == kComposed && sameSpan(e, bandRow)) {
                        copyOf[std::size_t(y)] = int(ye);
                        break;
                    }
                }
            }
        }
        if (y >= y0 && ++bandRow == pitch) {
            bandRow = 0;
            ++band;
        }
    }

    // Character positions, and whether every one of them lies in the safe columns: then each
    // plain dot row is the blank row with one stamp per position on it.
    const qint64 iFirst = jFirst / 6, iLast = jLast / 6;
    auto positionColumns = [&](qint64 i) { return std::min<qint64>(6, N - 6 * i); };
    auto positionLeft = [&](qint64 i) { return x0 + pitch * 6 * i; };
    auto positionWidth = [&](qint64 i) { return positionColumns(i) * pitch - P; };
    const bool allSafe = dots && blankRow >= 0 && positionLeft(iFirst) >= safeFrom
                         && positionLeft(iLast) + positionWidth(iLast) <= safeTo;
    if (allSafe)
        for (int y = 0; y < H; ++y)
            if (copyOf[std::size_t(y)] == kComposed && isDotRow[std::size_t(y)] && plain(y))
                copyOf[std::size_t(y)] = kStamped;

    // Frame band, then the board from (F, F) to (W-F-1, H-F-1), on the rows composed in place.
    const QRgb frame = resolveColour(p.frameColor), board = resolveColour(p.boardColor);
    const int bx0 = std::min(F, W), bx1 = std::max(bx0, W - F);
    std::vector<int> composed;
    for (int y = 0; y < H; ++y)
        if (copyOf[std::size_t(y)] == kComposed)
            composed.push_back(y);
    for (const int y : composed) {
        QRgb *row = line(y);
        if (y < F || y >= H - F) {
            fill32(row, W, frame);
        } else {
            fill32(row, bx0, frame);
            fill32(row + bx0, bx1 - bx0, board);
            fill32(row + bx1, W - bx1, frame);
        }
    }

    // Bevels, later rings over earlier ones.
    Pen pen(img, composed);
    for (const Ring &r : rings)
        ring(pen, r.x1, r.y1, r.x2, r.y2, r.first, r.second);

    if (dots) {
        // Dots. Each dot takes its final colour at once (unlit, lit, or board in a gap column
        // with CharSpace): the later steps cover earlier dots of the same shape exactly.
        const QRgb on = resolveColour(p.cellColorOn), off = resolveColour(p.cellColorOff);
        const QRgb gap = p.charSpace ? board : off;
        const qint64 textLen = p.text.size();
        const auto *text = reinterpret_cast<const unsigned char *>(p.text.constData());
        const LcdChar::Table &glyphs = LcdChar::table();
        auto glyphRow = [&](qint64 i, int r) {
            return i < textLen ? glyphs[std::size_t(text[i]) * LcdChar::kRows + std::size_t(r)] & 0x1F : 0;
        };
        auto colourOf = [&](int g, qint64 k) { return k == 5 ? gap : ((g >> (4 - k)) & 1) ? on : off; };

        // A position's row of dots, from its first dot to the end of its last, for each of the
        // 32 glyph rows and one dot span, made when first needed. Kept from paint to paint for
        // the usual cell sizes: an LCD paints again and again with the same stamps.
        const qint64 cellWidth = 6 * pitch - P;
        const bool keep = S <= kKeptSpans && cellWidth <= kKeptStampWidth;
        thread_local std::array<StampSet, kKeptSpans> kept;
        StampSet local;
        StampSet *set = nullptr;
        qint64 setSpan = -1;
        auto stamp = [&](int g, qint64 k) {
            if (setSpan != k) {
                setSpan = k;
                set = keep ? &kept[std::size_t(k)] : &local;
                const StampSet::Key wanted{board, on, off, gap, pitch, cellWidth, spans[std::size_t(k)]};
                if (!(set->key == wanted)) {
                    set->key = wanted;
                    set->made.fill(false);
                    set->pixels.resize(std::size_t(32 * cellWidth));
                }
            }
            QRgb *st = set->pixels.data() + std::size_t(g) * std::size_t(cellWidth);
            if (!set->made[std::size_t(g)]) {
                set->made[std::size_t(g)] = true;
                const Span sp = set->key.span;
                fill32(st, cellWidth, board);
                for (int d = 0; d < 6; ++d)
                    fill32(st + d * pitch + sp.from, sp.to - sp.from, colourOf(g, d));
            }
            return st;
        };
        for (qint64 k = 0; k < S; ++k) {
            // Rows with an equal span share their stamps: they are known by the first such row.
            qint64 key = 0;
            while (!sameSpan(key, k))
                ++key;
            const Span sp = spans[std::size_t(k)];
            for (int r = 0; r < LcdChar::kRows; ++r) {
                const qint64 y = y0 + pitch * r + k;
                if (y < 0 || y >= H || copyOf[std::size_t(y)] >= 0)
                    continue;
                if (copyOf[std::size_t(y)] == kStamped) {
                    std::memcpy(line(y), line(blankRow), rowBytes);
                    for (qint64 i = iFirst; i <= iLast; ++i)
                        std::memcpy(line(y) + positionLeft(i), stamp(glyphRow(i, r), key),
                                    std::size_t(positionWidth(i)) * sizeof(QRgb));
                    continue;
                }
                // In place, dot by dot, clipped. Column j is dot column c of position i.
                QRgb *row = line(y);
                qint64 i = iFirst, c = jFirst - 6 * iFirst;
                int g = glyphRow(i, r);
                for (qint64 j = jFirst; j <= jLast; ++j) {
                    const qint64 dotLeft = x0 + pitch * j;
                    const qint64 from = std::max<qint64>(0, dotLeft + sp.from);
                    const qint64 to = std::min<qint64>(W, dotLeft + sp.to);
                    const QRgb colour = colourOf(g, c);
                    for (qint64 x = from; x < to; ++x)
                        row[x] = colour;
                    if (++c == 6) {
                        c = 0;
                        g = glyphRow(++i, r);
                    }
                }
            }
        }
    }

    // The copies, a run of rows with one source at a time. Where rows lie back to back, a run
    // grows by copying what it already has, so the copies are few and large.
    const bool contiguous = qsizetype(rowBytes) == bpl;
    for (int y = 0; y < H;) {
        const int source = copyOf[std::size_t(y)];
        if (source < 0) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < H && copyOf[std::size_t(end)] == source)
            ++end;
        int start = y; // rows from start on hold the source's pixels
        if (contiguous && source == y - 1) {
            start = source;
        } else {
            std::memcpy(line(y), line(source), rowBytes);
            ++y;
        }
        if (!contiguous) {
            for (; y < end; ++y)
                std::memcpy(line(y), line(source), rowBytes);
            continue;
        }
        while (y < end) {
            const int n = std::min(y - start, end - y);
            std::memcpy(line(y), line(start), std::size_t(n) * rowBytes);
            y += n;
        }
    }
}

QImage paint(const Props &p, QSize current)
{
    const Layout lay = layout(p, current);
    QImage img(lay.size, QImage::Format_RGB32);
    render(img, p, lay);
    return img;
}

} // namespace Lcd

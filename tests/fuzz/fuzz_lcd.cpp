// SPDX-License-Identifier: GPL-3.0-or-later
// Any property values and control sizes into the LCD renderer.
// - Layout: for values inside the model it gives what the layout rules give; for any values the
//   size stays within 1..kMaxSide per side and settles after one correction.
// - Picture: composed at sizes kept small (so that a run is fast), it must equal what a plain
//   painter following the paint steps one by one gives: fill the frame, the board, draw the
//   bevel rings with the one-pixel line rule, then every dot in its own colour (unlit, lit,
//   gap). The renderer's shortcuts (copied rows, clipped columns) must give the same pixels,
//   and must leave every byte around the image alone.

#include "lcd/lcdchar.h"
#include "lcd/lcdrender.h"
#include "tests/fuzz/check.h"
#include "toolkit/colour.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Lcd;

namespace {

constexpr int kMaxWidth = 320, kMaxHeight = 200; // the pictures a run composes
constexpr int kGuard = 4;                          // pixels around a rendered image
constexpr QRgb kUntouched = 0x00C0FFEE;            // no colour the renderer writes: alpha 0

// Mostly values around the sensible range, sometimes any 32-bit value.
int anyInt(FuzzedDataProvider &in, int lo, int hi)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(lo, hi) : in.ConsumeIntegral<int>();
}

TColor anyColour(FuzzedDataProvider &in)
{
    return in.ConsumeBool() ? systemColour(in.ConsumeIntegral<std::uint8_t>()) : in.ConsumeIntegral<TColor>();
}

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A W x H picture drawn with the drawing layer's rules, clipped to the picture.
class Canvas
{
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(std::size_t(w) * std::size_t(h), kUntouched) {}

    QRgb at(int x, int y) const { return m_px[std::size_t(y) * std::size_t(m_w) + std::size_t(x)]; }

    void set(qint64 x, qint64 y, QRgb c)
    {
        if (x >= 0 && x < m_w && y >= 0 && y < m_h)
            m_px[std::size_t(y) * std::size_t(m_w) + std::size_t(x)] = c;
    }
    // Pixels left..right - 1, top..bottom - 1.
    void fill(qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb c)
    {
        for (qint64 y = std::max<qint64>(top, 0); y < std::min<qint64>(bottom, m_h); ++y)
            for (qint64 x = std::max<qint64>(left, 0); x < std::min<qint64>(right, m_w); ++x)
                set(x, y, c);
    }
    void moveTo(qint64 x, qint64 y) { m_x = x, m_y = y; }
    // Every pixel from the current position to (x, y), the end point excluded.
    void lineTo(qint64 x, qint64 y, QRgb c)
    {
        while (m_x != x || m_y != y) {
            set(m_x, m_y, c);
            m_x += (x > m_x) - (x < m_x);
            m_y += (y > m_y) - (y < m_y);
        }
    }
    void ring(qint64 x1, qint64 y1, qint64 x2, qint64 y2, QRgb first, QRgb second)
    {
        moveTo(x2, y1);
        lineTo(x1, y1, first);
        lineTo(x1, y2, first);
        moveTo(x2, y1);
        lineTo(x2, y2, second);
        lineTo(x1 - 1, y2, second);
    }

private:
    int m_w, m_h;
    std::vector<QRgb> m_px;
    qint64 m_x = 0, m_y = 0;
};

// The paint steps on a W x H picture with the margins of lay.
Canvas paintPlainly(int W, int H, const Props &p, const Layout &lay)
{
    Canvas c(W, H);
    const qint64 S = lay.S, F = lay.F, pitch = lay.S + lay.P, N = lay.columns;
    const QRgb frame = resolveColour(p.frameColor), board = resolveColour(p.boardColor);
    const QRgb on = resolveColour(p.cellColorOn), off = resolveColour(p.cellColorOff);

    c.fill(0, 0, W, H, frame);
    c.fill(F, F, W - F, H - F, board);

    if (p.frameStyle != TFrameStyle::None) {
        const BevelColours b = bevelColours(p);
        const bool twice = p.frameHeight == TFrameHeight::Double;
        if (p.frameStyle == TFrameStyle::Raised || p.frameStyle == TFrameStyle::Relief) {
            c.ring(0, 0, W - 1, H - 1, b.highlight, b.darkShadow);
            if (twice)
                c.ring(1, 1, W - 2, H - 2, b.light, b.shadow);
        }
        if (p.frameStyle == TFrameStyle::Lowered || p.frameStyle == TFrameStyle::Relief) {
            c.ring(F, F, W - F - 1, H - F - 1, b.shadow, b.highlight);
            if (twice)
                c.ring(F + 1, F + 1, W - F - 2, H - F - 2, b.darkShadow, b.light);
        }
    }

    // A square dot fills its square; a round one the pixels whose centres lie within the
    // circle inscribed in it (the rasterisation this renderer uses).
    auto dot = [&](qint64 x, qint64 y, QRgb colour) {
        if (p.cellShape != TCellShape::stRound)
            return c.fill(x, y, x + S, y + S, colour);
        const double r = S / 2.0;
        for (qint64 k = 0; k < S; ++k)
            for (qint64 i = 0; i < S; ++i) {
                const double dx = i + 0.5 - r, dy = k + 0.5 - r;
                if (dx * dx + dy * dy <= r * r)
                    c.set(x + i, y + k, colour);
            }
    };
    // Only the columns that can reach the picture; the dots themselves are clipped.
    const qint64 x0 = F + lay.h, y0 = F + lay.v;
    const qint64 jFirst = std::max<qint64>(0, floorDiv(-S - x0, pitch));
    const qint64 jLast = std::min<qint64>(N - 1, floorDiv(W - x0, pitch) + 1);
    // colourOf gives the dot's colour, or 0 for no dot there (every colour drawn is opaque).
    auto eachDot = [&](auto colourOf) {
        for (int r = 0; r < LcdChar::kRows; ++r)
            for (qint64 j = jFirst; j <= jLast; ++j)
                if (const QRgb colour = colourOf(r, j))
                    dot(x0 + pitch * j, y0 + pitch * r, colour);
    };
    eachDot([&](int, qint64) { return off; });
    eachDot([&](int r, qint64 j) -> QRgb {
        const qint64 i = j / 6, k = j % 6;
        if (k == 5 || i >= p.text.size())
            return 0;
        const int g = LcdChar::row(std::uint8_t(p.text[i]), r);
        return (g >> (4 - k)) & 1 ? on : 0;
    });
    if (p.charSpace)
        eachDot([&](int, qint64 j) { return j % 6 == 5 ? board : 0; });
    return c;
}

void checkLayout(const Props &p, QSize current, const Layout &lay)
{
    FUZZ_CHECK(lay.size.width() >= 1 && lay.size.width() <= kMaxSide);
    FUZZ_CHECK(lay.size.height() >= 1 && lay.size.height() <= kMaxSide);
    FUZZ_CHECK(layout(p, lay.size).size == lay.size); // the picture settles on the next paint
    // The layout's own relations, whatever the values: nothing wrapped around.
    FUZZ_CHECK(lay.columns == 6 * qint64(lay.chars) - 1);
    FUZZ_CHECK(lay.matrixWidth == lay.columns * qint64(lay.S) + (lay.columns - 1) * qint64(lay.P));

    const bool inModel = p.cellSize >= 1 && p.cellSize <= kMaxCell && p.cellSpace >= 0 &&
                         p.cellSpace <= kMaxCell && p.frameSize >= 0 && p.frameSize <= kMaxFrame;
    if (!inModel)
        return;
    const qint64 S = p.cellSize, P = p.cellSpace, F = p.frameSize;
    qint64 W = current.width(), H = current.height();
    const qint64 D = 5 * S + 6 * P;
    const qint64 n = p.autoSize ? std::max<qint64>(p.text.size(), 1) : (W - 2 * F + S) / (D + S);
    if (n > kMaxSide || n < -kMaxSide)
        return; // beyond what can be seen the renderer caps the count
    const qint64 N = 6 * n - 1, MW = N * S + (N - 1) * P, MH = 7 * (S + P) - 1;
    qint64 h = 1, v = 1;
    if (p.autoSize) {
        W = 2 * F + MW + 2;
        H = 2 * F + MH + 2;
    } else {
        h = (W - 2 * F - MW) / 2;
        v = (H - 2 * F - MH) / 2;
    }
    W = std::max(W, 2 * F + D);
    H = std::max(H, 2 * F + 7 * (S + P) + 1);
    FUZZ_CHECK(lay.S == S && lay.P == P && lay.F == F && lay.charWidth == D);
    FUZZ_CHECK(lay.chars == n && lay.columns == N && lay.matrixWidth == MW && lay.matrixHeight == MH);
    FUZZ_CHECK(lay.h == h && lay.v == v);
    if (W <= kMaxSide && H <= kMaxSide)
        FUZZ_CHECK(lay.size == QSize(int(W), int(H)));
}

void checkPicture(const QImage &img, const Canvas &expected)
{
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            FUZZ_CHECK(row[x] == expected.at(x, y));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    Props p;
    p.cellSize = anyInt(in, -2, 12);
    p.cellSpace = anyInt(in, -2, 6);
    p.frameSize = anyInt(in, -2, 20);
    p.frameColor = anyColour(in);
    p.boardColor = anyColour(in);
    p.cellColorOn = anyColour(in);
    p.cellColorOff = anyColour(in);
    p.charSpace = in.ConsumeBool();
    p.autoSize = in.ConsumeBool();
    // One ordinal past the last of each: a value the setters would pass on unchecked.
    p.frameStyle = static_cast<TFrameStyle>(in.ConsumeIntegralInRange(0, 4));
    p.frameHeight = static_cast<TFrameHeight>(in.ConsumeIntegralInRange(0, 2));
    p.frameColorStyle = static_cast<TFrameColorStyle>(in.ConsumeIntegralInRange(0, 2));
    p.cellShape = static_cast<TCellShape>(in.ConsumeIntegralInRange(0, 2));
    const QSize current(anyInt(in, -4, kMaxWidth + 40), anyInt(in, -4, kMaxHeight + 40));
    const int width = in.ConsumeIntegralInRange(0, kMaxWidth);
    const int height = in.ConsumeIntegralInRange(0, kMaxHeight);
    const bool alpha = in.ConsumeBool();
    const std::string text = in.ConsumeRemainingBytesAsString();
    p.text = QByteArray(text.data(), qsizetype(text.size()));

    const Layout lay = layout(p, current);
    checkLayout(p, current, lay);

    // One paint of the control, where its settled size is small enough.
    if (lay.size.width() <= kMaxWidth && lay.size.height() <= kMaxHeight) {
        const QImage img = paint(p, current);
        FUZZ_CHECK(img.size() == lay.size);
        checkPicture(img, paintPlainly(img.width(), img.height(), p, lay));
    }

    // Any image size with the same margins, inside a buffer whose border must stay untouched.
    const int stride = width + 2 * kGuard;
    std::vector<QRgb> buffer(std::size_t(stride) * std::size_t(height + 2 * kGuard), kUntouched);
    QRgb *const origin = buffer.data() + kGuard * stride + kGuard;
    {
        QImage img(reinterpret_cast<uchar *>(origin), width, height, qsizetype(stride) * 4,
                   alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        render(img, p, lay);
        if (width > 0 && height > 0) {
            FUZZ_CHECK(img.constBits() == reinterpret_cast<const uchar *>(origin)); // drew in place
            checkPicture(img, paintPlainly(width, height, p, lay));
        }
    }
    for (int y = -kGuard; y < height + kGuard; ++y)
        for (int x = -kGuard; x < width + kGuard; ++x)
            if (x < 0 || x >= width || y < 0 || y >= height)
                FUZZ_CHECK(origin[y * stride + x] == kUntouched);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcd/lcdchar.h"
#include "lcd/lcdlook.h"
#include "lcd/lcdrender.h"

#include <QtTest>

#include <climits>
#include <vector>

using namespace Lcd;

// Lets Props travel through a QTest data column in sameAsPlainPainter_data.
Q_DECLARE_METATYPE(Lcd::Props)

namespace {
// kFace is the flat frame band; kWhite, kLight, kShadow and kDark are the highlight, light, shadow
// and dark shadow that bevelColours_data expects for stWindows on the button face.
const QRgb kFace = qRgb(236, 233, 216);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kLight = qRgb(241, 239, 226);
const QRgb kShadow = qRgb(172, 170, 157);
const QRgb kDark = qRgb(113, 112, 103);

// The main window's LCD: 601 x 65, S 5, P 1, F 0.
Props mainLcd(const QByteArray &text, TColor board, TColor off, TColor on)
{
    // Only the colours and text are overridden, so the cell size, cell space, frame and bevels
    // come from LcdLook::live().
    Props p = LcdLook::live();
    p.boardColor = board;
    p.cellColorOff = off;
    p.cellColorOn = on;
    p.text = text;
    return p;
}

// Dot column j belongs to position j / 6, and column 5 of each six is the gap after a glyph; glyph
// column k is bit 4 − k of the row, so the leftmost dot is the highest of the five bits. Gap
// columns and positions past the text are never lit.
bool lit(const QByteArray &text, int r, int j)
{
    const int i = j / 6, k = j % 6;
    if (k == 5 || i >= text.size())
        return false;
    return (LcdChar::row(std::uint8_t(text[i]), r) >> (4 - k)) & 1;
}

// Forces the alpha byte to opaque so a pixel compares the same whether the image is RGB32 or
// ARGB32.
QRgb px(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

// The paint steps one by one, as the drawing layer does them and with nothing skipped: frame,
// board, each bevel ring pixel by pixel, then every dot in its own colour. The renderer's
// shortcuts (copied rows, stamped positions, clipped columns) must give the same pixels.
QImage plainPainter(const Props &p, const Layout &l, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    // pitch is the step from one dot to the next, S + P, in both directions.
    const int W = size.width(), H = size.height(), F = l.F, S = l.S, pitch = l.S + l.P;
    // Silently drops any pixel outside the image, so rings and dots may run off the edge, as the
    // cut and tiny cases need.
    auto set = [&](qint64 x, qint64 y, QRgb c) {
        if (x >= 0 && x < W && y >= 0 && y < H)
            img.setPixel(int(x), int(y), c);
    };
    auto fill = [&](qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb c) {
        for (qint64 y = top; y < bottom; ++y)
            for (qint64 x = left; x < right; ++x)
                set(x, y, c);
    };
    const QRgb board = resolveColour(p.boardColor);
    // Frame colour over the whole control first, then the board inside the F-pixel band, which the
    // rings and dots then draw over.
    fill(0, 0, W, H, resolveColour(p.frameColor));
    fill(F, F, W - F, H - F, board);
    qint64 penX = 0, penY = 0;
    // Steps one pixel at a time toward (x, y) on each axis at once, painting every pixel passed
    // but not the target, so the pen ends on the target with it still unpainted.
    auto lineTo = [&](qint64 x, qint64 y, QRgb c) {
        while (penX != x || penY != y) {
            set(penX, penY, c);
            penX += (x > penX) - (x < penX);
            penY += (y > penY) - (y < penY);
        }
    };
    // First colour paints the top edge from x2 leftward and the left edge down to y2 − 1; second
    // colour restarts at (x2, y1) and paints the right edge and the bottom edge through x1. So the
    // top-right and bottom-left corners end up in the second colour: defaultControl expects (155,
    // 0) and (0, 75) dark but (154, 0) and (0, 74) white.
    auto ring = [&](int x1, int y1, int x2, int y2, QRgb first, QRgb second) {
        penX = x2, penY = y1;
        lineTo(x1, y1, first);
        lineTo(x1, y2, first);
        penX = x2, penY = y1;
        lineTo(x2, y2, second);
        lineTo(x1 - 1, y2, second);
    };
    const BevelColours c = bevelColours(p);
    const bool twice = p.frameHeight == TFrameHeight::Double;
    // Raised rings sit at the control's edge and sunken rings at F; with F 0 both land on the same
    // pixels and the sunken ones, drawn later, win, as the "F 0 Relief" row of frames_data
    // expects.
    if (p.frameStyle == TFrameStyle::Raised || p.frameStyle == TFrameStyle::Relief) {
        ring(0, 0, W - 1, H - 1, c.highlight, c.darkShadow);
        if (twice)
            ring(1, 1, W - 2, H - 2, c.light, c.shadow);
    }
    if (p.frameStyle == TFrameStyle::Lowered || p.frameStyle == TFrameStyle::Relief) {
        ring(F, F, W - F - 1, H - F - 1, c.shadow, c.highlight);
        if (twice)
            ring(F + 1, F + 1, W - F - 2, H - F - 2, c.darkShadow, c.light);
    }
    // A round dot keeps the pixels whose centres lie within S / 2 of the cell centre, with 1e-9
    // keeping exact boundary centres in. For S 5 the corner pixel (0, 0) is at distance² 8 > 6.25
    // and stays board, while the edge middle (2, 0) at 4 is drawn, as charSpace checks.
    const double radius = S / 2.0;
    auto dot = [&](int r, qint64 j, QRgb colour) {
        // qint64 keeps pitch times column and the margins from overflowing on wide layouts.
        const qint64 left = F + l.h + qint64(pitch) * j, top = F + l.v + qint64(pitch) * r;
        for (int dy = 0; dy < S; ++dy)
            for (int dx = 0; dx < S; ++dx) {
                const double ex = dx + 0.5 - radius, ey = dy + 0.5 - radius;
                if (p.cellShape == TCellShape::stSquare || ex * ex + ey * ey <= radius * radius + 1e-9)
                    set(left + dx, top + dy, colour);
            }
    };
    // Unlit dots go into every column, gap columns included; lit dots are painted over them, and
    // only then, with charSpace, the gap columns are covered in board colour.
    for (int r = 0; r < 7; ++r)
        for (qint64 j = 0; j < l.columns; ++j)
            dot(r, j, resolveColour(p.cellColorOff));
    // Only positions whose first column lies in the laid-out columns are drawn, and each lit dot
    // is checked against the last column too, so text longer than the line is cut.
    for (qint64 i = 0; i < p.text.size() && 6 * i < l.columns; ++i)
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if ((LcdChar::row(std::uint8_t(p.text[i]), r) >> (4 - k)) & 1 && 6 * i + k < l.columns)
                    dot(r, 6 * i + k, resolveColour(p.cellColorOn));
    if (p.charSpace)
        for (int r = 0; r < 7; ++r)
            for (qint64 j = 5; j < l.columns; j += 6)
                dot(r, j, board);
    return img;
}
} // namespace

class TstLcdRender : public QObject
{
    Q_OBJECT
private slots:
    void workedExampleLayout()
    {
        // Worked example with S 5, P 1, F 0 at 601 x 65: D = 5·5 + 6·1 = 31; n = (601 + 5) div 36
        // = 16; N = 6·16 − 1 = 95; MW = 95·6 − 1 = 569; MH = 7·6 − 1 = 41; h = (601 − 569) div 2 =
        // 16 and v = (65 − 41) div 2 = 12.
        const Layout l = layout(mainLcd({}, clAqua, clAqua, clBlack), QSize(601, 65));
        QCOMPARE(l.charWidth, 31);
        QCOMPARE(l.chars, 16);
        QCOMPARE(l.columns, 95);
        QCOMPARE(l.matrixWidth, 569);
        QCOMPARE(l.matrixHeight, 41);
        QCOMPARE(l.h, 16);
        QCOMPARE(l.v, 12);
        QCOMPARE(l.size, QSize(601, 65)); // the minimum size does not apply
    }

    // Every pixel inside the bevels: dot (r, j) covers x = 16+6j..20+6j, y = 12+6r..16+6r,
    // lit exactly where the character generator says; everything else is board.
    void workedExamplePixels_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint32>("off");
        QTest::newRow("offline text, aqua") << QByteArray(" QV-274 OFFLINE") << clAqua;
        QTest::newRow("offline text, unlit green") << QByteArray(" QV-274 OFFLINE") << clGreen;
        QTest::newRow("full line, Cyrillic") << QByteArray("F 10.0\xC3\xF6 \xC5\xB8\xA8\x80z~!@") << clGreen;
    }
    void workedExamplePixels()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint32, off);
        const QImage img = paint(mainLcd(text, clAqua, off, clBlack), QSize(601, 65));
        QCOMPARE(img.size(), QSize(601, 65));
        const QRgb board = resolveColour(clAqua), offRgb = resolveColour(off), on = qRgb(0, 0, 0);
        int litCount = 0;
        // Scans from 2 to 598 and 62, inside the two rings on each side; a pixel is a dot when its
        // offset from (16, 12) falls in the first five of each six pixels across and down.
        for (int y = 2; y < 63; ++y) {
            for (int x = 2; x < 599; ++x) {
                QRgb want = board;
                const int j = (x - 16) / 6, r = (y - 12) / 6;
                // j < 95 and r < 7 bound the matrix, so pixels to its right or below it must be
                // board.
                if (x >= 16 && y >= 12 && (x - 16) % 6 < 5 && (y - 12) % 6 < 5 && j < 95 && r < 7) {
                    want = lit(text, r, j) ? on : offRgb;
                    litCount += want == on;
                }
                if (px(img, x, y) != want)
                    QFAIL(qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
        }
        // Fails a row whose text lights no dot, where the pixel check could not tell lit from
        // unlit.
        QVERIFY(litCount > 0);
    }

    // Every pixel as the plain painter gives it, across the shortcuts' edges: all positions
    // stamped, positions touching the bevels or cut by the edge (drawn dot by dot), dots over
    // the frame band, adjacent dot bands, round dots, large cells.
    void sameAsPlainPainter_data()
    {
        QTest::addColumn<Props>("props");
        QTest::addColumn<QSize>("size");
        const QByteArray line("F  10.000000 MHz");
        // Copies the Props, applies the row's change and returns the copy, so each row states only
        // what differs.
        auto with = [](Props p, auto change) {
            change(p);
            return p;
        };
        QTest::newRow("live LCD") << mainLcd(line, clAqua, clAqua, clBlack) << QSize(601, 65);
        Props held = LcdLook::held(LcdLook::Held::LoweredLime);
        held.text = "\xC2\xF0\xE5\xEC\xFF 1\xF1 \xC5\xB8\x80z~!";
        QTest::newRow("held LCD, lowered") << held << QSize(601, 65);
        QTest::newRow("round dots") << with(mainLcd(line, clAqua, clGreen, clBlack), [](Props &p) {
            p.cellShape = TCellShape::stRound;
        }) << QSize(601, 65);
        QTest::newRow("gaps hidden, round") << with(mainLcd(line, clBlack, clGreen, clLime), [](Props &p) {
            p.charSpace = true;
            p.cellShape = TCellShape::stRound;
        }) << QSize(601, 65);
        // Default Props at the 156 x 76 size whose layout defaultControl works out.
        QTest::newRow("as constructed") << with(Props(), [&](Props &p) { p.text = "8.8:"; }) << QSize(156, 76);
        QTest::newRow("single bevels, raised") << with(Props(), [&](Props &p) {
            p.text = "-1,5";
            p.frameStyle = TFrameStyle::Raised;
            p.frameHeight = TFrameHeight::Single;
        }) << QSize(156, 76);
        QTest::newRow("dots against the sunken rings") << with(mainLcd(line, clBlack, clGreen, clLime), [](Props &p) {
            p.frameSize = 2;
        }) << QSize(577, 45);
        // No space and no margin: the first and last dot columns lie on the ring's columns.
        QTest::newRow("round dots on the sunken ring") << with(mainLcd(line, clBlack, clGreen, clLime), [](Props &p) {
            p.cellSpace = 0;
            p.frameSize = 2;
            p.frameStyle = TFrameStyle::Lowered;
            p.frameHeight = TFrameHeight::Single;
            p.cellShape = TCellShape::stRound;
        }) << QSize(479, 40);
        // Margins 1 and 2 (centring rounds down): the first dot column lies on the inner ring.
        QTest::newRow("round dots on the inner sunken ring") << with(mainLcd(line, clBlack, clGreen, clLime), [](Props &p) {
            p.frameSize = 2;
            p.frameStyle = TFrameStyle::Lowered;
            p.cellShape = TCellShape::stRound;
        }) << QSize(576, 47);
        QTest::newRow("dots over the frame band") << with(mainLcd(line, clBlack, clGreen, clLime), [](Props &p) {
            p.frameSize = 8;
        }) << QSize(560, 40);
        QTest::newRow("cut at the left and right") << mainLcd(line, clBlack, clGreen, clLime) << QSize(590, 65);
        QTest::newRow("adjacent bands, no space") << with(mainLcd(line, clBlack, clGreen, clLime), [](Props &p) {
            p.cellSpace = 0;
        }) << QSize(601, 65);
        QTest::newRow("one-pixel dots") << with(mainLcd(line, clBlack, clGreen, clLime), [](Props &p) {
            p.cellSize = 1;
            p.frameStyle = TFrameStyle::None;
        }) << QSize(120, 20);
        QTest::newRow("large round cells") << with(mainLcd("Ж9", clBlack, clGreen, clLime), [](Props &p) {
            p.cellSize = 11;
            p.cellSpace = 3;
            p.cellShape = TCellShape::stRound;
        }) << QSize(200, 120);
        // Twenty characters on a sixteen-position line: the last four must not be drawn by either
        // painter.
        QTest::newRow("text longer than the line") << mainLcd("0123456789ABCDEFGHIJ", clBlack, clGreen, clLime)
                                                   << QSize(601, 65);
        // With autoSize the layout settles at a size other than 601 x 65, which is why the plain
        // painter gets l.size.
        QTest::newRow("sized to its text") << with(mainLcd("1.5", clBlack, clGreen, clLime), [](Props &p) {
            p.autoSize = true;
        }) << QSize(601, 65);
    }
    void sameAsPlainPainter()
    {
        QFETCH(Props, props);
        QFETCH(QSize, size);
        // The plain painter is given l.size because paint returns its image at the size the layout
        // leaves the control with.
        const Layout l = layout(props, size);
        // Twice: the second paint reuses what the first one kept.
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(paint(props, size), plainPainter(props, l, l.size));
    }

    // A new character at one position changes pixels only inside that position's rectangle,
    // the part of the control repainted for it.
    void positionRectHoldsEveryChange_data() { sameAsPlainPainter_data(); }
    void positionRectHoldsEveryChange()
    {
        QFETCH(Props, props);
        QFETCH(QSize, size);
        const Layout l = layout(props, size);
        const QImage before = paint(props, size);
        const QRect control(QPoint(0, 0), l.size);
        // Runs one position past the last laid-out one, whose rectangle must be empty.
        for (qint64 i = 0; i < l.chars + 1; ++i) {
            const QRect r = positionRect(l, i);
            QVERIFY(control.contains(r) || r.isEmpty());
            bool seen = false;
            // Five replacement characters, each painted and compared pixel by pixel with the
            // unchanged paint.
            for (const char c : {'8', '#', 'W', ' ', '\xFF'}) {
                Props changed = props;
                // Pads the text with spaces so position i exists; under autoSize that changes the
                // length and the size, so such a case is skipped.
                if (changed.text.size() <= i)
                    changed.text.append(QByteArray(i + 1 - changed.text.size(), ' '));
                changed.text[i] = c;
                if (changed.autoSize && changed.text.size() != props.text.size())
                    continue; // a new length resizes the whole control
                const QImage after = paint(changed, size);
                QCOMPARE(after.size(), before.size());
                for (int y = 0; y < after.height(); ++y)
                    for (int x = 0; x < after.width(); ++x)
                        if (after.pixel(x, y) != before.pixel(x, y)) {
                            if (!r.contains(x, y))
                                QFAIL(qPrintable(QString("position %1: (%2, %3) changed outside %4,%5 %6x%7")
                                                     .arg(i).arg(x).arg(y).arg(r.x()).arg(r.y())
                                                     .arg(r.width()).arg(r.height())));
                            seen = true;
                        }
            }
            // Positions past chars must have empty rectangles; a visible one must show a changed
            // pixel for at least one of the five characters.
            if (i >= l.chars)
                QVERIFY(r.isEmpty());
            else if (!r.isEmpty())
                QVERIFY2(seen, "a visible position shows no change of character");
        }
    }

    // Rows that do not lie back to back (an image with room after each row): the renderer
    // copies row by row and touches nothing between the rows.
    void rowsWithRoomBetween()
    {
        const Props p = mainLcd("F  10.000000 MHz", clAqua, clGreen, clBlack);
        // Rows lie 608 pixels apart; the 7 pixels after each row hold a guard value that must
        // survive the render.
        const int W = 601, H = 65, stride = W + 7;
        const QRgb guard = 0x12345678;
        std::vector<QRgb> buffer(std::size_t(stride) * H, guard);
        // QImage wraps the buffer itself with a stride of 4 bytes per pixel, so render writes
        // straight into it and padding damage shows in buffer.
        QImage img(reinterpret_cast<uchar *>(buffer.data()), W, H, stride * 4, QImage::Format_RGB32);
        render(img, p, layout(p, QSize(W, H)));
        // copy() yields a packed image, which compares by pixels with the one paint returns.
        QCOMPARE(img.copy(), paint(p, QSize(W, H)));
        for (int y = 0; y < H; ++y)
            for (int x = W; x < stride; ++x)
                QCOMPARE(buffer[std::size_t(y) * stride + std::size_t(x)], guard);
    }

    void defaultControl()
    {
        const Props p; // as constructed: 156 x 76, S 4, P 1, F 8, Relief, Double, stWindows
        // The inner area is 140 x 60 after F 8 on each side: n = (140 + 4) div 30 = 4, N = 23, MW
        // = 23·5 − 1 = 114, h = (140 − 114) div 2 = 13; MH = 7·5 − 1 = 34 and v = (60 − 34) div 2
        // = 13.
        const Layout l = layout(p, QSize(156, 76));
        QCOMPARE(l.chars, 4);
        QCOMPARE(l.columns, 23);
        QCOMPARE(l.matrixWidth, 114);
        QCOMPARE(l.matrixHeight, 34);
        QCOMPARE(l.h, 13);
        QCOMPARE(l.v, 13);
        const QImage img = paint(p, QSize(156, 76));
        // Raised rings at 0 and 1, flat face at 2 to 7, sunken rings at 8 and 9, board from 10;
        // the first dot starts at 8 + 13 = 21 in the unlit colour, and 4 pixels right of it, with
        // S 4, lies the board-coloured space.
        struct Expect { int x, y; QRgb c; } const cases[] = {
            {0, 0, kWhite},      {154, 0, kWhite},  {155, 0, kDark},   {0, 74, kWhite},
            {0, 75, kDark},      {155, 75, kDark},  {1, 1, kLight},    {153, 1, kLight},
            {154, 1, kShadow},   {1, 74, kShadow},  {2, 2, kFace},     {7, 7, kFace},
            {5, 40, kFace},      {8, 8, kShadow},   {146, 8, kShadow}, {147, 8, kWhite},
            {8, 67, kWhite},     {8, 66, kShadow},  {9, 9, kDark},     {9, 65, kDark},
            {9, 66, kLight},     {146, 66, kLight}, {146, 9, kLight},  {10, 10, qRgb(0, 0, 0)},
            {8 + 13, 8 + 13, qRgb(0, 128, 0)},      {8 + 13 + 4, 8 + 13, qRgb(0, 0, 0)},
        };
        for (const auto &e : cases)
            QVERIFY2(px(img, e.x, e.y) == e.c, qPrintable(QString("%1,%2").arg(e.x).arg(e.y)));
    }

    void bevelColours_data()
    {
        QTest::addColumn<int>("colorStyle");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<QRgb>>("want");
        QTest::newRow("stColor on pure green")
            << int(TFrameColorStyle::stColor) << int(TFrameHeight::Double)
            << QList<QRgb>{qRgb(200, 255, 200), qRgb(68, 255, 68), qRgb(0, 186, 0), qRgb(0, 122, 0)};
        QTest::newRow("stWindows on the button face")
            << int(TFrameColorStyle::stWindows) << int(TFrameHeight::Double)
            << QList<QRgb>{kWhite, kLight, kShadow, kDark};
        QTest::newRow("Single: dark shadow is the shadow")
            << int(TFrameColorStyle::stWindows) << int(TFrameHeight::Single)
            << QList<QRgb>{kWhite, kLight, kShadow, kShadow};
    }
    void bevelColours()
    {
        QFETCH(int, colorStyle);
        QFETCH(int, height);
        QFETCH(QList<QRgb>, want);
        // With stWindows the expected bevels are the button-face ones whatever the lime frame
        // colour; only stColor derives them from it.
        Props p;
        p.frameColor = clLime;
        p.frameColorStyle = TFrameColorStyle(colorStyle);
        p.frameHeight = TFrameHeight(height);
        const BevelColours c = Lcd::bevelColours(p);
        QCOMPARE((QList<QRgb>{c.highlight, c.light, c.shadow, c.darkShadow}), want);
    }

    // Frame styles and heights on a 60 x 50 control, F 8 (or 0), at the ring corners.
    void frames_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QRgb>>("colours");
        const QRgb black = qRgb(0, 0, 0);
        QTest::newRow("F 0 Relief: sunken rings replace raised")
            << int(TFrameStyle::Relief) << int(TFrameHeight::Double) << 0
            << QList<QPoint>{{0, 0}, {58, 0}, {59, 0}, {0, 49}, {59, 49}, {1, 1}, {57, 1}, {58, 1}, {1, 48}, {2, 2}}
            << QList<QRgb>{kShadow, kShadow, kWhite, kWhite, kWhite, kDark, kDark, kLight, kLight, black};
        QTest::newRow("None: flat band, flat board")
            << int(TFrameStyle::None) << int(TFrameHeight::Double) << 8
            << QList<QPoint>{{0, 0}, {59, 49}, {1, 1}, {7, 7}, {8, 8}, {9, 9}, {51, 41}, {52, 42}}
            << QList<QRgb>{kFace, kFace, kFace, kFace, black, black, black, kFace};
        QTest::newRow("Single: one ring each, raised bottom in shadow")
            << int(TFrameStyle::Relief) << int(TFrameHeight::Single) << 8
            << QList<QPoint>{{0, 0}, {59, 0}, {0, 49}, {1, 1}, {8, 8}, {51, 8}, {9, 9}, {51, 41}}
            << QList<QRgb>{kWhite, kShadow, kShadow, kFace, kShadow, kWhite, black, kWhite};
        QTest::newRow("Lowered: no raised ring")
            << int(TFrameStyle::Lowered) << int(TFrameHeight::Double) << 8
            << QList<QPoint>{{0, 0}, {1, 1}, {8, 8}, {9, 9}, {50, 40}}
            << QList<QRgb>{kFace, kFace, kShadow, kDark, kLight};
        QTest::newRow("Raised: no sunken ring")
            << int(TFrameStyle::Raised) << int(TFrameHeight::Double) << 8
            << QList<QPoint>{{0, 0}, {1, 1}, {59, 49}, {58, 48}, {8, 8}, {9, 9}}
            << QList<QRgb>{kWhite, kLight, kDark, kShadow, black, black};
    }
    void frames()
    {
        QFETCH(int, style);
        QFETCH(int, height);
        QFETCH(int, frame);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QRgb>, colours);
        Props p;
        p.frameStyle = TFrameStyle(style);
        p.frameHeight = TFrameHeight(height);
        p.frameSize = frame;
        p.cellSize = 1; // dots stay far from the rings
        p.cellSpace = 0;
        // Unlit dots are black like the default board, so every point off the rings checked here
        // reads as board or frame.
        p.cellColorOff = clBlack;
        const QImage img = paint(p, QSize(60, 50));
        QCOMPARE(img.size(), QSize(60, 50));
        for (int i = 0; i < points.size(); ++i)
            QVERIFY2(px(img, points[i].x(), points[i].y()) == colours[i],
                     qPrintable(QString("%1,%2").arg(points[i].x()).arg(points[i].y())));
    }

    void autoSize_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("chars");
        // For "1.5": N = 17, MW = 17·6 − 1 = 101, plus a 1-pixel margin on each side gives 103,
        // and the height 41 + 2 = 43. Empty text still lays out one position: 29 + 2 = 31.
        QTest::newRow("three characters") << QByteArray("1.5") << QSize(103, 43) << 3;
        QTest::newRow("empty text") << QByteArray() << QSize(31, 43) << 1;
    }
    void autoSize()
    {
        QFETCH(QByteArray, text);
        QFETCH(QSize, size);
        QFETCH(int, chars);
        Props p = mainLcd(text, clBlack, clGreen, clLime);
        p.autoSize = true;
        // A larger and a smaller starting size must both settle at the same size and margins.
        for (const QSize from : {QSize(601, 65), QSize(5, 5)}) {
            const Layout l = layout(p, from);
            QCOMPARE(l.size, size);
            QCOMPARE(l.chars, chars);
            QCOMPARE(l.h, 1);
            QCOMPARE(l.v, 1);
        }
        const QImage img = paint(p, QSize(601, 65));
        QCOMPARE(img.size(), size);
        QCOMPARE(px(img, 1, 1), qRgb(0, 128, 0)); // first dot right inside a 1-pixel margin
        QCOMPARE(px(img, 0, 0), kShadow); // F 0 Relief: the sunken ring lies at the edge
    }

    // A 20-pixel-wide control shows no dots on its first paint and grows to 31 x 43; the next
    // paint lays out one position.
    void growsToMinimum()
    {
        const Props p = mainLcd("8", clBlack, clGreen, clLime);
        // From 20 wide n = (20 + 5) div 36 = 0, so this paint draws no dots, while the minimum
        // size raises the control to 31 x 43.
        const QImage first = paint(p, QSize(20, 30));
        QCOMPARE(first.size(), QSize(31, 43));
        // Inside the rings the first paint is board alone.
        for (int y = 2; y < 41; ++y)
            for (int x = 2; x < 29; ++x)
                QCOMPARE(px(first, x, y), qRgb(0, 0, 0));
        const Layout next = layout(p, first.size());
        QCOMPARE(next.chars, 1);
        QCOMPARE(next.size, QSize(31, 43));
        const QImage second = paint(p, first.size());
        QCOMPARE(px(second, 1 + 6, 1), qRgb(0, 255, 0)); // "8" top row 0E: column 1 lit
        QCOMPARE(px(second, 1, 1), qRgb(0, 128, 0));
        // Only the dimension that is too small is raised; a height of 50 already exceeds 43.
        QCOMPARE(layout(p, QSize(20, 50)).size, QSize(31, 50)); // taller stays as it is
    }

    void charSpace_data()
    {
        QTest::addColumn<bool>("charSpace");
        QTest::addColumn<int>("shape");
        QTest::newRow("gaps shown, square") << false << int(TCellShape::stSquare);
        QTest::newRow("gaps hidden, square") << true << int(TCellShape::stSquare);
        QTest::newRow("gaps shown, round") << false << int(TCellShape::stRound);
        QTest::newRow("gaps hidden, round") << true << int(TCellShape::stRound);
    }
    void charSpace()
    {
        QFETCH(bool, charSpace);
        QFETCH(int, shape);
        Props p = mainLcd(QByteArray(16, char(0xDB)), clBlack, clGreen, clLime); // Ы: wide glyph
        p.charSpace = charSpace;
        p.cellShape = TCellShape(shape);
        const QImage img = paint(p, QSize(601, 65));
        const QRgb green = qRgb(0, 128, 0), black = qRgb(0, 0, 0), lime = qRgb(0, 255, 0);
        for (int r = 0; r < 7; ++r) {
            // j visits the gap columns 5, 11, … 89 of the 95, each checked over its 5 x 5 dot.
            for (int j = 5; j < 95; j += 6) {
                int offPixels = 0;
                for (int y = 12 + 6 * r; y < 17 + 6 * r; ++y)
                    for (int x = 16 + 6 * j; x < 21 + 6 * j; ++x) {
                        QVERIFY(px(img, x, y) != lime); // never lit in a gap column
                        offPixels += px(img, x, y) == green;
                    }
                // Hidden gap dots cover the unlit dot completely, whatever its shape.
                QCOMPARE(offPixels > 0, !charSpace);
            }
        }
        // The round dot is inscribed: corners board, centre and edge middles dot.
        const int x = 16 + 6 * 2, y = 12; // dot (0, 2) of Ы is unlit (row 11 = 10001)
        const bool round = TCellShape(shape) == TCellShape::stRound;
        QCOMPARE(px(img, x, y), round ? black : green);
        QCOMPARE(px(img, x + 4, y + 4), round ? black : green);
        QCOMPARE(px(img, x + 2, y + 2), green);
        QCOMPARE(px(img, x + 2, y), green);
        QCOMPARE(px(img, x, y + 2), green);
    }

    void textLengths_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("sameAs");
        QTest::newRow("longer: first 16 shown") << QByteArray("0123456789ABCDEFGHIJ") << QByteArray("0123456789ABCDEF");
        QTest::newRow("shorter: rest unlit") << QByteArray("AB") << QByteArray("AB") + QByteArray(14, ' ');
        QTest::newRow("blank codes show nothing") << QByteArray("\x01\x7F\x90", 3) << QByteArray();
    }
    void textLengths()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, sameAs);
        const QImage a = paint(mainLcd(text, clAqua, clGreen, clBlack), QSize(601, 65));
        const QImage b = paint(mainLcd(sameAs, clAqua, clGreen, clBlack), QSize(601, 65));
        QCOMPARE(a, b);
    }

    // The last character position's glyph is cut at the last column (n from the width).
    void glyphCutAtLastColumn()
    {
        // 61 wide, S 5, P 1, F 0: n = (61+5) div 36 = 1 position; the second "8" is not drawn.
        const QImage one = paint(mainLcd("88", clBlack, clGreen, clLime), QSize(61, 43));
        // At 61 wide only one position is laid out, so the second "8" adds nothing and both paints
        // match.
        const QImage ref = paint(mainLcd("8", clBlack, clGreen, clLime), QSize(61, 43));
        QCOMPARE(one, ref);
    }

    // Values outside the model never crash, hang or overflow (UBSan watches the arithmetic).
    void outOfModel_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QSize>("size");
        QTest::newRow("zero cell, zero space") << 0 << 0 << 0 << 3 << false << QSize(601, 65);
        QTest::newRow("negative cell") << -5 << 1 << 8 << 3 << false << QSize(601, 65);
        QTest::newRow("negative space, cell + space 0") << 1 << -1 << 0 << 3 << false << QSize(601, 65);
        QTest::newRow("negative frame") << 5 << 1 << -10 << 3 << false << QSize(601, 65);
        // INT_MAX and INT_MIN exercise the clamps to kMaxCell and kMaxFrame before any product is
        // formed.
        QTest::newRow("huge everything") << INT_MAX << INT_MAX << INT_MAX << 3 << false << QSize(601, 65);
        QTest::newRow("most negative") << INT_MIN << INT_MIN << INT_MIN << 3 << false << QSize(601, 65);
        // 200000 characters under autoSize would ask for a width far past kMaxSide, which the cap
        // must stop.
        QTest::newRow("autosize long text") << 5 << 1 << 0 << 200000 << true << QSize(601, 65);
        QTest::newRow("autosize huge cells") << INT_MAX << 7 << INT_MAX << 100 << true << QSize(1, 1);
        QTest::newRow("tiny control") << 5 << 1 << 0 << 16 << false << QSize(1, 1);
        QTest::newRow("empty control") << 5 << 1 << 0 << 16 << false << QSize(0, 0);
    }
    void outOfModel()
    {
        QFETCH(int, cell);
        QFETCH(int, space);
        QFETCH(int, frame);
        QFETCH(int, textLength);
        QFETCH(bool, autoSize);
        QFETCH(QSize, size);
        Props p;
        p.cellSize = cell;
        p.cellSpace = space;
        p.frameSize = frame;
        p.autoSize = autoSize;
        p.text = QByteArray(textLength, '8');
        // paint must return a non-null image between 1 and kMaxSide pixels on each side for any of
        // these inputs.
        const QImage img = paint(p, size);
        QVERIFY(!img.isNull());
        QVERIFY(img.width() >= 1 && img.width() <= kMaxSide);
        QVERIFY(img.height() >= 1 && img.height() <= kMaxSide);
        // Laying out again at the painted size must return that same size, so the control settles
        // after one correction.
        QCOMPARE(layout(p, img.size()).size, img.size()); // settles after one correction
    }
};

QTEST_APPLESS_MAIN(TstLcdRender)
#include "tst_lcdrender.moc"

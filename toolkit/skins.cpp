// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/skins.h"

#include "toolkit/fonts.h"

#include <QApplication>
#include <QColor>
#include <QHash>
#include <QPalette>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <array>
#include <cmath>
#include <optional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// One skin: the handful of colours every rule of the template is filled from. A flat skin is
// one whose button top and bottom are the same colour; radius rounds buttons, boxes and edits.
struct SkinRow
{
    const char *caption;
    QRgb window, text, base;                // window face, its text, edit and list fields
    QRgb buttonTop, buttonBottom, buttonText;
    QRgb accent, accentText;                // selection, checked tool buttons, default button
    QRgb titleTop, titleBottom, titleText;  // the title bar the program draws
    QRgb frame;                             // borders of buttons, boxes and fields
    QRgb chunk;                             // progress bar
    int radius;
};

// clang-format off
constexpr SkinRow kSkins[] = {
//   caption            window    text      base      btnTop    btnBottom btnText   accent    accTxt    titleTop  titleBot  titleTxt  frame     chunk    radius
    {"Acryl",           0xE9EEF4, 0x1F2A36, 0xFFFFFF, 0xFDFEFF, 0xD5DFEA, 0x1F2A36, 0x4A90D9, 0xFFFFFF, 0xF4F8FC, 0xC9D6E4, 0x1F2A36, 0x8EA3B8, 0x4A90D9, 4},
    {"Afterburner",     0x2B2B2E, 0xE8E8E8, 0x3A3A3E, 0x4A4A4F, 0x2E2E32, 0xF0F0F0, 0xFF7A1A, 0x1A1A1A, 0x3C3C40, 0x1C1C1E, 0xFF9A40, 0x111113, 0xFF5A00, 3},
    {"Air",             0xF7FAFD, 0x2C3E50, 0xFFFFFF, 0xFFFFFF, 0xEEF4FA, 0x2C3E50, 0x5DADE2, 0xFFFFFF, 0xFFFFFF, 0xE3EEF8, 0x34495E, 0xB8D0E6, 0x5DADE2, 6},
    {"AlterMetro",      0xF0F0F0, 0x222222, 0xFFFFFF, 0xE1E1E1, 0xE1E1E1, 0x000000, 0x0078D7, 0xFFFFFF, 0x0078D7, 0x0078D7, 0xFFFFFF, 0xADADAD, 0x0078D7, 0},
    {"Aluminium",       0xD4D4D4, 0x1E1E1E, 0xF5F5F5, 0xF2F2F2, 0xBDBDBD, 0x1E1E1E, 0x6E8BA8, 0xFFFFFF, 0xE8E8E8, 0xA9A9A9, 0x202020, 0x7F7F7F, 0x7A9CC0, 3},
    {"Android OS",      0x222222, 0xE0E0E0, 0x3C3C3C, 0x3A3A3A, 0x3A3A3A, 0xFFFFFF, 0x33B5E5, 0x000000, 0x000000, 0x1A1A1A, 0x33B5E5, 0x4A4A4A, 0x33B5E5, 2},
    {"AutumnSky",       0xF3E9DC, 0x4A3222, 0xFFFBF5, 0xFBEBD6, 0xE3C29B, 0x4A3222, 0xD2691E, 0xFFFFFF, 0x8FB8DE, 0x4F7FAF, 0xFFFFFF, 0xA9825A, 0xE07B39, 4},
    {"Black Box",       0x101010, 0xD8D8D8, 0x2A2A2A, 0x2A2A2A, 0x151515, 0xE6E6E6, 0x8A8A8A, 0x000000, 0x262626, 0x050505, 0xFFFFFF, 0x3C3C3C, 0xB0B0B0, 0},
    {"BlueGlass",       0xDCEBFA, 0x0E2A47, 0xF5FAFF, 0xF3F9FF, 0xA9CDF0, 0x0E2A47, 0x2F7FD0, 0xFFFFFF, 0xBFDDFB, 0x6FA6DF, 0x0B2545, 0x6E97C2, 0x3A8EE6, 5},
    {"BlueIce",         0xEAF6FB, 0x123548, 0xFFFFFF, 0xFFFFFF, 0xC6E7F5, 0x123548, 0x3BA7D8, 0xFFFFFF, 0xF0FAFF, 0x9FD4EC, 0x0E3A52, 0x8DBFD6, 0x5CC6EE, 3},
    {"Cold",            0xC9D3DD, 0x1B2631, 0xEEF2F6, 0xE2E8EE, 0xAFBCCA, 0x1B2631, 0x4F6D8A, 0xFFFFFF, 0x5D6A77, 0x3B4957, 0xF2F6FA, 0x6D7F92, 0x5E86AD, 2},
    {"DarkGlass",       0x1C232B, 0xDCE6F0, 0x2C3540, 0x46525F, 0x1E262E, 0xE8F0F8, 0x3D8BD9, 0xFFFFFF, 0x3A4653, 0x12181E, 0xCFE3F7, 0x0A0E12, 0x4AA3F0, 5},
    {"Deep",            0x0F1F33, 0xC9D8EA, 0x1A3350, 0x23456B, 0x142B47, 0xE3EEF9, 0x1FA2C6, 0xFFFFFF, 0x1B3A5C, 0x081526, 0x8FD3F0, 0x061020, 0x1FB6D6, 3},
    {"Desert",          0xE6D3B0, 0x4B3A22, 0xF7EEDC, 0xF1E2C4, 0xD2B483, 0x4B3A22, 0xB7793A, 0xFFFFFF, 0xD8BD8A, 0xB08F58, 0x3E2E17, 0x9C7C4C, 0xC98B45, 2},
    {"Emerald",         0xE3F1EA, 0x0F3B28, 0xF7FCF9, 0xEAF7F0, 0x9ED6B9, 0x0F3B28, 0x1E9E61, 0xFFFFFF, 0x178452, 0x137A4B, 0xFFFFFF, 0x4E9C77, 0x21B36D, 4},
    {"FalloutStyle",    0x2A2418, 0xFFB642, 0x3A3120, 0x4A3F2A, 0x2E271A, 0xFFC657, 0xD98E04, 0x1B170F, 0x5A4A2E, 0x2A2013, 0xFFB642, 0x7A6236, 0xFFB000, 0},
    {"Garnet II",       0x3B1E24, 0xF2DDE1, 0x55262F, 0x7A2E3C, 0x4E1A24, 0xFBEFF1, 0xC8324B, 0xFFFFFF, 0x8E2F42, 0x4A121D, 0xFFE3E8, 0x240C11, 0xD93A57, 3},
    {"Golden",          0xEBD9A4, 0x3D2E05, 0xFFF8E1, 0xFFEAA0, 0xD4A62A, 0x3D2E05, 0xB8860B, 0xFFFFFF, 0xF7D774, 0xB8860B, 0x3D2E05, 0x8C6A12, 0xE0B020, 4},
    {"Matrix_contrast", 0x000000, 0x00FF41, 0x002A0C, 0x003B14, 0x001A08, 0x00FF41, 0x00C832, 0x000000, 0x001A08, 0x000000, 0x00FF41, 0x00A028, 0x00FF41, 0},
    {"Mint",            0xE8F6F0, 0x24473A, 0xFFFFFF, 0xF4FBF8, 0xC9EBDD, 0x24473A, 0x3EB489, 0xFFFFFF, 0xBDEBD7, 0x8FD6B8, 0x1F4A3A, 0x8CC5AE, 0x3EB489, 6},
    {"Nautilus",        0xDCE6E8, 0x16343A, 0xF5F9FA, 0xEEF4F5, 0xB5CACD, 0x16343A, 0x1F7A8C, 0xFFFFFF, 0x2A6F7F, 0x123E48, 0xE8F4F6, 0x5F8990, 0x2A97AA, 3},
    {"Pulsar",          0x1A1426, 0xE4DAF5, 0x2E2340, 0x3A2A57, 0x22183A, 0xEFE6FF, 0xB14CFF, 0xFFFFFF, 0x2E1F4A, 0x120A22, 0xD9A8FF, 0x4B3575, 0xC45CFF, 4},
    {"Rhombus",         0xE4E2EC, 0x2B2840, 0xFAF9FD, 0xF2F0F8, 0xC7C2DA, 0x2B2840, 0x6C5BB3, 0xFFFFFF, 0x786BB3, 0x5A4C99, 0xFFFFFF, 0x8A84A6, 0x7B68CC, 0},
    {"Spring Willow",   0xEEF5DC, 0x33441A, 0xFCFFF4, 0xF7FBE8, 0xCFE3A1, 0x33441A, 0x7BA428, 0xFFFFFF, 0xD9EAA9, 0x9CC04A, 0x2A3A10, 0x93AF5C, 0x8CC63F, 5},
    {"Steam2",          0x4C5844, 0xD8DED3, 0x6A7A5E, 0x5A6A50, 0x4C5844, 0xEEF2EA, 0x958831, 0xFFFFFF, 0x5A6A50, 0x3E4637, 0xC4B550, 0x292C21, 0xC4B550, 0},
    {"TV-b",            0x2A2D33, 0xE6E9EF, 0x3A3E46, 0x50555F, 0x33373E, 0xF5F7FA, 0x2D8CFF, 0xFFFFFF, 0x3B4049, 0x15171B, 0x7DB8FF, 0x121317, 0x2D8CFF, 6},
    {"WMP11",           0x1E1E1E, 0xE0E0E0, 0x303030, 0x5A5A5A, 0x0A0A0A, 0xFFFFFF, 0x3FA9F5, 0x000000, 0x4A4A4A, 0x000000, 0xFFFFFF, 0x000000, 0x3FA9F5, 4},
    {"WOT",             0x2B2A24, 0xD8D2BC, 0x45423A, 0x5A5443, 0x36332A, 0xF0E6C8, 0xC8641E, 0xFFFFFF, 0x45412F, 0x1F1E17, 0xE3B35B, 0x121110, 0xD6751F, 1},
    {"XPLuna",          0xECE9D8, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xE3DFD1, 0x000000, 0x316AC5, 0xFFFFFF, 0x186EEE, 0x0054E3, 0xFFFFFF, 0x003C74, 0x2FB528, 3},
    {"XPSilver",        0xE0DFE3, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xD6D5E0, 0x000000, 0x8E8EA8, 0xFFFFFF, 0xF5F5F8, 0xB4B3C8, 0x000000, 0x7C7C94, 0x5A9CE6, 3},
};
// clang-format on
static_assert(std::size(kSkins) == 30);

// The one style sheet of every skin; %name% is a colour (#rrggbb) or a number from the row.
// No rule matches a QLabel or a QWidget by type, only the title bar's and the status bar's by
// name: labels take their colour from the palette, so a label that set its own colour keeps
// it, and the LCD control, a QWidget that paints itself, is never touched.
constexpr char kTemplate[] = R"(
QToolTip { color: %text%; background-color: %base%; border: 1px solid %frame%; padding: 1px 3px; }

QPushButton, QToolButton {
    color: %buttonText%;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %buttonTop%, stop:1 %buttonBottom%);
    border: 1px solid %frame%;
    border-radius: %radius%px;
}
QPushButton { padding: 2px 6px; }
QToolButton { padding: 1px; }
QPushButton:default { border-color: %accent%; }
QPushButton:hover, QToolButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %hoverTop%, stop:1 %hoverBottom%);
    border-color: %accent%;
}
QPushButton:pressed, QToolButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %pressedTop%, stop:1 %pressedBottom%);
}
QToolButton:checked {
    color: %accentText%;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %checkedTop%, stop:1 %accent%);
    border: 1px solid %checkedFrame%;
}
QPushButton:focus, QToolButton:focus { border: 2px solid %buttonText%; }
QPushButton:focus { padding: 1px 5px; }
QToolButton:focus { padding: 0px; }
QPushButton:disabled, QToolButton:disabled {
    color: %disabledText%; background: %disabledButton%; border-color: %disabledFrame%;
}
QToolButton:checked:disabled { background: %checkedDisabled%; }

QComboBox {
    color: %text%; background-color: %base%;
    border: 1px solid %frame%; border-radius: %radius%px;
    padding: 1px 18px 1px 3px;
    selection-background-color: %accent%; selection-color: %accentText%;
}
QComboBox:hover { border-color: %accent%; }
QComboBox:focus { border: 2px solid %text%; padding: 0px 17px 0px 2px; }
QComboBox:disabled { color: %disabledText%; background-color: %disabledButton%; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: top right; width: 15px;
    border-left: 1px solid %frame%;
    border-top-right-radius: %radius%px; border-bottom-right-radius: %radius%px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %buttonTop%, stop:1 %buttonBottom%);
}
QComboBox::drop-down:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %hoverTop%, stop:1 %hoverBottom%);
}
QComboBox::down-arrow { image: url(:/skins/arrow-%arrowShade%.xpm); }
QComboBox QAbstractItemView {
    color: %text%; background-color: %base%; border: 1px solid %frame%; outline: 0px;
    selection-background-color: %accent%; selection-color: %accentText%;
}

QGroupBox {
    color: %groupTitle%;
    border: 1px solid %frame%; border-radius: %radius%px;
    margin-top: 6px;
}
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0px 2px; }

QProgressBar {
    color: %text%; background-color: %base%;
    border: 1px solid %frame%; border-radius: %radius%px;
    text-align: center;
}
QProgressBar::chunk {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %chunkTop%, stop:1 %chunk%);
    border-radius: %chunkRadius%px; margin: 1px;
}

#TitleBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %titleTop%, stop:1 %titleBottom%);
    border-bottom: 1px solid %frame%;
}
#TitleInfo { color: %titleText%; }
#TitleBar QToolButton { background: %titleChip%; border: 1px solid %titleChipFrame%; border-radius: 3px; padding: 0px; }
#TitleBar QToolButton:hover { background: %titleChipHover%; border-color: %titleText%; }
#TitleBar QToolButton:pressed { background: %titleChipPressed%; }
#TitleBar QToolButton:focus { border: 1px solid %titleText%; }

#sStatusBar1, #sStatusBar1 StatusPanel { background-color: %statusBar%; }
)";

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

qreal luma(const QColor &c) { return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF(); }
bool isDark(const QColor &c) { return luma(c) < 0.5; }

// fore moved toward white or black, as little as it takes to read at least at `least` on
// every one of backs: the table's colours give each skin its look, this keeps it legible.
QColor legible(const QColor &fore, std::initializer_list<QColor> backs, qreal least)
{
    auto weakest = [&](const QColor &c) {
        qreal r = 21;
        for (const QColor &b : backs)
            r = qMin(r, Skins::contrastRatio(c, b));
        return r;
    };
    const QColor white(Qt::white), black(Qt::black);
    const bool light = luma(fore) >= 0.5;
    for (const QColor &extreme : light ? std::array{white, black} : std::array{black, white})
        for (int step = 0; step <= 20; ++step) {
            const QColor c = mix(fore, extreme, step / 20.0);
            if (weakest(c) >= least)
                return c;
        }
    return weakest(white) > weakest(black) ? white : black;
}

// The table's row with each text colour made legible on what it is drawn on.
SkinRow legibleRow(SkinRow r)
{
    const QColor window(r.window), base(r.base), top(r.buttonTop), bottom(r.buttonBottom), accent(r.accent);
    const QColor statusBar = mix(window, bottom, 0.5);
    r.text = legible(QColor(r.text), {window, base, statusBar}, 4.5).rgb();
    r.buttonText = legible(QColor(r.buttonText),
                           {top, bottom, mix(top, accent, 0.15), mix(bottom, accent, 0.2)}, 4.5).rgb();
    r.accentText = legible(QColor(r.accentText), {accent}, 4.5).rgb();
    r.titleText = legible(QColor(r.titleText), {QColor(r.titleTop), QColor(r.titleBottom)}, 4.5).rgb();
    return r;
}

struct Skin
{
    QPalette palette;
    QString styleSheet;
};

QPalette makePalette(const SkinRow &r)
{
    const QColor window(r.window), text(r.text), base(r.base), accent(r.accent);
    const QColor white(Qt::white), black(Qt::black);
    const QColor disabled = mix(text, window, 0.55);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, mix(base, window, 0.5));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, mix(text, base, 0.5));
    p.setColor(QPalette::Button, mix(QColor(r.buttonTop), QColor(r.buttonBottom), 0.5));
    p.setColor(QPalette::ButtonText, QColor(r.buttonText));
    p.setColor(QPalette::BrightText, isDark(window) ? white : black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, QColor(r.accentText));
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, mix(accent, text, 0.4));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    // Bevels (the status panels are drawn with these): lighter and darker shades of the face,
    // blended rather than scaled so that they show on black faces too.
    p.setColor(QPalette::Light, mix(window, white, 0.45));
    p.setColor(QPalette::Midlight, mix(window, white, 0.2));
    p.setColor(QPalette::Mid, mix(window, black, 0.3));
    p.setColor(QPalette::Dark, mix(window, black, 0.5));
    p.setColor(QPalette::Shadow, mix(window, black, 0.75));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// The two pictures of the chooser's arrow, one dark and one light (skins/arrow-*.xpm).
const QColor kDarkArrow(0x1E, 0x1E, 0x1E);
const QColor kLightArrow(0xF2, 0xF2, 0xF2);

// The weaker contrast of c against either end of a vertical gradient.
qreal contrastOnGradient(const QColor &c, const QColor &top, const QColor &bottom)
{
    return qMin(Skins::contrastRatio(c, top), Skins::contrastRatio(c, bottom));
}

// Every colour the style sheet is filled from, by its name in the template.
std::vector<std::pair<const char *, QColor>> shades(const SkinRow &r)
{
    const QColor window(r.window), text(r.text), frame(r.frame), accent(r.accent);
    const QColor top(r.buttonTop), bottom(r.buttonBottom), titleTop(r.titleTop), titleBottom(r.titleBottom);
    const QColor titleText(r.titleText), white(Qt::white), black(Qt::black);
    const QColor transparent(0, 0, 0, 0);
    // The title bar's minimise and close glyphs are black; on a dark bar each item sits on a
    // light chip so that it stays visible.
    const bool darkTitle = isDark(mix(titleTop, titleBottom, 0.5));
    const QColor chip = darkTitle ? mix(titleText, titleBottom, 0.2) : transparent;
    // A group caption in the accent colour when it reads well on the window, else in text.
    const bool accentReads = qAbs(luma(accent) - luma(window)) > 0.3;
    const QColor groupTitle = legible(accentReads ? mix(accent, text, 0.25) : text, {window}, 4.5);
    const bool darkArrow = contrastOnGradient(kDarkArrow, top, bottom) >= contrastOnGradient(kLightArrow, top, bottom);

    return {
        {"window", window},
        {"text", text},
        {"base", QColor(r.base)},
        {"buttonTop", top},
        {"buttonBottom", bottom},
        {"buttonText", QColor(r.buttonText)},
        {"arrow", darkArrow ? kDarkArrow : kLightArrow},
        {"hoverTop", mix(top, accent, 0.15)},
        {"hoverBottom", mix(bottom, accent, 0.2)},
        {"pressedTop", mix(bottom, black, 0.12)},
        {"pressedBottom", mix(top, black, 0.08)},
        {"accent", accent},
        {"accentText", QColor(r.accentText)},
        {"checkedTop", mix(accent, white, 0.4)},
        {"checkedFrame", mix(accent, black, 0.35)},
        {"checkedDisabled", mix(accent, window, 0.5)},
        {"disabledText", mix(QColor(r.buttonText), bottom, 0.55)},
        {"disabledButton", mix(mix(top, bottom, 0.5), window, 0.5)},
        {"disabledFrame", mix(frame, window, 0.5)},
        {"frame", frame},
        {"chunk", QColor(r.chunk)},
        {"chunkTop", mix(QColor(r.chunk), white, 0.35)},
        {"groupTitle", groupTitle},
        {"titleTop", titleTop},
        {"titleBottom", titleBottom},
        {"titleText", titleText},
        {"titleChip", chip},
        {"titleChipFrame", darkTitle ? mix(chip, black, 0.3) : transparent},
        {"titleChipHover", darkTitle ? mix(chip, white, 0.4) : mix(titleTop, white, 0.5)},
        {"titleChipPressed", darkTitle ? mix(chip, black, 0.15) : mix(titleBottom, black, 0.1)},
        {"statusBar", mix(window, bottom, 0.5)},
    };
}

QColor shade(const SkinRow &r, const char *name)
{
    for (const auto &[key, colour] : shades(r))
        if (qstrcmp(key, name) == 0)
            return colour;
    Q_ASSERT_X(false, "shade", name);
    return {};
}

QString makeStyleSheet(const SkinRow &r)
{
    auto css = [](const QColor &c) {
        return c.alpha() == 255 ? c.name() : QStringLiteral("transparent");
    };
    std::vector<std::pair<const char *, QString>> values = {
        {"arrowShade", shade(r, "arrow") == kDarkArrow ? QStringLiteral("dark") : QStringLiteral("light")},
        {"radius", QString::number(r.radius)},
        {"chunkRadius", QString::number(qMax(0, r.radius - 1))},
    };
    for (const auto &[key, colour] : shades(r))
        values.emplace_back(key, css(colour));
    QString sheet = QString::fromLatin1(kTemplate);
    for (const auto &[key, value] : values)
        sheet.replace(QLatin1Char('%') + QLatin1String(key) + QLatin1Char('%'), value);
    Q_ASSERT(!sheet.contains(QLatin1Char('%')));
    return sheet;
}

// Radio circles, check boxes and focus frames in the skin's own text colour: the built-in
// style draws them in shades of the window colour, which vanish on the dark skins.
class SkinStyle : public QProxyStyle
{
public:
    SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_IndicatorRadioButton:
        case PE_IndicatorCheckBox:
            drawIndicator(element == PE_IndicatorRadioButton, option, painter);
            return;
        case PE_FrameFocusRect: {
            painter->save();
            painter->setPen(QPen(option->palette.color(QPalette::WindowText), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

private:
    static void drawIndicator(bool radio, const QStyleOption *option, QPainter *painter)
    {
        const QPalette &pal = option->palette;
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(pal.color(QPalette::WindowText), 1));
        painter->setBrush(pal.color(option->state & State_Sunken ? QPalette::Button : QPalette::Base));
        radio ? painter->drawEllipse(box) : painter->drawRect(box);
        const QColor mark = pal.color(QPalette::Text);
        if (radio && (option->state & State_On)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            painter->drawEllipse(box.center(), box.width() / 4, box.height() / 4);
        } else if (!radio && (option->state & State_On)) {
            painter->setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF tick[] = {{box.left() + box.width() * 0.22, box.top() + box.height() * 0.52},
                                    {box.left() + box.width() * 0.42, box.top() + box.height() * 0.74},
                                    {box.left() + box.width() * 0.78, box.top() + box.height() * 0.28}};
            painter->drawPolyline(tick, 3);
        } else if (!radio && (option->state & State_NoChange)) {
            painter->setPen(QPen(mark, 1.6));
            painter->drawLine(QPointF(box.left() + 2.5, box.center().y()), QPointF(box.right() - 2.5, box.center().y()));
        }
        painter->restore();
    }
};

// Built once per skin on first use; a skin switch then costs only what Qt does with it.
const Skin &skinAt(int index)
{
    static std::array<std::optional<Skin>, std::size(kSkins)> cache;
    if (!cache[index])
        cache[index] = Skin{makePalette(legibleRow(kSkins[index])), makeStyleSheet(legibleRow(kSkins[index]))};
    return *cache[index];
}

void applyStyleSheet(QApplication *app, const QString &sheet)
{
    // Replacing a style sheet re-polishes every widget, and Qt then resets each font a widget
    // inherited from its parent to the application's; so does setting a font on a parent.
    // Put back what changed, parents before their children.
    QHash<const QWidget *, QFont> fonts;
    for (const QWidget *w : QApplication::allWidgets())
        fonts.insert(w, w->font());
    app->setStyleSheet(sheet);
    auto restore = [&fonts](QWidget *w) {
        const auto it = fonts.constFind(w);
        if (it != fonts.cend() && w->font() != *it)
            w->setFont(*it);
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        restore(top);
        for (QWidget *child : top->findChildren<QWidget *>()) // pre-order: parents first
            restore(child);
    }
}

} // namespace

namespace Skins {

const QStringList &names()
{
    static const QStringList list = [] {
        QStringList l;
        for (const SkinRow &r : kSkins)
            l << QString::fromLatin1(r.caption) + QStringLiteral(" (internal)");
        return l;
    }();
    return list;
}

QString caption(int index)
{
    if (index < 0 || index >= int(std::size(kSkins)))
        return {};
    return QString::fromLatin1(kSkins[index].caption);
}

int indexOf(const QString &name) { return int(names().indexOf(name)); }

qreal contrastRatio(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QList<ColourPair> colourPairs(int index)
{
    if (index < 0 || index >= int(std::size(kSkins)))
        return {};
    const SkinRow r = legibleRow(kSkins[index]);
    using K = ColourPair::Kind;
    // What is drawn on what: the template's rules, the palette's roles (labels, fields, the
    // status bar) and the marks the style and the glyphs draw in the text colours.
    struct Use
    {
        const char *fore, *back;
        K kind;
    };
    static const Use uses[] = {
        {"text", "window", K::Text},             {"text", "base", K::Text},
        {"text", "statusBar", K::Text},          {"groupTitle", "window", K::Text},
        {"buttonText", "buttonTop", K::Text},    {"buttonText", "buttonBottom", K::Text},
        {"buttonText", "hoverTop", K::Text},     {"buttonText", "hoverBottom", K::Text},
        {"accentText", "accent", K::Text},       {"titleText", "titleTop", K::Text},
        {"titleText", "titleBottom", K::Text},   {"arrow", "buttonTop", K::Mark},
        {"arrow", "buttonBottom", K::Mark},      {"text", "window", K::Mark},
        {"text", "base", K::Mark},               {"buttonText", "window", K::Mark},
    };
    QList<ColourPair> pairs;
    for (const Use &u : uses)
        pairs.append({QStringLiteral("%1 on %2").arg(QLatin1String(u.fore), QLatin1String(u.back)),
                      shade(r, u.fore), shade(r, u.back), u.kind});
    return pairs;
}

} // namespace Skins

static void initSkinResources()
{
    // The pictures the sheets name are linked into a static library: register them by hand.
    Q_INIT_RESOURCE(skins);
}

TSkinManager::TSkinManager(QObject *parent) : QObject(parent) { initSkinResources(); }

void TSkinManager::setSkinName(const QString &name)
{
    const QString effective = Skins::indexOf(name) >= 0 ? name : Skins::kDefaultSkin;
    if (effective == m_name)
        return;
    m_name = effective;
    emit skinChanged(m_name);
}

QString TSkinManager::skinName() const { return m_name; }

void TSkinManager::reload()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const Skin &skin = skinAt(Skins::indexOf(m_name));
    // Fusion draws the same on every desktop, and draws from the palette what the sheet leaves
    // alone. The application owns the style and deletes it when another replaces it; a style
    // sheet hides it behind a wrapper, so it is known by its pointer.
    static QPointer<QStyle> fusion;
    if (!fusion) {
        fusion = new SkinStyle;
        QApplication::setStyle(fusion);
    }
    // Under a style sheet Qt no longer hands a window's font down to controls created inside
    // it later; they take the application's font. Make that the windows' own interface face.
    if (QApplication::font() != Fonts::interfaceFont())
        QApplication::setFont(Fonts::interfaceFont());
    // Each of these restyles every widget of the program: skip what is already in place.
    const bool newPalette = QApplication::palette() != skin.palette;
    const bool newSheet = app->styleSheet() != skin.styleSheet;
    if (!newPalette && !newSheet)
        return;
    // A new style sheet also puts back the palette each widget had when it was first
    // polished, so an exempt widget's colour set later (a label's colour on Save) would be
    // lost: keep the palettes of exempt widgets across the switch.
    QList<std::pair<QPointer<QWidget>, QPalette>> exempt;
    for (QWidget *w : QApplication::allWidgets())
        if (w->property(Skins::kExemptProperty).toBool() && w->testAttribute(Qt::WA_SetPalette))
            exempt.append({w, w->palette()});
    if (newPalette)
        QApplication::setPalette(skin.palette);
    if (newSheet)
        applyStyleSheet(app, skin.styleSheet);
    // Only the roles the widget set itself come back; the rest follow the new skin.
    for (const auto &[w, palette] : exempt)
        if (w)
            w->setPalette(palette);
}

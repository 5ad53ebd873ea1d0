// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/colour.h"

#include <QString>

class IniChanges;
class QLabel;
class TLCDLine;
class TSkinManager;

// The main window's controls that the stored appearance and the settings window's Save set.
struct AppearanceTargets
{
    TLCDLine *liveLcd = nullptr;
    TLCDLine *heldLcd = nullptr;
    QLabel *liveLabel = nullptr; // the large-font text shown in alternate mode
};

// The main window's start-up read: the stored skin, the colours of both LCDs and the live
// label's text colour. Any error ends it silently; what was applied before the error stays.
void applyStoredAppearance(const QString &settingsPath, const AppearanceTargets &targets, TSkinManager &skins);

// The settings file's sections and keys, shared by the start-up read and the settings window.
namespace Appearance {

inline const QString kSkinSection = QStringLiteral("Skin");
inline const QString kSkinName = QStringLiteral("SkinName");
inline const QString kSkinNum = QStringLiteral("SkinNum");
inline const QString kLiveSection = QStringLiteral("LCD_Active");
inline const QString kHeldSection = QStringLiteral("LCD_Hold");
inline const QString kBoardColor = QStringLiteral("BoardColor");
inline const QString kCellColorOff = QStringLiteral("CellColorOff");
inline const QString kCellColorOn = QStringLiteral("CellColorOn");
inline const QString kAlternateSection = QStringLiteral("Alternate");
inline const QString kStatus = QStringLiteral("Status");
inline const QString kFontName = QStringLiteral("Font Name");
inline const QString kFontSize = QStringLiteral("Font Size");
inline const QString kFontColor = QStringLiteral("Font Color");

// The three colours of an LCD, in the order they are stored and set.
struct LcdColours
{
    TColor board = clBlack;
    TColor cellOff = clBlack;
    TColor cellOn = clBlack;

    bool operator==(const LcdColours &) const = default;
};

// What a missing or unreadable colour key reads as: the colours the LCDs and the label are
// built with, so a first run looks exactly like the program as built.
LcdColours builtInLiveColours();
LcdColours builtInHeldColours();
inline constexpr TColor kBuiltInLabelColour = clGradientActiveCaption;

void writeLcdColours(IniChanges &keys, const QString &section, const LcdColours &colours);
LcdColours lcdColours(const TLCDLine *lcd);
// BoardColor, then CellColorOff, then CellColorOn.
void setLcdColours(TLCDLine *lcd, const LcdColours &colours);

// A label's text colour, which no later skin change undoes.
void setTextColour(QLabel *label, TColor colour);

} // namespace Appearance

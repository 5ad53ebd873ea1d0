// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/appearance.h"

#include "lcd/lcdlook.h"
#include "lcd/tlcdline.h"
#include "toolkit/inifile.h"
#include "toolkit/skins.h"

#include <QLabel>

namespace Appearance {

LcdColours builtInLiveColours()
{
    const Lcd::Props p = LcdLook::live();
    return {p.boardColor, p.cellColorOff, p.cellColorOn};
}

LcdColours builtInHeldColours()
{
    const Lcd::Props p = LcdLook::held(LcdLook::Held::Plain);
    return {p.boardColor, p.cellColorOff, p.cellColorOn};
}

void writeLcdColours(IniChanges &keys, const QString &section, const LcdColours &colours)
{
    keys.writeInteger(section, kBoardColor, colours.board);
    keys.writeInteger(section, kCellColorOff, colours.cellOff);
    keys.writeInteger(section, kCellColorOn, colours.cellOn);
}

LcdColours lcdColours(const TLCDLine *lcd) { return {lcd->boardColor(), lcd->cellColorOff(), lcd->cellColorOn()}; }

void setLcdColours(TLCDLine *lcd, const LcdColours &colours)
{
    lcd->setBoardColor(colours.board);
    lcd->setCellColorOff(colours.cellOff);
    lcd->setCellColorOn(colours.cellOn);
}

void setTextColour(QLabel *label, TColor colour)
{
    const QColor c = toQColor(colour);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
    // When the application's style sheet changes, as every skin change does, Qt gives a
    // polished label back the palette it had when first polished, losing a colour set since;
    // the label's own style sheet keeps the colour.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
}

} // namespace Appearance

void applyStoredAppearance(const QString &settingsPath, const AppearanceTargets &targets, TSkinManager &skins)
{
    using namespace Appearance;
    // A settings file that cannot be read must not keep the program from starting: the
    // controls keep their built look from the failing key on, and nothing is shown.
    const IniFile ini(settingsPath);
    // Each key is set as soon as it is read, so a failure keeps every key before it.
    const auto applyLcd = [&ini](const QString &section, TLCDLine *lcd, const LcdColours &fallback) {
        const auto board = ini.readInteger(section, kBoardColor, fallback.board);
        if (!board.ok())
            return false;
        lcd->setBoardColor(*board);
        const auto off = ini.readInteger(section, kCellColorOff, fallback.cellOff);
        if (!off.ok())
            return false;
        lcd->setCellColorOff(*off);
        const auto on = ini.readInteger(section, kCellColorOn, fallback.cellOn);
        if (!on.ok())
            return false;
        lcd->setCellColorOn(*on);
        return true;
    };
    const auto skinName = ini.readString(kSkinSection, kSkinName, QString());
    if (!skinName.ok())
        return;
    skins.setSkinName(*skinName);
    skins.reload();
    if (!applyLcd(kLiveSection, targets.liveLcd, builtInLiveColours())
        || !applyLcd(kHeldSection, targets.heldLcd, builtInHeldColours()))
        return;
    if (const auto label = ini.readInteger(kAlternateSection, kFontColor, kBuiltInLabelColour); label.ok())
        setTextColour(targets.liveLabel, *label);
}

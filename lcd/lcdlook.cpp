// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcd/lcdlook.h"

#include "lcd/tlcdline.h"

namespace LcdLook {

Lcd::Props live()
{
    Lcd::Props p;
    p.cellSize = 5;
    p.cellSpace = 1;
    p.frameSize = 0;
    p.frameColor = clBtnFace;
    p.boardColor = clAqua;
    p.cellColorOff = clAqua;
    p.cellColorOn = clBlack;
    return p;
}

Lcd::Props held(Held style)
{
    Lcd::Props p = live();
    p.boardColor = clSilver;
    p.cellColorOff = clSilver;
    if (style == Held::LoweredLime) {
        p.frameStyle = Lcd::TFrameStyle::Lowered;
        p.frameColor = clLime;
    }
    return p;
}

void apply(TLCDLine *lcd, const Lcd::Props &p)
{
    lcd->setCellSize(p.cellSize);
    lcd->setCellSpace(p.cellSpace);
    lcd->setFrameSize(p.frameSize);
    lcd->setFrameColor(p.frameColor);
    lcd->setBoardColor(p.boardColor);
    lcd->setCellColorOn(p.cellColorOn);
    lcd->setCellColorOff(p.cellColorOff);
    lcd->setCharSpace(p.charSpace);
    lcd->setAutoSize(p.autoSize);
    lcd->setFrameStyle(p.frameStyle);
    lcd->setFrameHeight(p.frameHeight);
    lcd->setFrameColorStyle(p.frameColorStyle);
    lcd->setCellShape(p.cellShape);
}

} // namespace LcdLook

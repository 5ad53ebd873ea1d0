// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lcd/lcdrender.h"

#include <QRect>

class TLCDLine;

// The main windows' LCDs as built: one place for their place, cells and colours, used by the
// windows, their tests and the benchmarks alike.
namespace LcdLook {

inline constexpr QRect kGeometry{16, 8, 601, 65};

// The live LCD: cell 5, space 1, no frame, aqua board and unlit dots, black lit dots.
Lcd::Props live();
// The held LCD: silver instead of aqua; panel's also has a lowered lime frame.
enum class Held { Plain, LoweredLime };
Lcd::Props held(Held style);

// Sets every property of the control but its text.
void apply(TLCDLine *lcd, const Lcd::Props &p);

} // namespace LcdLook

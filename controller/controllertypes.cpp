// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/controllertypes.h"

DisplayVisibility::Display DisplayVisibility::shown() const
{
    if (heldLcd)
        return Display::HeldLcd;
    if (liveLcd)
        return Display::LiveLcd;
    if (heldLabel)
        return Display::HeldLabel;
    if (liveLabel)
        return Display::LiveLabel;
    return Display::None;
}

DisplayVisibility displayVisibility(const PanelState &s)
{
    DisplayVisibility v;
    v.liveLabel = !s.hold;
    v.heldLabel = s.hold;
    v.liveLcd = !s.appliedAlternate;
    v.heldLcd = s.hold && !s.alternateAtHold;
    return v;
}

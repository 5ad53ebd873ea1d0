// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontpanel/frontpanel.h"

// The compact program's one window: the front panel with English captions, no recording,
// no clock, no labels, no settings, in the platform's own title bar.
class LiteWindow : public FrontPanelWindow
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 757;
    static constexpr int kClientHeight = 132;

    explicit LiteWindow(QWidget *parent = nullptr, const WindowServices &services = {});
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel-lite/litewindow.h"

#include "frontpanel/windowsystem.h"
#include "toolkit/fonts.h"
#include "toolkit/identity.h"
#include "toolkit/skins.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

FrontPanelLook liteLook()
{
    FrontPanelLook look;
    look.openCaption = "CONNECT";
    look.closeCaption = "DISCONECT";
    look.chooserWidth = 110;
    look.firstKeyLeft = 32;
    look.keys = {{
        {"Button3", "MENU", {}, {}},
        {"Button4", "UP", {}, {}},
        {"Button5", "DOWN", {}, {}},
        {"Button6", "OK", {}, {}},
        {"Button7", "UP+DOWN", {}, {}},
        {"Button8", "MENU+OK", {}, {}},
    }};
    look.boldKeys = true;
    look.handCursor = false;
    look.labels = false;
    look.recordButton = false;
    look.heldLcd = LcdLook::Held::Plain;
    look.language = NoticeLanguage::English;
    return look;
}

} // namespace

LiteWindow::LiteWindow(QWidget *parent, const WindowServices &services)
    : FrontPanelWindow(parent,
                       Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint,
                       services)
{
    setObjectName("TForm1");
    setWindowTitle(Identity::kLiteCaption);
    setFont(Fonts::interfaceFont());
    setFixedSize(kClientWidth, kClientHeight);
    // One skin for the whole run; nothing here changes it.
    (new TSkinManager(this))->reload();
    buildFrontPanel(this, liteLook());
    placeCentred(this);
}

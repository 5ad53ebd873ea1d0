// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace ErrorBox {

// The text the box shows: the message with a full stop added unless its last character
// already is one or sorts before it (so "?" gets one, "," and ")" do not).
QString boxText(const QString &message);

// Shows the error box through the presenter that serves parent's window (BoxPresenter):
// titled with the application title, error icon, OK. Every error box of the programs goes
// through here.
void show(const QString &message, QWidget *parent = nullptr);

} // namespace ErrorBox

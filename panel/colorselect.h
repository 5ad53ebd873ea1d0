// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/colour.h"

#include <QToolButton>

#include <functional>
#include <optional>

// A colour selector: a button showing its caption and a 15 x 15 swatch of its colour. A click
// opens the colour dialog at the current colour; confirming takes the chosen colour and then
// reports a change, even when the colour is the one it had. Setting the colour from code only
// repaints the swatch.
class TColorSelect : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(qint32 ColorValue READ colorValue WRITE setColorValue)
public:
    static constexpr int kSwatchSide = 15;

    // Asks the user for a colour; nothing when the user cancels.
    using ColourDialog = std::function<std::optional<TColor>(QWidget *parent, TColor current)>;
    // The platform's colour dialog.
    static std::optional<TColor> platformColourDialog(QWidget *parent, TColor current);

    explicit TColorSelect(const QString &caption, QWidget *parent = nullptr);

    TColor colorValue() const { return m_colour; }
    void setColorValue(TColor colour);
    // An empty function restores the platform's dialog.
    void setColourDialog(ColourDialog dialog);

signals:
    void colorChanged(TColor colour);

private:
    void choose();

    TColor m_colour = clBlack;
    ColourDialog m_dialog;
};

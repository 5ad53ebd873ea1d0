// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/colorselect.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

TColorSelect::TColorSelect(const QString &caption, QWidget *parent)
    : QToolButton(parent), m_dialog(platformColourDialog)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(kSwatchSide, kSwatchSide));
    setColorValue(clBlack);
    connect(this, &QToolButton::clicked, this, &TColorSelect::choose);
}

std::optional<TColor> TColorSelect::platformColourDialog(QWidget *parent, TColor current)
{
    // Qt's own dialog, as for files: the same on every desktop, and a GTK dialog would need
    // GLib's event loop, which the programs do not run.
    const QColor chosen = QColorDialog::getColor(toQColor(current), parent, {}, QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return std::nullopt;
    return fromQColor(chosen);
}

void TColorSelect::setColorValue(TColor colour)
{
    if (colour == m_colour && !icon().isNull())
        return;
    m_colour = colour;
    QPixmap swatch(kSwatchSide, kSwatchSide);
    swatch.fill(toQColor(colour));
    QPainter p(&swatch);
    p.setPen(QColor(64, 64, 64));
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(swatch));
}

void TColorSelect::setColourDialog(ColourDialog dialog)
{
    m_dialog = dialog ? std::move(dialog) : ColourDialog(platformColourDialog);
}

void TColorSelect::choose()
{
    const std::optional<TColor> chosen = m_dialog(this, m_colour);
    if (!chosen)
        return;
    setColorValue(*chosen);
    emit colorChanged(m_colour);
}

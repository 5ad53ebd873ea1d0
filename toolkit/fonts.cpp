// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/fonts.h"

void Fonts::installSubstitutions()
{
    // Liberation Sans has Arial's advance widths, close to the old bitmap face's at 11 pixels,
    // and full Cyrillic.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // PT Sans is a humanist sans like Trebuchet, of similar width, with Cyrillic drawn by a
    // Russian foundry: a 16-character reading at 60 pixels bold takes about 480 of the label's
    // 601 pixels (the desktop's usual DejaVu Sans would overflow it).
    QFont::insertSubstitution(QStringLiteral("Trebuchet MS"), QStringLiteral("PT Sans"));
}

QFont Fonts::interfaceFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}

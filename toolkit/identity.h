// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/version.h"

#include <QString>

// Who the programs say they are: one place for the titles and version texts.
namespace Identity {

// The application title of both programs; it also titles the standard error box.
inline const QString kApplicationTitle = QStringLiteral("QV-274 Control panel");
// The title with the project's version, "QV-274 Control panel v1.5": panel's About window.
inline const QString kTitleWithVersion = kApplicationTitle + QStringLiteral(" v") + QLatin1String(Version::kNumber);
// panel's information text in its title bar (the four trailing blanks belong to it).
inline const QString kPanelInfoText = kTitleWithVersion + QStringLiteral("    ");
// panel-lite's window caption.
inline const QString kLiteCaption = QStringLiteral("QV-274 Control panel v1.3");

} // namespace Identity

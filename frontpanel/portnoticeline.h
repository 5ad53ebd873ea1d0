// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller/panelcontroller.h"

#include <QLabel>

// Each program tells of its port in its own language.
enum class NoticeLanguage { Russian, English };

// The line that tells of a port that went away by itself and of its return: no box, no
// focus taken, nothing to click. It stands in the status bar where the window has one, and
// otherwise in the strip between the LCD and the keys.
class PortNoticeLine : public QLabel
{
    Q_OBJECT
public:
    PortNoticeLine(PanelController &controller, QWidget *client, const QWidget *lcd, const QWidget *firstKey,
                   NoticeLanguage language = NoticeLanguage::Russian);

    // The words, with the times of day (and the port named as given, if given); the tooltip
    // adds the dates.
    static QString text(const PortNotice &notice, NoticeLanguage language, const QString &port = {});
    static QString toolTipText(const PortNotice &notice, NoticeLanguage language);

private:
    void showNotice(const PortNotice &notice);
    void place();

    const QWidget *m_lcd;
    const QWidget *m_firstKey;
    NoticeLanguage m_language;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/errorbox.h"

#include "toolkit/boxpresenter.h"

QString ErrorBox::boxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ErrorBox::show(const QString &message, QWidget *parent)
{
    BoxPresenter::serving(parent).error(boxText(message), parent);
}

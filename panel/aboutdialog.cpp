// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/aboutdialog.h"

#include "panel/mainwindow.h"
#include "toolkit/identity.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName("TForm3");
    setWindowTitle("О программе");
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *col = new QVBoxLayout(this);
    auto *text = new QLabel(
        QStringLiteral("<b>%1</b><br><br>").arg(Identity::kTitleWithVersion.toHtmlEscaped())
            + "Панель управления частотомером QV-274: зеркало его индикатора,<br>"
              "кнопки управления, удержание и копирование показаний, запись в CSV.<br><br>"
              "Обсуждение и вопросы: в трекере задач репозитория этой программы.<br><br>"
              "Авторы: команда разработчиков QV-274 Control panel.<br><br>"
              "Свободная программа: её можно распространять и изменять на условиях<br>"
              "GNU General Public License версии 3 или (по вашему выбору) любой более<br>"
              "поздней версии. Она распространяется БЕЗ КАКИХ-ЛИБО ГАРАНТИЙ.",
        this);
    text->setObjectName("AboutText");
    col->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("AboutOk");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    col->addWidget(buttons);
    setFixedSize(sizeHint());
    closeOnKeys(this); // Escape closes a dialog anyway; Ctrl+W as well
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/russian.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QtTest>

// Qt's own buttons and dialogs speak Russian in the Russian program.
class TstRussian : public QObject
{
    Q_OBJECT
private slots:
    void qtSpeaksRussian()
    {
        // The translator goes in before any widget is built, so the button box and the file dialog
        // below are both created with it in place.
        QVERIFY(installQtRussian());
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("Отмена"));
        QFileDialog dialog;
        // Qt's own widget dialog, not the platform's, so its buttons come from Qt's translations.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Only a change from the English label is checked, not a particular Russian text.
        QVERIFY(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->text() != "&Save");
    }
};

QTEST_MAIN(TstRussian)
#include "tst_russian.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

class TstFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::installSubstitutions(); }

    // The named face where a machine has it, else the chosen substitute: never the
    // desktop's default.
    void namedFacesResolve_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("substitute");
        QTest::newRow("interface") << "MS Sans Serif" << "Liberation Sans";
        QTest::newRow("display labels") << "Trebuchet MS" << "PT Sans";
    }
    void namedFacesResolve()
    {
        QFETCH(QString, named);
        QFETCH(QString, substitute);
        const QString expected = QFontDatabase::hasFamily(named) ? named : substitute;
        QCOMPARE(QFontInfo(QFont(named)).family(), expected);
    }

    // The widest readings the counter sends must fit the 601-pixel display label.
    void readingFitsTheLabel_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::newRow("frequency") << "F  10.000000 MHz";
        QTest::newRow("offline") << "QV-274 OFFLINE";
        QTest::newRow("sixteen wide digits") << "0000000000000000";
    }
    void readingFitsTheLabel()
    {
        QFETCH(QString, reading);
        QFont f("Trebuchet MS");
        f.setPixelSize(60);
        f.setBold(true);
        QVERIFY(QFontMetrics(f).horizontalAdvance(reading) <= 601);
    }
};

QTEST_MAIN(TstFonts)
#include "tst_fonts.moc"

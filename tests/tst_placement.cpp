// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/windowsystem.h"
#include "panel-lite/litewindow.h"
#include "panel/mainwindow.h"
#include "tests/support/watched.h"
#include "toolkit/identity.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

// Both programs' windows on a small screen at twice the scale (a 757-pixel window is 1514
// device pixels wide), and what the taskbar learns of them.
class TstPlacement : public QObject
{
    Q_OBJECT
private slots:
    void centredOnScreen_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("fits: centred") << QSize(757, 169) << QRect(0, 0, 1280, 800) << QPoint(261, 315);
        QTest::newRow("wider than the screen: left edge on it") << QSize(1514, 338) << QRect(0, 0, 1280, 800)
                                                                 << QPoint(0, 231);
        QTest::newRow("taller too: top left on it") << QSize(800, 700) << QRect(0, 24, 640, 456) << QPoint(0, 24);
        QTest::newRow("second screen, below a panel") << QSize(757, 169) << QRect(1280, 32, 1024, 736)
                                                      << QPoint(1413, 315);
        QTest::newRow("exactly the screen") << QSize(1280, 800) << QRect(0, 0, 1280, 800) << QPoint(0, 0);
    }
    void centredOnScreen()
    {
        QFETCH(QSize, outer);
        QFETCH(QRect, available);
        QFETCH(QPoint, place);
        QCOMPARE(::centredOnScreen(outer, available), place);
    }

    void windowsStayOnTheScreen_data()
    {
        QTest::addColumn<bool>("lite");
        QTest::newRow("panel") << false;
        QTest::newRow("panel-lite") << true;
    }
    void windowsStayOnTheScreen()
    {
        QFETCH(bool, lite);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        std::unique_ptr<QWidget> w;
        if (lite)
            w = std::make_unique<Watched<LiteWindow>>();
        else
            w = std::make_unique<Watched<TForm1>>(nullptr, QDir(m_dir.path()).filePath("settings.ini"));
        QVERIFY2(w->width() > available.width(), "the screen is meant to be too small");
        QVERIFY2(w->x() >= available.left() && w->y() >= available.top(),
                 qPrintable(QString("placed at %1,%2 on %3,%4 %5x%6")
                                .arg(w->x()).arg(w->y()).arg(available.x()).arg(available.y())
                                .arg(available.width()).arg(available.height())));
        QVERIFY(w->y() + w->height() <= available.bottom() + 1);
    }

    // The taskbar shows a window's caption and icon: panel draws its own title bar, yet its
    // window has the application title, and both programs give their windows an icon and
    // name their menu entries.
    void taskbarNameAndIcon()
    {
        identifyApplication("ru.qv274.panel");
        QCOMPARE(QGuiApplication::desktopFileName(), QString("ru.qv274.panel"));
        Watched<TForm1> panel(nullptr, QDir(m_dir.path()).filePath("settings.ini"));
        QCOMPARE(panel.windowTitle(), Identity::kApplicationTitle);
        QVERIFY(!panel.windowIcon().isNull());
        QVERIFY(!panel.windowIcon().pixmap(32).isNull());
        Watched<LiteWindow> lite;
        QCOMPARE(lite.windowTitle(), Identity::kLiteCaption);
        QVERIFY(!lite.windowIcon().isNull());
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char *argv[])
{
    // Before the application exists: the offscreen screen (800 x 600) is then 400 x 300.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TstPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's panels place their glyphs themselves and repaint only the glyphs that
// change (the clock changes 20 times a second): what they show must be what drawing the text
// shows.
#include "panel/statuspanel.h"
#include "toolkit/fonts.h"
#include "toolkit/skins.h"

#include "tests/support/painting.h"

#include <QPainter>
#include <QtTest>

namespace {

// A panel that draws its text the plain way, with the same box around it.
class PlainPanel : public QWidget
{
public:
    QString text;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(width() - 1, 1, width() - 1, height() - 1);
        p.drawLine(1, height() - 1, width() - 1, height() - 1);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};

} // namespace

class TstStatusPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Fonts::installSubstitutions();
        QApplication::setFont(Fonts::interfaceFont());
    }

    void showsWhatDrawingTheTextShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        for (const char *clock : {"0:0:0,0", "23:59:59,999", "12:34:56,789", "7:1:11,17", "10:40:8,100"})
            QTest::newRow(clock) << QString(clock) << 80;
        QTest::newRow("caption") << "Системное время:" << 120;
        QTest::newRow("count") << "1234" << 50;
        QTest::newRow("longer than the panel") << "Записано отсчетов: 12345678" << 60;
        QTest::newRow("a character without a glyph") << QString("12\x01:3") << 80;
    }
    void showsWhatDrawingTheTextShows()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        TSkinManager skins;
        StatusPanel panel(width);
        panel.resize(width, 17);
        PlainPanel plain;
        plain.resize(width, 17);
        plain.text = text;
        // One panel through a change of text and of skin: nothing it keeps may go stale.
        panel.setText("0");
        (void)panel.grab();
        panel.setText(text);
        for (const QString &skin : {Skins::kDefaultSkin, QString("Black Box (internal)"), QString("Air (internal)")}) {
            skins.setSkinName(skin);
            skins.reload();
            QCOMPARE(panel.grab().toImage(), plain.grab().toImage());
        }
        qApp->setStyleSheet({});
    }

    // A new text repaints from the first glyph that changed, and the screen then shows what
    // drawing the new text shows.
    void repaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("kept"); // what stays at the left, unpainted
        QTest::newRow("last digits") << "12:34:56,450" << "12:34:56,500" << "12:34:56,";
        QTest::newRow("shorter") << "12:34:56,950" << "12:34:57,0" << "12:34:5";
        QTest::newRow("longer") << "9:59:59,950" << "10:0:0,0" << "";
        QTest::newRow("emptied") << "1234" << "" << "";
        QTest::newRow("to a character without a glyph") << "12:3" << QString("12\x01:3") << "";
        QTest::newRow("from it") << QString("12\x01:3") << "12:3" << "";
    }
    void repaintsOnlyWhatChanged()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, kept);
        QWidget window;
        window.resize(120, 30);
        auto *panel = new StatusPanel(80, &window);
        panel->setGeometry(10, 5, 80, 17);
        panel->setText(from);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.testAttribute(Qt::WA_WState_InPaintEvent));
        QCoreApplication::processEvents();
        PaintWatch watch(panel);
        panel->setText(to);
        QTRY_VERIFY(!watch.painted.isEmpty());

        // The glyph after what is kept may reach a pixel left of its place, and anti-aliasing
        // one more.
        const int left = kept.isEmpty() ? 0 : 3 + QFontMetrics(panel->font()).horizontalAdvance(kept) - 2;
        QVERIFY2(watch.painted.boundingRect().left() >= left,
                 qPrintable(QString("painted from x = %1, not %2").arg(watch.painted.boundingRect().left()).arg(left)));
        PlainPanel plain;
        plain.resize(panel->size());
        plain.text = to;
        QCOMPARE(screenCopy(&window, panel->geometry()), plain.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_MAIN(TstStatusPanel)
#include "tst_statuspanel.moc"

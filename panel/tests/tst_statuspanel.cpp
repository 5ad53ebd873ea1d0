// The status bar's panels place their glyphs themselves (the clock changes 25 times a second):
// what they show must be what drawing the text shows.
#include "fonts.h"
#include "skins.h"
#include "statuspanel.h"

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
};

QTEST_MAIN(TstStatusPanel)
#include "tst_statuspanel.moc"

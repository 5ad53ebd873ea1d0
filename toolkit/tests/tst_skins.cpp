// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcd/tlcdline.h"
#include "toolkit/fonts.h"
#include "toolkit/glyphs.h"
#include "toolkit/skins.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QtTest>

#include <cmath>

// A small window with the controls a skin must draw its own way.
class Probe : public QWidget
{
public:
    Probe()
    {
        resize(200, 90);
        auto *button = new QPushButton("OK", this);
        button->setGeometry(4, 4, 60, 24);
        auto *tool = new QToolButton(this);
        tool->setGeometry(70, 4, 24, 24);
        tool->setCheckable(true);
        tool->setChecked(true);
        auto *bar = new QProgressBar(this);
        bar->setGeometry(100, 8, 96, 16);
        bar->setRange(0, 10);
        bar->setValue(5);
        bar->setTextVisible(false);
        auto *box = new QGroupBox("Box", this);
        box->setGeometry(4, 32, 192, 54);
        auto *radio = new QRadioButton("Item", box);
        radio->setGeometry(8, 22, 80, 20);
        radio->setChecked(true);
    }
};

// Counts the restyling a widget goes through.
class RestyleCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::Polish:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
};

// Pixels of exactly this colour: the solid cores of large bold glyphs.
static int pixelsOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}


// WCAG's contrast ratio of two opaque colours, 1 to 21.
static qreal ratio(QColor a, QColor b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The strongest contrast any pixel of area has against what lies under it: the colour at
// the same row in column groundX (a face drawn as a vertical gradient), or one fixed colour.
static qreal strongest(const QImage &image, QRect area, int groundX)
{
    qreal best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = qMax(best, ratio(image.pixelColor(x, y), image.pixelColor(groundX, y)));
    return best;
}
static qreal strongest(const QImage &image, QRect area, const QColor &ground)
{
    qreal best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = qMax(best, ratio(image.pixelColor(x, y), ground));
    return best;
}
// How strongly the focus mark shows: the largest change of any pixel between the two looks.
static qreal focusChange(const QImage &without, const QImage &with)
{
    qreal best = 1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            best = qMax(best, ratio(without.pixelColor(x, y), with.pixelColor(x, y)));
    return best;
}

// The marks a skin draws that are not text: a key's arrow glyph, the chooser's arrow, the
// radio circle and the check box; and the focus of every control that takes it.
class Marks : public QWidget
{
public:
    QPushButton *key = new QPushButton(this);
    QPushButton *button = new QPushButton("OK", this);
    QComboBox *chooser = new QComboBox(this);
    QRadioButton *radio = new QRadioButton("Item", this);
    QCheckBox *check = new QCheckBox("Item", this);
    QWidget *away = new QPushButton("x", this); // where the focus waits

    Marks()
    {
        resize(300, 80);
        key->setGeometry(4, 4, 89, 33);
        key->setIcon(Glyphs::upTriangle());
        key->setIconSize(QSize(16, 16));
        button->setGeometry(100, 4, 89, 33);
        chooser->setEditable(true);
        chooser->setGeometry(196, 8, 100, 21);
        chooser->setEditText("COM1");
        radio->setGeometry(4, 44, 90, 20);
        check->setGeometry(100, 44, 90, 20);
        away->setGeometry(280, 60, 16, 16);
    }
    template <typename T> QRect indicator(T *w, QStyle::SubElement element) const
    {
        QStyleOptionButton option;
        option.initFrom(w);
        option.text = w->text();
        return w->style()->subElementRect(element, &option, w);
    }
};

class TstSkins : public QObject
{
    Q_OBJECT

    TSkinManager m_manager;
    Probe *m_probe = nullptr; // one window across every skin: a switch restyles open windows
    QImage m_unskinned;
    QHash<QString, QImage> m_looks;

    void apply(const QString &name)
    {
        m_manager.setSkinName(name);
        m_manager.reload();
    }

private slots:
    void initTestCase()
    {
        m_probe = new Probe;
        m_probe->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_probe));
        m_unskinned = m_probe->grab().toImage();
    }
    void cleanupTestCase() { delete m_probe; }

    void table_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first") << 0 << "Acryl";
        QTest::newRow("the default") << 4 << "Aluminium";
        QTest::newRow("blank inside") << 5 << "Android OS";
        QTest::newRow("roman numeral") << 16 << "Garnet II";
        QTest::newRow("underscore") << 18 << "Matrix_contrast";
        QTest::newRow("hyphen") << 25 << "TV-b";
        QTest::newRow("last") << 29 << "XPSilver";
        QTest::newRow("below the list") << -1 << "";
        QTest::newRow("past the list") << 30 << "";
    }
    void table()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QCOMPARE(Skins::names().size(), 30);
        QCOMPARE(Skins::caption(index), caption);
        if (caption.isEmpty())
            return;
        const QString name = caption + " (internal)";
        QCOMPARE(Skins::names().at(index), name);
        QCOMPARE(Skins::indexOf(name), index);
    }

    void initialSkin()
    {
        QCOMPARE(TSkinManager().skinName(), QString("Aluminium (internal)"));
        QCOMPARE(Skins::kDefaultSkin, QString("Aluminium (internal)"));
    }

    // Every skin applies to a window that is already open, and no two look alike.
    void eachSkinAppliesAndLooksItsOwn_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : Skins::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void eachSkinAppliesAndLooksItsOwn()
    {
        QFETCH(QString, name);
        apply(name);
        QCOMPARE(m_manager.skinName(), name);
        const QImage look = m_probe->grab().toImage();
        QVERIFY2(look != m_unskinned, "the window did not change");
        for (auto it = m_looks.cbegin(); it != m_looks.cend(); ++it)
            QVERIFY2(look != it.value(), qPrintable(name + " looks like " + it.key()));
        m_looks.insert(name, look);
    }

    // Every colour of the palette table against each colour it is drawn on: text reads at
    // 4.5:1 at least, glyphs and marks show at 3:1.
    void paletteTableContrast_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < Skins::names().size(); ++i)
            QTest::newRow(qPrintable(Skins::names().at(i))) << i;
    }
    void paletteTableContrast()
    {
        QFETCH(int, index);
        const QList<Skins::ColourPair> pairs = Skins::colourPairs(index);
        QVERIFY(!pairs.isEmpty());
        QStringList weak;
        for (const Skins::ColourPair &p : pairs) {
            const qreal least = p.kind == Skins::ColourPair::Kind::Text ? 4.5 : 3.0;
            const qreal r = ratio(p.fore, p.back);
            if (r < least)
                weak << QString("%1 %2 on %3: %4:1").arg(p.what, p.fore.name(), p.back.name()).arg(r, 0, 'f', 2);
        }
        QVERIFY2(weak.isEmpty(), qPrintable(weak.join("; ")));
    }

    // Glyphs and marks stand out from what they are drawn on (3:1), and the focus changes the
    // look of a control at least as much, in every skin.
    void marksStandOutInEverySkin_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : Skins::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void marksStandOutInEverySkin()
    {
        QFETCH(QString, name);
        apply(name);
        Marks marks;
        marks.show();
        QVERIFY(QTest::qWaitForWindowExposed(&marks));
        marks.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&marks));
        const QColor window = QApplication::palette().color(QPalette::Window);

        const QImage key = marks.key->grab().toImage();
        const QRect glyph(key.width() / 2 - 8, key.height() / 2 - 8, 16, 16);
        const qreal glyphRatio = strongest(key, glyph, 4);
        QVERIFY2(glyphRatio >= 3, qPrintable(QString("key glyph %1:1").arg(glyphRatio, 0, 'f', 2)));

        const QImage chooser = marks.chooser->grab().toImage();
        const QRect arrow(chooser.width() - 13, 3, 9, chooser.height() - 6);
        const qreal arrowRatio = strongest(chooser, arrow, chooser.width() - 3);
        QVERIFY2(arrowRatio >= 3, qPrintable(QString("chooser arrow %1:1").arg(arrowRatio, 0, 'f', 2)));

        const QImage radio = marks.radio->grab().toImage();
        const qreal radioRatio =
            strongest(radio, marks.indicator(marks.radio, QStyle::SE_RadioButtonIndicator), window);
        QVERIFY2(radioRatio >= 3, qPrintable(QString("radio circle %1:1").arg(radioRatio, 0, 'f', 2)));
        const QImage check = marks.check->grab().toImage();
        const qreal checkRatio = strongest(check, marks.indicator(marks.check, QStyle::SE_CheckBoxIndicator), window);
        QVERIFY2(checkRatio >= 3, qPrintable(QString("check box %1:1").arg(checkRatio, 0, 'f', 2)));

        for (QWidget *w : {static_cast<QWidget *>(marks.key), static_cast<QWidget *>(marks.button),
                           static_cast<QWidget *>(marks.chooser), static_cast<QWidget *>(marks.radio),
                           static_cast<QWidget *>(marks.check)}) {
            marks.away->setFocus(Qt::TabFocusReason);
            const QImage without = w->grab().toImage();
            w->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(w->hasFocus());
            const qreal change = focusChange(without, w->grab().toImage());
            QVERIFY2(change >= 3, qPrintable(QString("focus on %1 %2:1").arg(w->metaObject()->className())
                                                 .arg(change, 0, 'f', 2)));
        }
    }

    void unknownNameLeavesTheDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("caption without suffix") << "Golden";
        QTest::newRow("other case") << "golden (internal)";
        QTest::newRow("not a skin") << "Windows (internal)";
        QTest::newRow("leading blank") << " Golden (internal)";
    }
    void unknownNameLeavesTheDefault()
    {
        QFETCH(QString, name);
        apply(Skins::kDefaultSkin);
        const QImage defaultLook = m_probe->grab().toImage();
        apply("Golden (internal)");
        QSignalSpy changed(&m_manager, &TSkinManager::skinChanged);
        apply(name);
        QCOMPARE(m_manager.skinName(), Skins::kDefaultSkin);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), Skins::kDefaultSkin);
        QCOMPARE(m_probe->grab().toImage(), defaultLook);
    }

    // The settings window sets the skin on every selection change; the same skin again must
    // neither signal nor restyle the program.
    void sameSkinAgainDoesNothing()
    {
        apply("Deep (internal)");
        QSignalSpy changed(&m_manager, &TSkinManager::skinChanged);
        RestyleCounter counter;
        m_probe->installEventFilter(&counter);
        apply("Deep (internal)");
        m_probe->removeEventFilter(&counter);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(counter.count, 0);
        apply("Mint (internal)");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("Mint (internal)"));
    }

    // Each window gives its controls its face through the window's font: the 11-pixel interface
    // face, or another one. The settings window is built after the start-up skin is in place.
    void switchKeepsTheWindowsFont_data()
    {
        QTest::addColumn<bool>("builtUnderSkin");
        QTest::addColumn<bool>("bold");
        QTest::newRow("interface face, built before any skin") << false << false;
        QTest::newRow("interface face, built under a skin") << true << false;
        QTest::newRow("bold face, built before any skin") << false << true;
    }
    void switchKeepsTheWindowsFont()
    {
        QFETCH(bool, builtUnderSkin);
        QFETCH(bool, bold);
        if (!builtUnderSkin)
            qApp->setStyleSheet(QString());
        QWidget window;
        QFont font = Fonts::interfaceFont();
        font.setBold(bold);
        window.setFont(font);
        auto *box = new QGroupBox("Box", &window);
        auto *radio = new QRadioButton("Item", box);
        auto *button = new QPushButton("OK", box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QFontInfo expected(font);
        for (const char *name : {"Golden (internal)", "Deep (internal)", "Air (internal)"}) {
            apply(name);
            for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(radio),
                               static_cast<QWidget *>(button)}) {
                const QFontInfo actual(w->font());
                QCOMPARE(actual.family(), expected.family());
                QCOMPARE(actual.pixelSize(), expected.pixelSize());
                QCOMPARE(actual.bold(), bold);
            }
        }
    }

    void lcdIgnoresSkins()
    {
        QGroupBox box("LCD");
        box.resize(640, 110);
        auto *lcd = new TLCDLine(&box);
        lcd->setGeometry(8, 40, 601, 65);
        lcd->setCellSize(5);
        lcd->setCellSpace(1);
        lcd->setFrameSize(0);
        lcd->setFrameColor(clBtnFace);
        lcd->setBoardColor(clAqua);
        lcd->setCellColorOff(clAqua);
        lcd->setCellColorOn(clBlack);
        lcd->setText("0123456789 ABCDE");
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        apply("Matrix_contrast (internal)");
        const QImage dark = lcd->grab().toImage();
        apply("XPLuna (internal)");
        const QImage light = lcd->grab().toImage();
        QCOMPARE(light, dark);
        QVERIFY(pixelsOf(dark, toQColor(clAqua).rgb()) > 10000);
    }

    // The large labels set their own text colour, at build time or later (on Save); a plain
    // label follows the skin.
    void exemptLabelKeepsItsColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("setWhileShown");
        QTest::newRow("dark, colour set when built") << "Matrix_contrast (internal)" << false;
        QTest::newRow("light, colour set when built") << "Air (internal)" << false;
        QTest::newRow("dark, colour set while shown") << "Matrix_contrast (internal)" << true;
        QTest::newRow("light, colour set while shown") << "Air (internal)" << true;
    }
    void exemptLabelKeepsItsColour()
    {
        QFETCH(QString, name);
        QFETCH(bool, setWhileShown);
        QWidget window;
        window.resize(240, 140);
        QFont big;
        big.setPixelSize(48);
        big.setBold(true);
        auto *own = new QLabel("HH", &window);
        own->setGeometry(0, 0, 240, 70);
        own->setFont(big);
        own->setProperty(Skins::kExemptProperty, true);
        const QColor ownColour = toQColor(clGradientActiveCaption);
        auto setOwnColour = [&] {
            QPalette pal = own->palette();
            pal.setColor(QPalette::WindowText, ownColour);
            own->setPalette(pal);
        };
        auto *plain = new QLabel("HH", &window);
        plain->setGeometry(0, 70, 240, 70);
        plain->setFont(big);
        if (!setWhileShown)
            setOwnColour();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (setWhileShown)
            setOwnColour();

        apply("Golden (internal)");
        apply(name);
        const QRgb skinText = QApplication::palette().color(QPalette::WindowText).rgb();
        QVERIFY(skinText != ownColour.rgb());
        const QImage ownImage = own->grab().toImage();
        QVERIFY2(pixelsOf(ownImage, ownColour.rgb()) > 100, "the exempt label lost its colour");
        QCOMPARE(pixelsOf(ownImage, skinText), 0);
        QVERIFY2(pixelsOf(plain->grab().toImage(), skinText) > 100, "a plain label ignores the skin");
        QCOMPARE(own->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    }
};

QTEST_MAIN(TstSkins)
#include "tst_skins.moc"

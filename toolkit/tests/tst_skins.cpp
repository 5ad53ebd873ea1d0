#include "fonts.h"
#include "skins.h"
#include "tlcdline.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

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

class TstSkins : public QObject
{
    Q_OBJECT

    TSkinManager manager_;
    Probe *probe_ = nullptr; // one window across every skin: a switch restyles open windows
    QImage unskinned_;
    QHash<QString, QImage> looks_;

    void apply(const QString &name)
    {
        manager_.setSkinName(name);
        manager_.reload();
    }

private slots:
    void initTestCase()
    {
        probe_ = new Probe;
        probe_->show();
        QVERIFY(QTest::qWaitForWindowExposed(probe_));
        unskinned_ = probe_->grab().toImage();
    }
    void cleanupTestCase() { delete probe_; }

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
        QCOMPARE(TSkinManager().skinName(), Skins::kDefaultSkin);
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
        QCOMPARE(manager_.skinName(), name);
        const QImage look = probe_->grab().toImage();
        QVERIFY2(look != unskinned_, "the window did not change");
        for (auto it = looks_.cbegin(); it != looks_.cend(); ++it)
            QVERIFY2(look != it.value(), qPrintable(name + " looks like " + it.key()));
        looks_.insert(name, look);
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
        const QImage defaultLook = probe_->grab().toImage();
        apply("Golden (internal)");
        QSignalSpy changed(&manager_, &TSkinManager::skinChanged);
        apply(name);
        QCOMPARE(manager_.skinName(), Skins::kDefaultSkin);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), Skins::kDefaultSkin);
        QCOMPARE(probe_->grab().toImage(), defaultLook);
    }

    // The settings window sets the skin on every selection change; the same skin again must
    // neither signal nor restyle the program.
    void sameSkinAgainDoesNothing()
    {
        apply("Deep (internal)");
        QSignalSpy changed(&manager_, &TSkinManager::skinChanged);
        RestyleCounter counter;
        probe_->installEventFilter(&counter);
        apply("Deep (internal)");
        probe_->removeEventFilter(&counter);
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

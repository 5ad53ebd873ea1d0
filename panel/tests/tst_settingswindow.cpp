// SPDX-License-Identifier: GPL-3.0-or-later
#include "lcd/lcdlook.h"
#include "lcd/tlcdline.h"
#include "panel/appearance.h"
#include "panel/fontdialog.h"
#include "panel/radiogroup.h"
#include "panel/settingswindow.h"
#include "tests/support/files.h"
#include "tests/support/hostilefiles.h"
#include "tests/support/watched.h"
#include "toolkit/inifile.h"
#include "toolkit/skins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Appearance;

// Registering LcdColours and optional<TColor> with the meta-type system lets them serve as QTest
// data columns and be taken out again with QFETCH.
Q_DECLARE_METATYPE(Appearance::LcdColours)
Q_DECLARE_METATYPE(std::optional<TColor>)

namespace Appearance {
// Defined inside Appearance so QCOMPARE finds it through argument-dependent lookup; a failed
// comparison then prints board, unlit and lit colours in that order, such as {255, 65280,
// 16711680}.
char *toString(const LcdColours &c)
{
    return QTest::toString(QStringLiteral("{%1, %2, %3}").arg(c.board).arg(c.cellOff).arg(c.cellOn));
}
} // namespace Appearance

namespace {

// The label font the main window builds: 60 pixels, bold Trebuchet MS. Tests compare against it to
// show that reading settings at start-up never touches the label's face or size, while a Save
// does.
QFont builtLabelFont()
{
    QFont f("Trebuchet MS");
    f.setPixelSize(60);
    f.setBold(true);
    return f;
}

// Returns the colour the label paints its text with as plain RGB, the same form resolveColour
// gives for a TColor, so the two compare directly.
QRgb textColour(const QLabel *label) { return label->palette().color(QPalette::WindowText).rgb(); }

// The main window's controls that the settings reach, built as the main window builds them.
struct MainWindowStandIn
{
    // Declared first because members are built in declaration order: the window must exist before
    // the three controls below are created on it, and as their parent it deletes them when the
    // struct is destroyed.
    QWidget window;
    TLCDLine *liveLcd = new TLCDLine(&window);
    TLCDLine *heldLcd = new TLCDLine(&window);
    QLabel *liveLabel = new QLabel(" QV-274 OFFLINE", &window);

    // Gives each control the look it has before any settings are read: the live look for the live
    // LCD, the lowered-lime held look for the held LCD, and the built font and gradient caption
    // colour for the label. Tests call these the built looks and expect them wherever reading
    // fails.
    MainWindowStandIn()
    {
        LcdLook::apply(liveLcd, LcdLook::live());
        LcdLook::apply(heldLcd, LcdLook::held(LcdLook::Held::LoweredLime));
        liveLabel->setFont(builtLabelFont());
        setTextColour(liveLabel, clGradientActiveCaption);
    }
    // The same three controls go to both the start-up read and the settings window, in the order
    // live LCD, held LCD, label, so a Save in the window shows up on these displays.
    AppearanceTargets targets() const { return {liveLcd, heldLcd, liveLabel}; }
};

// One run of the program as far as the settings go: the main window's start-up read, then the
// settings window created hidden, as at start-up. Error boxes are captured from the start.
struct Program : BoxCapture
{
    // The settings file path, shared by the start-up read, the window's own reads and its Save.
    QString path;
    // The one skin manager for the run. The start-up read applies the stored skin through it and
    // the window's skin list changes it later, so tests read the current skin from here.
    TSkinManager skins;
    MainWindowStandIn main;
    TForm2 *settings = nullptr; // owned by the main window
    QList<std::optional<TColor>> colourAnswers; // one per colour dialog; nothing cancels
    QList<std::optional<QFont>> fontAnswers;     // one per font dialog; nothing cancels
    // Every font each font dialog was opened with, in call order, kept whether or not that call
    // was answered.
    QList<QFont> fontDialogStarts;

    // The order follows start-up: boxes are served first, the stored appearance is applied before
    // the window exists, and the window is then created on the main window, which owns it. The two
    // dialog hooks are set only after construction, so every dialog opened later is answered from
    // the queues instead of being shown.
    explicit Program(QString settingsPath) : path(std::move(settingsPath))
    {
        BoxPresenter::serve(&main.window, presenter);
        applyStoredAppearance(path, main.targets(), skins);
        settings = new TForm2(main.targets(), skins, path, &main.window);
        // Ignores the parent and the starting colour and hands out the next queued answer; with
        // the queue empty it returns nullopt, which the window handles as a cancelled dialog.
        settings->setColourDialog([this](QWidget *, TColor) {
            return colourAnswers.isEmpty() ? std::nullopt : colourAnswers.takeFirst();
        });
        // Records the starting font before answering, so a call that finds the queue empty and
        // returns nullopt, a cancel, still counts as one start.
        settings->setFontDialog([this](QWidget *, const QFont &initial) {
            fontDialogStarts << initial;
            return fontAnswers.isEmpty() ? std::nullopt : fontAnswers.takeFirst();
        });
    }
    // Looks a control up by object name anywhere under the settings window; when the name is not
    // found it logs that name and returns null, so the failing check that follows can be traced to
    // the control.
    template <typename T = QWidget> T *get(const QString &name) const
    {
        T *w = settings->findChild<T *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    // Selectors are numbered as in their object names, from 1 to 8: select(4), for one, finds
    // sColorSelect4, the held LCD's board colour.
    TColorSelect *select(int n) const { return get<TColorSelect>(QStringLiteral("sColorSelect%1").arg(n)); }
    // The accessors below use the window's own object names, which controls() checks together with
    // each control's parent, caption and place.
    TLCDLine *livePreview() const { return get<TLCDLine>("LCDLine1"); }
    TLCDLine *heldPreview() const { return get<TLCDLine>("LCDLine2"); }
    TRadioGroup *skinList() const { return get<TRadioGroup>("sRadioGroup1"); }
    QCheckBox *alternate() const { return get<QCheckBox>("sCheckBox1"); }
    QLabel *fontPreview() const { return get<QLabel>("sLabel2"); }
    QPushButton *saveButton() const { return get<QPushButton>("sBitBtn1"); }
    QPushButton *cancelButton() const { return get<QPushButton>("sBitBtn2"); }

    // Queues the answer before clicking, because the click opens the colour dialog at once and the
    // hook takes its answer from the queue; passing nullopt makes that dialog act as cancelled.
    void pickColour(int selector, std::optional<TColor> answer)
    {
        colourAnswers << answer;
        select(selector)->click();
    }
};

// What the window and the main window show, to compare before and after an action.
struct Looks
{
    // Colour triples of the window's two previews and of the main window's two LCDs.
    LcdColours livePreview, heldPreview, mainLive, mainHeld;
    // Text colours of the font preview and of the main window's label, as plain RGB.
    QRgb fontPreview = 0, mainLabel = 0;

    // Takes every value from the controls at the moment of construction, so a Looks made before an
    // action can be compared with one made after it.
    explicit Looks(const Program &p)
        : livePreview(lcdColours(p.livePreview())), heldPreview(lcdColours(p.heldPreview())),
          mainLive(lcdColours(p.main.liveLcd)), mainHeld(lcdColours(p.main.heldLcd)),
          fontPreview(textColour(p.fontPreview())), mainLabel(textColour(p.main.liveLabel))
    {
    }
    // The defaulted equality compares all six fields, so one QCOMPARE shows that nothing but the
    // expected field moved.
    bool operator==(const Looks &) const = default;
};

// Prints the four triples, then the two text colours in hexadecimal, so a failed QCOMPARE of two
// Looks shows which display differs.
char *toString(const Looks &l)
{
    return QTest::toString(QStringLiteral("live preview {%1,%2,%3} held preview {%4,%5,%6} main {%7,%8,%9} "
                                          "{%10,%11,%12} font preview %13 label %14")
                               .arg(l.livePreview.board).arg(l.livePreview.cellOff).arg(l.livePreview.cellOn)
                               .arg(l.heldPreview.board).arg(l.heldPreview.cellOff).arg(l.heldPreview.cellOn)
                               .arg(l.mainLive.board).arg(l.mainLive.cellOff).arg(l.mainLive.cellOn)
                               .arg(l.mainHeld.board).arg(l.mainHeld.cellOff).arg(l.mainHeld.cellOn)
                               .arg(l.fontPreview, 0, 16).arg(l.mainLabel, 0, 16));
}

// A complete settings file in CRLF lines with all four sections, naming the skin both by name and
// by number. kStoredLive, kStoredHeld and kStoredLabel below hold what a correct read must give;
// the Font Name and Font Size keys are present but are not expected to be applied.
const QByteArray kStoredFile = "[Skin]\r\n"
                               "SkinName=Desert (internal)\r\n"
                               "SkinNum=13\r\n"
                               "[LCD_Active]\r\n"
                               "BoardColor=255\r\n"            // red
                               "CellColorOff=65280\r\n"        // lime
                               "CellColorOn=16711680\r\n"      // blue
                               "[LCD_Hold]\r\n"
                               "BoardColor=1\r\n"
                               "CellColorOff=2\r\n"
                               "CellColorOn=-16777201\r\n"     // button face
                               "[Alternate]\r\n"
                               "Status=1\r\n"
                               "Font Name=Arial\r\n"
                               "Font Size=30\r\n"
                               "Font Color=8388736\r\n";       // purple

// The three values of the live section, board, unlit and lit, as the constants they match.
const LcdColours kStoredLive{clRed, clLime, rgbColour(0, 0, 255)};
// The held values 1 and 2 are taken as they stand, so even small raw numbers must come through the
// read unchanged.
const LcdColours kStoredHeld{1, 2, clBtnFace};
// The Font Color value of the Alternate section, which the main label must take.
constexpr TColor kStoredLabel = rgbColour(128, 0, 128);

} // namespace

// Every test makes its own temporary folder and its own Program, so no test sees another's
// settings file or skin.
class TstSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    // With no settings file everything stays as built: the Aluminium skin, the built LCD colours,
    // the label's caption colour and alternate mode off.
    void startupWithoutFile()
    {
        QTemporaryDir dir;
        Program p(settingsFilePath(dir.path()));
        QCOMPARE(p.skins.skinName(), QString("Aluminium (internal)"));
        QCOMPARE(lcdColours(p.main.liveLcd), builtInLiveColours());
        QCOMPARE(lcdColours(p.main.heldLcd), builtInHeldColours());
        QCOMPARE(textColour(p.main.liveLabel), resolveColour(clGradientActiveCaption));
        // The window shows what is in effect: the active skin, the LCDs' colours, mode off.
        QCOMPARE(p.skinList()->itemIndex(), Skins::indexOf("Aluminium (internal)"));
        QCOMPARE(lcdColours(p.livePreview()), builtInLiveColours());
        QCOMPARE(lcdColours(p.heldPreview()), builtInHeldColours());
        // Selector 1 mirrors the live board and selector 4 the held board; aqua and silver are the
        // built boards, as the file written in saveTakesThePreviewsColours also shows.
        QCOMPARE(p.select(1)->colorValue(), clAqua);
        QCOMPARE(p.select(4)->colorValue(), clSilver);
        QVERIFY(!p.settings->alternateMode());
        // A missing file raises no error box, unlike a path that exists but cannot be read.
        QVERIFY(p.boxes.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty()); // reading never creates the file
    }

    // The second row shows section and key names matched regardless of case, an unknown skin name
    // leaving Aluminium, 0xFF read as hex and giving red, the unreadable abc and the missing lit
    // colour giving the colours listed, and a $-prefixed hex Font Color read as clBtnFace. The
    // third row finds the skin by its name alone.
    void startupRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<LcdColours>("live");
        QTest::addColumn<LcdColours>("held");
        QTest::addColumn<TColor>("label");
        QTest::newRow("everything stored") << kStoredFile << "Desert (internal)" << kStoredLive << kStoredHeld
                                           << kStoredLabel;
        QTest::newRow("unknown skin name, hex and bad values")
            << QByteArray("[skin]\r\nskinname=Nope\r\n[LCD_Active]\r\nBoardColor=0xFF\r\nCellColorOff=abc\r\n"
                          "[Alternate]\r\nFont Color=$FF00000F\r\n")
            << "Aluminium (internal)" << LcdColours{clRed, clAqua, clBlack} << builtInHeldColours() << clBtnFace;
        QTest::newRow("stored skin by name only")
            << QByteArray("[Skin]\r\nSkinName=XPLuna (internal)\r\n") << "XPLuna (internal)"
            << builtInLiveColours() << builtInHeldColours() << clGradientActiveCaption;
    }
    // Runs the start-up read alone, with no settings window, so only the main window's controls
    // are checked.
    void startupRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, skin);
        QFETCH(LcdColours, live);
        QFETCH(LcdColours, held);
        QFETCH(TColor, label);
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        writeBytes(path, file);
        MainWindowStandIn main;
        TSkinManager skins;
        applyStoredAppearance(path, main.targets(), skins);
        QCOMPARE(skins.skinName(), skin);
        QCOMPARE(lcdColours(main.liveLcd), live);
        QCOMPARE(lcdColours(main.heldLcd), held);
        QCOMPARE(textColour(main.liveLabel), resolveColour(label));
        QCOMPARE(main.liveLabel->font(), builtLabelFont()); // the face and size are never read
    }

    void startupReadStopsSilentlyAtAnError_data()
    {
        QTest::addColumn<bool>("afterSkin");
        QTest::newRow("file unreadable from the start") << false;
        QTest::newRow("file unreadable once the skin is set") << true;
    }
    // The file is made unreadable by putting a folder under its name. Without afterSkin that
    // happens before the read; with it the file starts valid and is swapped from the skinChanged
    // handler, so the read fails right after the skin is set.
    void startupReadStopsSilentlyAtAnError()
    {
        QFETCH(bool, afterSkin);
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        // Removes the file and makes a folder of the same name, so any later open of the path as a
        // file fails.
        const auto makeUnreadable = [&] {
            QFile::remove(path);
            QVERIFY(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));
        };
        if (afterSkin)
            writeBytes(path, kStoredFile);
        else
            makeUnreadable();

        BoxCapture boxes;
        MainWindowStandIn main;
        TSkinManager skins;
        int skinSets = 0;
        // Counts every skin change and breaks the file at each one, so whatever the read takes
        // after the skin comes from an unreadable path.
        QObject::connect(&skins, &TSkinManager::skinChanged, [&] {
            ++skinSets;
            makeUnreadable();
        });
        applyStoredAppearance(path, main.targets(), skins);

        // One change when the file was readable at first, none when it never was, leaving Desert
        // or the unchanged Aluminium.
        QCOMPARE(skinSets, afterSkin ? 1 : 0);
        QCOMPARE(skins.skinName(), afterSkin ? QString("Desert (internal)") : QString("Aluminium (internal)"));
        // Nothing after the failing key: the built looks stay.
        QCOMPARE(lcdColours(main.liveLcd), builtInLiveColours());
        QCOMPARE(lcdColours(main.heldLcd), builtInHeldColours());
        QCOMPARE(textColour(main.liveLabel), resolveColour(clGradientActiveCaption));
        // The start-up read stops without any box, unlike the window's own reads.
        QVERIFY(boxes.boxes.isEmpty());
    }

    // SkinNum selects the list item and wins over SkinName, read in decimal or $-hex, $1C being
    // 28. A value past the end lands on the last item, 35 on 29 of the 30; negative values leave
    // no item checked. 0 checks the first item without applying it, so the start-up skin stays.
    // With SkinNum missing or not a number, the item follows the skin in effect: 13 for Desert, 4
    // for the initial Aluminium.
    void skinNumAtCreation_data()
    {
        QTest::addColumn<QByteArray>("skinSection");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("skin");
        const QByteArray desert = "SkinName=Desert (internal)\r\n";
        QTest::newRow("35: the last item, its skin applied")
            << desert + "SkinNum=35\r\n" << 29 << "XPSilver (internal)";
        QTest::newRow("-5: no item, the start-up skin stays") << desert + "SkinNum=-5\r\n" << -1 << "Desert (internal)";
        QTest::newRow("-1: no item") << desert + "SkinNum=-1\r\n" << -1 << "Desert (internal)";
        QTest::newRow("0: the built item, no change, the start-up skin stays")
            << desert + "SkinNum=0\r\n" << 0 << "Desert (internal)";
        QTest::newRow("7 overrides the stored name") << desert + "SkinNum=7\r\n" << 7 << "Black Box (internal)";
        QTest::newRow("hex form") << QByteArray("SkinNum=$1C\r\n") << 28 << "XPLuna (internal)";
        QTest::newRow("missing: the stored name's item") << desert << 13 << "Desert (internal)";
        QTest::newRow("not a number, unknown name: the initial skin's item")
            << QByteArray("SkinName=Nope\r\nSkinNum=x\r\n") << 4 << "Aluminium (internal)";
    }
    // Checks both the recorded index and every item's check mark, so exactly one item is checked,
    // or none when the index is -1.
    void skinNumAtCreation()
    {
        QFETCH(QByteArray, skinSection);
        QFETCH(int, index);
        QFETCH(QString, skin);
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        writeBytes(path, "[Skin]\r\n" + skinSection);
        Program p(path);
        QCOMPARE(p.skinList()->itemIndex(), index);
        QCOMPARE(p.skins.skinName(), skin);
        for (int i = 0; i < p.skinList()->count(); ++i)
            QCOMPARE(p.skinList()->item(i)->isChecked(), i == index);
    }

    // A window created over the stored file shows its colours in both previews and its mode in the
    // check box.
    void creationReadsStoredColoursAndMode()
    {
        QTemporaryDir dir;
        writeBytes(settingsFilePath(dir.path()), kStoredFile);
        Program p(settingsFilePath(dir.path()));
        QCOMPARE(lcdColours(p.livePreview()), kStoredLive);
        QCOMPARE(lcdColours(p.heldPreview()), kStoredHeld);
        // Selectors 1 to 6 follow the live board, unlit and lit colours, then the held ones, in
        // that order.
        const QList<TColor> selectors{p.select(1)->colorValue(), p.select(2)->colorValue(),
                                      p.select(3)->colorValue(), p.select(4)->colorValue(),
                                      p.select(5)->colorValue(), p.select(6)->colorValue()};
        QCOMPARE(selectors, (QList<TColor>{clRed, clLime, rgbColour(0, 0, 255), 1, 2, clBtnFace}));
        QVERIFY(p.alternate()->isChecked());
        QVERIFY(p.settings->alternateMode());
        p.alternate()->setChecked(false); // the main window reads the box as it is now
        QVERIFY(!p.settings->alternateMode());
        // The font settings are not read back: the preview keeps its built look.
        QCOMPARE(p.fontPreview()->font().family(), QString("Trebuchet MS"));
        // The preview keeps its built gray rather than the stored purple.
        QCOMPARE(textColour(p.fontPreview()), qRgb(128, 128, 128));
    }

    // Each row clicks one selector and names, in changes, the Looks field its answer must land in;
    // an empty name means no display changes. Selector 7 colours the font preview's text, selector
    // 8 changes only its own swatch, and a nullopt answer is a cancelled dialog.
    void colourSelectors_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<std::optional<TColor>>("answer");
        QTest::addColumn<QString>("changes"); // which shown colour takes the answer
        const TColor c = rgbColour(10, 20, 30);
        QTest::newRow("1: live preview board") << 1 << std::optional<TColor>(c) << "live.board";
        QTest::newRow("2: live preview unlit dots") << 2 << std::optional<TColor>(c) << "live.cellOff";
        QTest::newRow("3: live preview lit dots") << 3 << std::optional<TColor>(c) << "live.cellOn";
        QTest::newRow("4: held preview board") << 4 << std::optional<TColor>(c) << "held.board";
        QTest::newRow("5: held preview unlit dots") << 5 << std::optional<TColor>(c) << "held.cellOff";
        QTest::newRow("6: held preview lit dots") << 6 << std::optional<TColor>(c) << "held.cellOn";
        QTest::newRow("7: font preview") << 7 << std::optional<TColor>(c) << "font";
        QTest::newRow("7, its own colour confirmed: handled all the same")
            << 7 << std::optional<TColor>(clBlack) << "font";
        QTest::newRow("8: only its swatch") << 8 << std::optional<TColor>(c) << "";
        QTest::newRow("dialog cancelled: nothing") << 1 << std::optional<TColor>() << "";
    }
    // The expected Looks starts as a snapshot taken before the click, gets the one named field
    // overwritten, and is then compared whole with a snapshot taken after it.
    void colourSelectors()
    {
        QFETCH(int, selector);
        QFETCH(std::optional<TColor>, answer);
        QFETCH(QString, changes);
        QTemporaryDir dir;
        Program p(settingsFilePath(dir.path()));
        const TColor swatchBefore = p.select(selector)->colorValue();
        Looks expected(p);
        if (answer) {
            // Maps the changes name to the TColor field it names; font and the empty name give
            // nullptr, and font is handled apart because fontPreview holds plain RGB rather than a
            // TColor.
            TColor *field = changes == "live.board"     ? &expected.livePreview.board
                            : changes == "live.cellOff" ? &expected.livePreview.cellOff
                            : changes == "live.cellOn"  ? &expected.livePreview.cellOn
                            : changes == "held.board"   ? &expected.heldPreview.board
                            : changes == "held.cellOff" ? &expected.heldPreview.cellOff
                            : changes == "held.cellOn"  ? &expected.heldPreview.cellOn
                                                        : nullptr;
            if (field)
                *field = *answer;
            if (changes == "font")
                expected.fontPreview = resolveColour(*answer);
        }
        p.pickColour(selector, answer);
        QCOMPARE(Looks(p), expected); // the main window's displays never change here
        // A confirmed answer becomes the swatch; a cancel leaves the swatch it had before.
        QCOMPARE(p.select(selector)->colorValue(), answer.value_or(swatchBefore));
        // Picking colours writes nothing: the settings file is still absent from the folder.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // A full session: every colour, the font, the skin and the mode are chosen, Save is pressed,
    // the file is checked byte for byte, and a second Program on the same path must start with
    // what was saved.
    void saveThenRestart()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        const LcdColours live{rgbColour(1, 1, 1), rgbColour(2, 2, 2), rgbColour(3, 3, 3)};
        const LcdColours held{rgbColour(4, 4, 4), rgbColour(5, 5, 5), rgbColour(6, 6, 6)};
        const TColor fontColour = rgbColour(7, 7, 7);
        QFont chosen("DejaVu Sans", 30);
        chosen.setBold(true);
        {
            Program p(path);
            p.main.window.show(); // polished under the skin, as the real one is
            p.pickColour(1, live.board);
            p.pickColour(2, live.cellOff);
            p.pickColour(3, live.cellOn);
            p.pickColour(4, held.board);
            p.pickColour(5, held.cellOff);
            p.pickColour(6, held.cellOn);
            p.pickColour(7, fontColour);
            // Queued so that the font button's click, next, is answered with this font.
            p.fontAnswers << chosen;
            p.get<QPushButton>("sButton1")->click();
            // Item 13 is Desert.
            p.skinList()->item(13)->click();
            QCOMPARE(p.skins.skinName(), QString("Desert (internal)")); // a skin applies at once
            p.alternate()->setChecked(true);
            QCOMPARE(lcdColours(p.main.liveLcd), builtInLiveColours()); // not before Save

            p.settings->show();
            // Save hides the window and applies the previews to the main window's LCDs and label.
            p.saveButton()->click();
            QVERIFY(!p.settings->isVisible());
            QVERIFY(p.boxes.isEmpty());
            QCOMPARE(lcdColours(p.main.liveLcd), live);
            QCOMPARE(lcdColours(p.main.heldLcd), held);
            QCOMPARE(p.main.liveLabel->font(), p.fontPreview()->font()); // face, size and style
            QCOMPARE(p.main.liveLabel->font().family(), QString("DejaVu Sans"));
            // The label gets the font in pixels: 30 points at 96 dpi is 30 × 96 / 72 = 40 pixels.
            QCOMPARE(p.main.liveLabel->font().pixelSize(), 40);
            QCOMPARE(textColour(p.main.liveLabel), resolveColour(fontColour));
            // A later skin change leaves the colours alone.
            p.skinList()->item(2)->click();
            QCOMPARE(textColour(p.main.liveLabel), resolveColour(fontColour));
            QCOMPARE(textColour(p.fontPreview()), resolveColour(fontColour));
            QCOMPARE(p.main.liveLabel->font().family(), QString("DejaVu Sans"));
            // Back to Desert; no Save follows, so the file holds what the earlier Save wrote.
            p.skinList()->item(13)->click();
        }
        // Sections come in the order Skin, LCD_Active, LCD_Hold, Alternate, each but the last
        // followed by a blank line. Colours are written in decimal, rgbColour(1, 1, 1) as 65793,
        // and Font Size keeps the 30 points chosen rather than the label's 40 pixels.
        QCOMPARE(readAll(path), QByteArray("[Skin]\r\nSkinName=Desert (internal)\r\nSkinNum=13\r\n\r\n"
                                           "[LCD_Active]\r\nBoardColor=65793\r\nCellColorOff=131586\r\n"
                                           "CellColorOn=197379\r\n\r\n"
                                           "[LCD_Hold]\r\nBoardColor=263172\r\nCellColorOff=328965\r\n"
                                           "CellColorOn=394758\r\n\r\n"
                                           "[Alternate]\r\nStatus=1\r\nFont Name=DejaVu Sans\r\n"
                                           "Font Size=30\r\nFont Color=460551\r\n"));

        // A new run on the same path: the stored colours return, and the label keeps its built
        // face and size because the start-up read applies only the font colour.
        Program restarted(path);
        QCOMPARE(restarted.skins.skinName(), QString("Desert (internal)"));
        QCOMPARE(lcdColours(restarted.main.liveLcd), live);
        QCOMPARE(lcdColours(restarted.main.heldLcd), held);
        QCOMPARE(textColour(restarted.main.liveLabel), resolveColour(fontColour));
        QCOMPARE(restarted.main.liveLabel->font(), builtLabelFont()); // its built face and size
        QCOMPARE(restarted.skinList()->itemIndex(), 13);
        QCOMPARE(lcdColours(restarted.livePreview()), live);
        QCOMPARE(lcdColours(restarted.heldPreview()), held);
        QVERIFY(restarted.settings->alternateMode());
    }

    // Setting swatches from code leaves the previews as they were, and Save writes what the
    // previews show rather than the swatches: the built boards, aqua and silver, go to the file,
    // and the main LCD keeps its built colours.
    void saveTakesThePreviewsColours()
    {
        QTemporaryDir dir;
        Program p(settingsFilePath(dir.path()));
        p.select(1)->setColorValue(clRed); // from code: the swatch alone
        p.select(4)->setColorValue(clRed);
        QCOMPARE(lcdColours(p.livePreview()), builtInLiveColours());
        p.saveButton()->click();
        QCOMPARE(IniFile(p.path).readInteger("LCD_Active", "BoardColor", 0).value(), clAqua);
        QCOMPARE(IniFile(p.path).readInteger("LCD_Hold", "BoardColor", 0).value(), clSilver);
        QCOMPARE(lcdColours(p.main.liveLcd), builtInLiveColours());
    }

    // The file holds only Font Color=255, which the start-up read applies as red.
    void firstSaveWithoutTouchingTheFont()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        writeBytes(path, "[Alternate]\r\nFont Color=255\r\n");
        Program p(path);
        QCOMPARE(textColour(p.main.liveLabel), qRgb(255, 0, 0));
        p.saveButton()->click();
        // The preview's built face, size and gray replace the stored colour and the bold face.
        const QByteArray written = readAll(path);
        // The existing section stays first with its key in place, the section's other keys follow
        // that key, and the new sections come after. The size written is 45 because the preview's
        // 60 pixels at 96 dpi are 60 × 72 / 96 = 45 points.
        QVERIFY2(written.startsWith("[Alternate]\r\nFont Color=8421504\r\nStatus=0\r\n"
                                    "Font Name=Trebuchet MS\r\nFont Size=45\r\n\r\n[Skin]\r\n"),
                 written);
        QCOMPARE(textColour(p.main.liveLabel), qRgb(128, 128, 128));
        QCOMPARE(p.main.liveLabel->font().family(), QString("Trebuchet MS"));
        QCOMPARE(p.main.liveLabel->font().pixelSize(), 60);
        // The label takes the preview's font, 60 pixels and not bold, in place of the built bold
        // one.
        QVERIFY(!p.main.liveLabel->font().bold());
    }

    // Save writes all of its keys or none: whatever fails, the file is as it was and the main
    // window keeps its look.
    void saveFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder cannot hold the file") << "folderIsFile";
        QTest::newRow("disk full once the file outgrows its page") << "diskFull";
    }
    // Two ways for Save to fail: the file's folder is a plain file, or a small mounted disk fills
    // up during the write. Each must end with one error box, the window still open and the main
    // window unchanged.
    void saveFailure()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        std::optional<SmallDisk> disk;
        QString path = settingsFilePath(dir.path());
        QByteArray before;
        if (how == "folderIsFile") {
            // A plain file named program stands where the settings folder would be, so the
            // settings file cannot be created beneath it.
            writeBytes(dir.filePath("program"), "a file, not a folder");
            path = settingsFilePath(dir.filePath("program"));
        } else {
            disk.emplace();
            // Where no small disk can be mounted, the case is skipped with the reason given.
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
            // One 4 KiB page of file, padded by a comment, and one page free: the first keys of
            // the new sections still fit a page, the rest do not.
            path = settingsFilePath(disk->path());
            const QByteArray skin = "[Skin]\r\nSkinName=Desert (internal)\r\nSkinNum=13\r\n";
            // The padding makes the file 3996 bytes: the skin section, a semicolon opening a
            // comment line, 4096 - 100 - skin.size() - 3 dashes and CRLF, which leaves 100 bytes
            // of the page for new keys.
            before = skin + ';' + QByteArray(4096 - 100 - skin.size() - 3, '-') + "\r\n";
            writeBytes(path, before);
            QVERIFY(disk->fill(4096));
        }
        Program p(path);
        // Two preview colours change before saving; the main LCDs must still show their built
        // colours after the failure.
        p.pickColour(1, clRed);
        p.pickColour(4, clRed);

        p.settings->show();
        p.saveButton()->click();
        // Exactly one box, naming the path with the platform's separators.
        QCOMPARE(p.boxes, QStringList{"Unable to write to " + QDir::toNativeSeparators(path) + "."});
        QVERIFY(p.settings->isVisible());
        QCOMPARE(lcdColours(p.main.liveLcd), builtInLiveColours());
        QCOMPARE(lcdColours(p.main.heldLcd), builtInHeldColours());
        QCOMPARE(p.main.liveLabel->font(), builtLabelFont());
        if (how == "diskFull") {
            // The file keeps its old bytes, so no part of the new content reached it.
            QCOMPARE(readAll(path), before);
            QCOMPARE(QDir(disk->path()).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{"filler", "settings qv-274cp.ini"})); // no temporary file left
        }
    }

    // Whatever else stands under the file's name is never waited on, read without end or
    // replaced: start-up goes on silently with the built look, the window says it cannot read
    // or write the file.
    void hostileThingUnderTheName_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "devZero";
        QTest::newRow("file over 1 MiB") << "oversize";
    }
    // Three things stand under the file's name: a FIFO holding the stored settings, a link to
    // /dev/zero, and a valid file padded past IniFile::kMaxSize. Each is read at start-up, read
    // again by the window, written by Save and read by Cancel, and each must be left in place
    // afterwards.
    void hostileThingUnderTheName()
    {
        QFETCH(QString, thing);
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        std::unique_ptr<Fifo> fifo;
        // The stored settings followed by one comment line of kMaxSize dashes, so the file begins
        // with valid content yet exceeds the size limit.
        const QByteArray oversize = kStoredFile + ';' + QByteArray(IniFile::kMaxSize, '-') + "\r\n";
        if (thing == "fifo") {
            fifo = std::make_unique<Fifo>(path, kStoredFile);
            QVERIFY(fifo->made());
        } else if (thing == "devZero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            writeBytes(path, oversize);
        }

        Program p(path);
        // The start-up read applies nothing: the built skin and colours stay.
        QCOMPARE(p.skins.skinName(), QString("Aluminium (internal)"));
        QCOMPARE(lcdColours(p.main.liveLcd), builtInLiveColours());
        QCOMPARE(lcdColours(p.main.heldLcd), builtInHeldColours());
        const QString native = QDir::toNativeSeparators(path);
        QCOMPARE(p.boxes, QStringList{"Unable to read " + native + "."}); // the window's own read

        p.settings->show();
        p.pickColour(1, clRed);
        p.saveButton()->click();
        // boxes grows by one per failure, so mid skips the boxes already checked and tests only
        // the one just added.
        QCOMPARE(p.boxes.mid(1), QStringList{"Unable to write to " + native + "."});
        QVERIFY(p.settings->isVisible());
        QCOMPARE(lcdColours(p.main.liveLcd), builtInLiveColours());
        // Cancel reads the file again and fails again, adding a third box.
        p.cancelButton()->click();
        QCOMPARE(p.boxes.mid(2), QStringList{"Unable to read " + native + "."});
        // Afterwards the thing under the name is as it was: the FIFO is still a FIFO with no
        // rescues counted, the link still points at /dev/zero, and the oversized file keeps its
        // bytes.
        if (fifo) {
            QVERIFY(fifo->stillAFifo());
            QCOMPARE(fifo->rescues(), 0);
        } else if (thing == "devZero") {
            QCOMPARE(QFileInfo(path).symLinkTarget(), QString("/dev/zero"));
        } else {
            QCOMPARE(readAll(path), oversize);
        }
    }

    // Cancel reads the stored file again, restores the skin list and the skin, the previews and
    // selectors 1 to 6, and hides the window.
    void cancelRestoresWhatWasSaved()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        writeBytes(path, kStoredFile);
        Program p(path);
        p.settings->show();
        p.skinList()->item(20)->click();
        QCOMPARE(p.skins.skinName(), QString("Nautilus (internal)"));
        p.pickColour(1, clBlack);
        p.pickColour(6, clWhite);
        p.pickColour(7, clWhite);
        p.alternate()->setChecked(false);
        // The font preview's colour after white was picked for selector 7, to show that Cancel
        // leaves it.
        const QRgb fontPreview = textColour(p.fontPreview());

        p.cancelButton()->click();
        QVERIFY(!p.settings->isVisible());
        QCOMPARE(p.skinList()->itemIndex(), 13);
        QCOMPARE(p.skins.skinName(), QString("Desert (internal)"));
        QCOMPARE(lcdColours(p.livePreview()), kStoredLive);
        QCOMPARE(lcdColours(p.heldPreview()), kStoredHeld);
        QCOMPARE(p.select(1)->colorValue(), kStoredLive.board);
        QCOMPARE(p.select(6)->colorValue(), kStoredHeld.cellOn);
        // Not Cancel's business: the mode, the font colour selector and the font preview.
        QVERIFY(!p.alternate()->isChecked());
        QCOMPARE(p.select(7)->colorValue(), clWhite);
        QCOMPARE(textColour(p.fontPreview()), fontPreview);
        // Cancel writes nothing: the file keeps its bytes.
        QCOMPARE(readAll(path), kStoredFile);
        QVERIFY(p.boxes.isEmpty());
    }

    // Closing from the title bar hides the window and neither restores nor saves anything; the
    // skin chosen stays applied.
    void closeIconOnlyHides()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        writeBytes(path, kStoredFile);
        Program p(path);
        p.settings->show();
        p.skinList()->item(20)->click();
        p.pickColour(1, clBlack);
        const Looks before(p);
        // close() returns true, so the close is accepted, not ignored.
        QVERIFY(p.settings->close());
        QVERIFY(!p.settings->isVisible());
        QCOMPARE(Looks(p), before);
        QCOMPARE(p.skins.skinName(), QString("Nautilus (internal)")); // kept for the rest of the run
        QCOMPARE(readAll(path), kStoredFile);
        // Shown again, it has kept its state.
        p.settings->show();
        QCOMPARE(p.skinList()->itemIndex(), 20);
        QCOMPARE(p.livePreview()->boardColor(), clBlack);
    }

    // Clicking the item already checked changes nothing: item 0 is checked at start-up while
    // Aluminium is applied, and only after a move to item 1 does item 0 apply its own skin, Acryl.
    void choosingTheSelectedItemChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        writeBytes(path, "[Skin]\r\nSkinName=Aluminium (internal)\r\nSkinNum=0\r\n");
        Program p(path);
        QCOMPARE(p.skinList()->itemIndex(), 0);
        p.skinList()->item(0)->click();
        QCOMPARE(p.skins.skinName(), QString("Aluminium (internal)"));
        p.skinList()->item(1)->click();
        p.skinList()->item(0)->click();
        QCOMPARE(p.skins.skinName(), QString("Acryl (internal)"));
    }

    // Return and keypad Enter both trigger Save, the default button; Escape triggers Cancel.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Enter presses Save") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter presses Save") << int(Qt::Key_Enter) << true;
        QTest::newRow("Esc presses Cancel") << int(Qt::Key_Escape) << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString path = settingsFilePath(dir.path());
        // Only SkinNum=13 is stored, so Cancel's read brings the list back to 13 and the live
        // board back to aqua, the built one.
        writeBytes(path, "[Skin]\r\nSkinNum=13\r\n");
        Program p(path);
        p.pickColour(1, clRed);
        p.skinList()->item(20)->click();
        p.settings->show();
        // Waiting for activation makes sure the key reaches a control inside the settings window,
        // where the default button and Escape act.
        QVERIFY(QTest::qWaitForWindowActive(p.settings));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == p.settings);
        QTest::keyClick(focus, Qt::Key(key));
        QVERIFY(!p.settings->isVisible());
        QCOMPARE(p.main.liveLcd->boardColor(), saved ? clRed : clAqua);
        QCOMPARE(p.skinList()->itemIndex(), saved ? 20 : 13);
        // Only Save writes the file, so SkinNum=20 is in it after Enter, and after Escape the file
        // still has 13.
        QCOMPARE(readAll(path).contains("SkinNum=20"), saved);
    }

    // The font button opens the font dialog; a confirmed font goes to the preview in selector 7's
    // colour at that moment, and the next dialog starts from that font.
    void fontChoice()
    {
        QTemporaryDir dir;
        Program p(settingsFilePath(dir.path()));
        const QFont built = p.fontPreview()->font();
        const QRgb builtColour = textColour(p.fontPreview());

        // Cancelled: the preview stays as it was.
        p.get<QPushButton>("sButton1")->click();
        QCOMPARE(p.fontPreview()->font(), built);
        QCOMPARE(textColour(p.fontPreview()), builtColour);

        // Confirmed: the whole font, in the main-mode font colour at the moment of choosing.
        p.select(7)->setColorValue(clGreen);
        QFont italic("DejaVu Serif", 25);
        italic.setItalic(true);
        p.fontAnswers << italic;
        p.get<QPushButton>("sButton1")->click();
        QCOMPARE(p.fontPreview()->font().family(), QString("DejaVu Serif"));
        QVERIFY(p.fontPreview()->font().italic());
        QCOMPARE(p.fontPreview()->font().pixelSize(), 33); // 25 points on a 96-dpi screen
        QCOMPARE(textColour(p.fontPreview()), resolveColour(clGreen));

        // The dialog starts from its own font, later from the one last confirmed in it.
        p.get<QPushButton>("sButton1")->click();
        // One start per click: the first two start from the dialog's own font, MS Sans Serif at 8
        // points, since the first call was cancelled; the third starts from the italic font
        // confirmed in the second.
        QCOMPARE(p.fontDialogStarts.size(), 3);
        QCOMPARE(p.fontDialogStarts[0].family(), QString("MS Sans Serif"));
        QCOMPARE(p.fontDialogStarts[0].pointSize(), 8);
        QCOMPARE(p.fontDialogStarts[1], p.fontDialogStarts[0]);
        QCOMPARE(p.fontDialogStarts[2], italic);

        p.saveButton()->click();
        // Font Size keeps the 25 points chosen, and Font Color is that of selector 7, set to
        // clGreen, which the preview took.
        QVERIFY(readAll(p.path).endsWith("Font Name=DejaVu Serif\r\nFont Size=25\r\nFont Color=32768\r\n"));
    }

    void fontDialogLimitsSizesAndHasNoEffects()
    {
        // Builds the font dialog directly, with the window's point range of 25 to 45.
        TFontDialog dialog(QFont("MS Sans Serif", 8), TForm2::kMinFontPoints, TForm2::kMaxFontPoints);
        auto *size = dialog.findChild<QSpinBox *>("Size");
        QVERIFY(size);
        QCOMPARE(size->minimum(), 25);
        QCOMPARE(size->maximum(), 45);
        // A starting size out of range is pulled to the nearest limit: 8 points opens as 25.
        QCOMPARE(dialog.selectedFont().pointSize(), 25); // 8 points is out of reach
        size->setValue(60);
        // The spin box clamps the entered 60 to its maximum, 45.
        QCOMPARE(dialog.selectedFont().pointSize(), 45);
        QVERIFY(dialog.findChildren<QCheckBox *>().isEmpty()); // no underline, no strikeout
        QVERIFY(dialog.findChildren<QComboBox *>().isEmpty());  // no colour
    }

    // Each row gives an object name, its parent's object name, the caption and the geometry in the
    // parent's coordinates; captions must match character for character, trailing space included.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::newRow("sGroupBox1") << "sGroupBox1" << "TForm2" << "Настройки цветов индикатора - активный режим"
                                    << QRect(8, 0, 625, 129);
        QTest::newRow("sColorSelect1") << "sColorSelect1" << "sGroupBox1" << "Цвет фона индикатора"
                                       << QRect(16, 16, 177, 22);
        QTest::newRow("sColorSelect2") << "sColorSelect2" << "sGroupBox1" << "Цвет погашеного сегмента"
                                       << QRect(216, 16, 177, 22);
        QTest::newRow("sColorSelect3") << "sColorSelect3" << "sGroupBox1" << "Цвет активного сегмента"
                                       << QRect(416, 16, 177, 22);
        QTest::newRow("LCDLine1") << "LCDLine1" << "sGroupBox1" << "" << QRect(8, 48, 601, 65);
        QTest::newRow("sGroupBox2") << "sGroupBox2" << "TForm2"
                                    << "Настройки цветов индикатора - режим удержания показаний"
                                    << QRect(8, 136, 625, 129);
        QTest::newRow("sColorSelect4") << "sColorSelect4" << "sGroupBox2" << "Цвет фона индикатора"
                                       << QRect(8, 16, 177, 22);
        QTest::newRow("sColorSelect5") << "sColorSelect5" << "sGroupBox2" << "Цвет погашеного сегмента"
                                       << QRect(208, 16, 177, 22);
        QTest::newRow("sColorSelect6") << "sColorSelect6" << "sGroupBox2" << "Цвет активного сегмента"
                                       << QRect(408, 16, 177, 22);
        QTest::newRow("LCDLine2") << "LCDLine2" << "sGroupBox2" << "" << QRect(8, 45, 601, 68);
        QTest::newRow("sRadioGroup1") << "sRadioGroup1" << "TForm2" << "Выбор скина" << QRect(8, 272, 625, 129);
        QTest::newRow("sGroupBox3") << "sGroupBox3" << "TForm2" << "Настройка - альтернативынй режим"
                                    << QRect(8, 408, 625, 145);
        QTest::newRow("sCheckBox1") << "sCheckBox1" << "sGroupBox3" << "Альтернативный режим "
                                    << QRect(8, 14, 152, 19);
        QTest::newRow("sColorSelect7") << "sColorSelect7" << "sGroupBox3" << "Цвет шрифта основной режим"
                                       << QRect(8, 40, 201, 22);
        QTest::newRow("sColorSelect8") << "sColorSelect8" << "sGroupBox3" << "Цвет шрифта режим удержания"
                                       << QRect(216, 40, 209, 22);
        QTest::newRow("sButton1") << "sButton1" << "sGroupBox3" << "Выбор шрифта" << QRect(432, 40, 177, 23);
        QTest::newRow("sLabel2") << "sLabel2" << "sGroupBox3" << "0123456789 ABCDE" << QRect(16, 64, 601, 65);
        QTest::newRow("sBitBtn1") << "sBitBtn1" << "TForm2" << "Сохранить" << QRect(200, 560, 105, 25);
        QTest::newRow("sBitBtn2") << "sBitBtn2" << "TForm2" << "Отмена" << QRect(320, 560, 105, 25);
    }
    // The caption is read by kind of widget: a button's text, a group box's title, a label's text.
    // The LCD lines show a fixed text instead and have no caption, so text stays empty and matches
    // their rows' empty caption.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QTemporaryDir dir;
        Program p(settingsFilePath(dir.path()));
        QWidget *w = p.get(name);
        QVERIFY(w);
        // parentWidget is followed directly, so every control checked must have a parent.
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->geometry(), place);
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *lcd = qobject_cast<TLCDLine *>(w))
            QCOMPARE(lcd->text(), QByteArray("0123456789 ABCDE"));
        QCOMPARE(text, caption);
    }

    // The window is created hidden, at a fixed 640 × 670 since its minimum and maximum sizes are
    // equal, with Save as its default button.
    void window()
    {
        QTemporaryDir dir;
        Program p(settingsFilePath(dir.path()));
        TForm2 *w = p.settings;
        QCOMPARE(w->objectName(), QString("TForm2"));
        QCOMPARE(w->windowTitle(), QString("Настройки внешнего вида"));
        QCOMPARE(w->size(), QSize(640, 670));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!w->isVisible());
        QVERIFY(p.saveButton()->isDefault());
        // Kept on the desktop (the offscreen one is 800 x 600: too low for the whole window).
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        // The 670-pixel window cannot fit the offscreen desktop's 600-pixel height, so it is moved
        // up from its designed 277, yet it stays within the desktop's width.
        QVERIFY(w->x() >= desktop.left() && w->x() + w->width() <= desktop.right() + 1);
        QVERIFY(w->y() >= desktop.top() && w->y() < 277);

        auto *preview = p.fontPreview();
        // The preview carries Skins::kExemptProperty as true; a skin change in saveThenRestart
        // leaves its text colour alone.
        QVERIFY(preview->property(Skins::kExemptProperty).toBool());
        QCOMPARE(preview->font().family(), QString("Trebuchet MS"));
        QCOMPARE(preview->font().pixelSize(), 60);
        QVERIFY(!preview->font().bold());
        QCOMPARE(preview->alignment(), Qt::AlignCenter);

        // Thirty items in six columns, filled column by column, five to a column.
        TRadioGroup *list = p.skinList();
        QCOMPARE(list->count(), 30);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(list->item(i)->text(), Skins::caption(i));
            // Item 7, for example, sits in column 7 / 5 = 1, so its x is item 5's, and in row 7 %
            // 5 = 2, so its y is item 2's.
            QCOMPARE(list->item(i)->x(), list->item(i / 5 * 5)->x());
            QCOMPARE(list->item(i)->y(), list->item(i % 5)->y());
            QVERIFY(list->item(i)->geometry().right() < list->width());
            QVERIFY(list->item(i)->geometry().bottom() < list->height());
        }
        // Columns run left to right and rows top to bottom.
        QVERIFY(list->item(5)->x() > list->item(0)->x());
        QVERIFY(list->item(1)->y() > list->item(0)->y());
        // Item 25, the first of the sixth column, is TV-b.
        QCOMPARE(list->item(25)->text(), QString("TV-b"));
    }

    // The window, 648 × 700 as placed, has its designed place at 906, 277 and is moved only as far
    // as needed. On 1366 × 768, 906 + 648 = 1554 passes the right edge, so x becomes 1366 - 648 =
    // 718, and 277 + 700 = 977 passes the bottom, so y becomes 768 - 700 = 68. A desktop smaller
    // than the window gets its top-left corner; on a screen to the left, the right edge at 0 gives
    // x = -648.
    void keptOnScreen_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("large desktop: the designed place") << QRect(0, 0, 1920, 1080) << QPoint(906, 277);
        QTest::newRow("just large enough") << QRect(0, 0, 906 + 648, 277 + 700) << QPoint(906, 277);
        QTest::newRow("1366 x 768: moved in") << QRect(0, 0, 1366, 768) << QPoint(1366 - 648, 768 - 700);
        QTest::newRow("desktop below a top panel") << QRect(0, 30, 1280, 738) << QPoint(1280 - 648, 30 + 738 - 700);
        QTest::newRow("desktop smaller than the window: its top-left") << QRect(0, 0, 640, 480) << QPoint(0, 0);
        QTest::newRow("second screen to the left") << QRect(-1280, 0, 1280, 1024) << QPoint(-648, 277);
    }
    void keptOnScreen()
    {
        QFETCH(QRect, desktop);
        QFETCH(QPoint, place);
        // keptOnScreen is static, so it is tested on its own with any desktop rectangle and no
        // real screen.
        QCOMPARE(TForm2::keptOnScreen(QPoint(906, 277), QSize(648, 700), desktop), place);
    }
};

// QTEST_MAIN builds the application object the widgets need and runs each private slot, with each
// of its data rows, in turn.
QTEST_MAIN(TstSettingsWindow)
#include "tst_settingswindow.moc"

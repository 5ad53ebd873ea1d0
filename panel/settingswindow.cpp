// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingswindow.h"

#include "errorbox.h"
#include "fontdialog.h"
#include "fonts.h"
#include "inifile.h"
#include "lcdlook.h"
#include "radiogroup.h"
#include "skins.h"
#include "tlcdline.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

using namespace Appearance;

const QByteArray TForm2::kPreviewText = "0123456789 ABCDE";

namespace {

constexpr TColor kPreviewGray = rgbColour(128, 128, 128);

// Font sizes are points on a 96-dpi screen, as the program was laid out for, so a size looks
// the same on every machine: 45 points are 60 pixels.
QFont inScreenPixels(QFont f)
{
    if (f.pointSize() > 0)
        f.setPixelSize(qRound(f.pointSize() * 96.0 / 72.0));
    return f;
}

int pointsOf(const QFont &f) { return f.pixelSize() > 0 ? qRound(f.pixelSize() * 72.0 / 96.0) : f.pointSize(); }

QFont builtPreviewFont()
{
    QFont f("Trebuchet MS");
    f.setPixelSize(60);
    return f;
}

} // namespace

TForm2::TForm2(const AppearanceTargets &targets, TSkinManager &skins, const QString &settingsPath, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      targets_(targets), skins_(skins), settingsPath_(settingsPath), fontColour_(kPreviewGray),
      dialogFont_("MS Sans Serif", 8)
{
    fontDialog_ = [](QWidget *parent, const QFont &initial) {
        return TFontDialog::getFont(parent, initial, kMinFontPoints, kMaxFontPoints);
    };
    setObjectName("TForm2");
    setWindowTitle("Настройки внешнего вида");
    setModal(true);
    setFont(Fonts::interfaceFont());
    setFixedSize(kClientWidth, kClientHeight);
    build();

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        move(keptOnScreen(kDesignedPlace, QSize(kClientWidth + border, kClientHeight + title + border),
                          screen->availableGeometry()));
    }

    // The creation read. Like any failure while a window is built, an unreadable file is
    // reported and the window is built all the same.
    const IniFile ini(settingsPath_);
    Result<void, IniError> read = readSkinIndex(ini);
    if (read.ok())
        read = readColours(ini);
    if (read.ok()) {
        if (const auto status = ini.readBool(kAlternateSection, kStatus, false); status.ok())
            alternate_->setChecked(*status);
        else
            read = fail(status.error());
    }
    if (!read.ok())
        ErrorBox::show(read.error().message(), parent);
}

void TForm2::build()
{
    auto groupBox = [this](const char *name, const QString &title, QRect place) {
        auto *g = new QGroupBox(title, this);
        g->setObjectName(name);
        g->setGeometry(place);
        return g;
    };
    auto colourSelect = [this](int number, const QString &caption, QWidget *parent, QRect place) {
        auto *s = new TColorSelect(caption, parent);
        s->setObjectName(QStringLiteral("sColorSelect%1").arg(number));
        s->setGeometry(place);
        colourSelects_[number - 1] = s;
        return s;
    };
    auto preview = [](const char *name, const Lcd::Props &look, QWidget *parent, QRect place) {
        auto *l = new TLCDLine(parent);
        l->setObjectName(name);
        LcdLook::apply(l, look);
        l->setText(kPreviewText);
        l->setGeometry(place);
        return l;
    };

    QGroupBox *live = groupBox("sGroupBox1", "Настройки цветов индикатора - активный режим", {8, 0, 625, 129});
    colourSelect(1, "Цвет фона индикатора", live, {16, 16, 177, 22});
    colourSelect(2, "Цвет погашеного сегмента", live, {216, 16, 177, 22});
    colourSelect(3, "Цвет активного сегмента", live, {416, 16, 177, 22});
    livePreview_ = preview("LCDLine1", LcdLook::live(), live, {8, 48, 601, 65});

    QGroupBox *held =
        groupBox("sGroupBox2", "Настройки цветов индикатора - режим удержания показаний", {8, 136, 625, 129});
    colourSelect(4, "Цвет фона индикатора", held, {8, 16, 177, 22});
    colourSelect(5, "Цвет погашеного сегмента", held, {208, 16, 177, 22});
    colourSelect(6, "Цвет активного сегмента", held, {408, 16, 177, 22});
    heldPreview_ = preview("LCDLine2", LcdLook::held(LcdLook::Held::Plain), held, {8, 45, 601, 68});

    // Each of the first six selectors tries one colour on one preview, nothing more.
    const std::array<std::pair<TLCDLine *, void (TLCDLine::*)(TColor)>, 6> targets{{
        {livePreview_, &TLCDLine::setBoardColor},
        {livePreview_, &TLCDLine::setCellColorOff},
        {livePreview_, &TLCDLine::setCellColorOn},
        {heldPreview_, &TLCDLine::setBoardColor},
        {heldPreview_, &TLCDLine::setCellColorOff},
        {heldPreview_, &TLCDLine::setCellColorOn},
    }};
    for (int i = 0; i < 6; ++i) {
        const auto [lcd, setter] = targets[i];
        // Captured by name: clang 14 cannot capture structured bindings.
        connect(colourSelects_[i], &TColorSelect::colorChanged, lcd,
                [lcd = lcd, setter = setter](TColor c) { (lcd->*setter)(c); });
    }

    QStringList captions;
    for (int i = 0; i < int(Skins::names().size()); ++i)
        captions << Skins::caption(i);
    skinList_ = new TRadioGroup("Выбор скина", captions, 6, this);
    skinList_->setObjectName("sRadioGroup1");
    skinList_->setGeometry(8, 272, 625, 129);
    skinList_->setItemIndex(0);
    connect(skinList_, &TRadioGroup::itemIndexChanged, this, &TForm2::skinChosen);

    QGroupBox *alternate = groupBox("sGroupBox3", "Настройка - альтернативынй режим", {8, 408, 625, 145});
    alternate_ = new QCheckBox("Альтернативный режим ", alternate);
    alternate_->setObjectName("sCheckBox1");
    alternate_->setGeometry(8, 14, 152, 19);
    TColorSelect *mainFontColour = colourSelect(7, "Цвет шрифта основной режим", alternate, {8, 40, 201, 22});
    // The hold-mode font colour is offered but governs nothing yet: it keeps only its swatch.
    colourSelect(8, "Цвет шрифта режим удержания", alternate, {216, 40, 209, 22});
    fontButton_ = new QPushButton("Выбор шрифта", alternate);
    fontButton_->setObjectName("sButton1");
    fontButton_->setGeometry(432, 40, 177, 23);
    connect(fontButton_, &QPushButton::clicked, this, &TForm2::chooseFont);

    fontPreview_ = new QLabel(QString::fromLatin1(kPreviewText), alternate);
    fontPreview_->setObjectName("sLabel2");
    fontPreview_->setProperty(Skins::kExemptProperty, true);
    fontPreview_->setGeometry(16, 64, 601, 65);
    fontPreview_->setAlignment(Qt::AlignCenter);
    fontPreview_->setFont(builtPreviewFont());
    setFontColour(fontColour_);
    connect(mainFontColour, &TColorSelect::colorChanged, this, &TForm2::setFontColour);

    saveButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Сохранить", this);
    saveButton_->setObjectName("sBitBtn1");
    saveButton_->setGeometry(200, 560, 105, 25);
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &TForm2::save);
    cancelButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Отмена", this);
    cancelButton_->setObjectName("sBitBtn2");
    cancelButton_->setGeometry(320, 560, 105, 25);
    connect(cancelButton_, &QPushButton::clicked, this, &TForm2::cancel);
}

bool TForm2::alternateMode() const { return alternate_->isChecked(); }

void TForm2::setColourDialog(const TColorSelect::ColourDialog &dialog)
{
    for (TColorSelect *s : colourSelects_)
        s->setColourDialog(dialog);
}

void TForm2::setFontDialog(FontDialog dialog)
{
    if (dialog)
        fontDialog_ = std::move(dialog);
}

QPoint TForm2::keptOnScreen(QPoint wanted, QSize outerSize, const QRect &available)
{
    const int x = std::max(available.left(), std::min(wanted.x(), available.right() + 1 - outerSize.width()));
    const int y = std::max(available.top(), std::min(wanted.y(), available.bottom() + 1 - outerSize.height()));
    return {x, y};
}

void TForm2::keyPressEvent(QKeyEvent *e)
{
    // Esc is the Cancel button, not a bare close: it restores what was last saved.
    if (e->matches(QKeySequence::Cancel)) {
        cancelButton_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

Result<void, IniError> TForm2::readSkinIndex(const IniFile &ini)
{
    // With no index stored the list follows the stored skin name, as the start-up read does,
    // so it shows the skin in effect and Cancel goes back to it.
    const auto name = ini.readString(kSkinSection, kSkinName, QString());
    if (!name.ok())
        return fail(name.error());
    int stored = Skins::indexOf(*name);
    if (stored < 0)
        stored = Skins::indexOf(Skins::kDefaultSkin);
    const auto index = ini.readInteger(kSkinSection, kSkinNum, stored);
    if (!index.ok())
        return fail(index.error());
    skinList_->setItemIndex(*index);
    return {};
}

Result<void, IniError> TForm2::readColours(const IniFile &ini)
{
    // The selectors take the stored colours one by one, then the previews take the same;
    // setting a selector from here runs none of its change handling. A failed read keeps
    // the colours read before it.
    auto read = [&ini, this](const QString &section, int first, TLCDLine *preview,
                             const LcdColours &fallback) -> Result<void, IniError> {
        const QString keys[] = {kBoardColor, kCellColorOff, kCellColorOn};
        const int fallbacks[] = {fallback.board, fallback.cellOff, fallback.cellOn};
        for (int i = 0; i < 3; ++i) {
            const auto colour = ini.readInteger(section, keys[i], fallbacks[i]);
            if (!colour.ok())
                return fail(colour.error());
            colourSelects_[first + i]->setColorValue(*colour);
        }
        setLcdColours(preview, {colourSelects_[first]->colorValue(), colourSelects_[first + 1]->colorValue(),
                                colourSelects_[first + 2]->colorValue()});
        return {};
    };
    if (auto live = read(kLiveSection, 0, livePreview_, builtInLiveColours()); !live.ok())
        return live;
    return read(kHeldSection, 3, heldPreview_, builtInHeldColours());
}

void TForm2::skinChosen(int index)
{
    if (index < 0)
        return;
    skins_.setSkinName(Skins::names().at(index));
    skins_.reload();
}

void TForm2::chooseFont()
{
    // The dialog offers no colour: the font takes the main-mode font colour.
    const TColor colour = colourSelects_[6]->colorValue();
    const std::optional<QFont> chosen = fontDialog_(this, dialogFont_);
    if (!chosen)
        return; // a cancelled dialog leaves the preview as it was
    dialogFont_ = *chosen;
    fontPreview_->setFont(inScreenPixels(*chosen));
    setFontColour(colour);
}

void TForm2::setFontColour(TColor colour)
{
    fontColour_ = colour;
    setTextColour(fontPreview_, colour);
}

void TForm2::save()
{
    // The colours come from the previews, which show what was tried. Every key goes to the file
    // in one write, so a failure (a full disk) leaves the whole old file; the main window's
    // displays and label change only once everything is in it.
    const int skinIndex = skinList_->itemIndex();
    const LcdColours live = lcdColours(livePreview_);
    const LcdColours held = lcdColours(heldPreview_);
    const QFont font = fontPreview_->font();
    IniChanges keys;
    keys.writeString(kSkinSection, kSkinName, skins_.skinName());
    keys.writeInteger(kSkinSection, kSkinNum, skinIndex);
    writeLcdColours(keys, kLiveSection, live);
    writeLcdColours(keys, kHeldSection, held);
    keys.writeBool(kAlternateSection, kStatus, alternate_->isChecked());
    keys.writeString(kAlternateSection, kFontName, font.family());
    keys.writeInteger(kAlternateSection, kFontSize, pointsOf(font));
    keys.writeInteger(kAlternateSection, kFontColor, fontColour_);
    if (const auto written = IniFile(settingsPath_).write(keys); !written.ok()) {
        ErrorBox::show(written.error().message(), this);
        return; // the window stays open
    }
    targets_.liveLabel->setFont(font);
    setTextColour(targets_.liveLabel, fontColour_);
    setLcdColours(targets_.liveLcd, live);
    setLcdColours(targets_.heldLcd, held);
    accept();
}

void TForm2::cancel()
{
    const IniFile ini(settingsPath_);
    Result<void, IniError> read = readColours(ini);
    if (read.ok())
        read = readSkinIndex(ini);
    if (!read.ok()) {
        ErrorBox::show(read.error().message(), this);
        return;
    }
    reject();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/settingswindow.h"

#include "lcd/lcdlook.h"
#include "lcd/tlcdline.h"
#include "panel/fontdialog.h"
#include "panel/radiogroup.h"
#include "toolkit/errorbox.h"
#include "toolkit/fonts.h"
#include "toolkit/inifile.h"
#include "toolkit/skins.h"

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
      m_targets(targets), m_skins(skins), m_settingsPath(settingsPath), m_fontColour(kPreviewGray),
      m_dialogFont("MS Sans Serif", 8)
{
    m_fontDialog = [](QWidget *parent, const QFont &initial) {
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
    const IniFile ini(m_settingsPath);
    Result<void, IniError> read = readSkinIndex(ini);
    if (read.ok())
        read = readColours(ini);
    if (read.ok()) {
        if (const auto status = ini.readBool(kAlternateSection, kStatus, false); status.ok())
            m_alternate->setChecked(*status);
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
        m_colourSelects[number - 1] = s;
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
    m_livePreview = preview("LCDLine1", LcdLook::live(), live, {8, 48, 601, 65});

    QGroupBox *held =
        groupBox("sGroupBox2", "Настройки цветов индикатора - режим удержания показаний", {8, 136, 625, 129});
    colourSelect(4, "Цвет фона индикатора", held, {8, 16, 177, 22});
    colourSelect(5, "Цвет погашеного сегмента", held, {208, 16, 177, 22});
    colourSelect(6, "Цвет активного сегмента", held, {408, 16, 177, 22});
    m_heldPreview = preview("LCDLine2", LcdLook::held(LcdLook::Held::Plain), held, {8, 45, 601, 68});

    // Each of the first six selectors tries one colour on one preview, nothing more.
    const std::array<std::pair<TLCDLine *, void (TLCDLine::*)(TColor)>, 6> targets{{
        {m_livePreview, &TLCDLine::setBoardColor},
        {m_livePreview, &TLCDLine::setCellColorOff},
        {m_livePreview, &TLCDLine::setCellColorOn},
        {m_heldPreview, &TLCDLine::setBoardColor},
        {m_heldPreview, &TLCDLine::setCellColorOff},
        {m_heldPreview, &TLCDLine::setCellColorOn},
    }};
    for (int i = 0; i < 6; ++i) {
        const auto [lcd, setter] = targets[i];
        // Captured by name: clang 14 cannot capture structured bindings.
        connect(m_colourSelects[i], &TColorSelect::colorChanged, lcd,
                [lcd = lcd, setter = setter](TColor c) { (lcd->*setter)(c); });
    }

    QStringList captions;
    for (int i = 0; i < int(Skins::names().size()); ++i)
        captions << Skins::caption(i);
    m_skinList = new TRadioGroup("Выбор скина", captions, 6, this);
    m_skinList->setObjectName("sRadioGroup1");
    m_skinList->setGeometry(8, 272, 625, 129);
    m_skinList->setItemIndex(0);
    connect(m_skinList, &TRadioGroup::itemIndexChanged, this, &TForm2::skinChosen);

    QGroupBox *alternate = groupBox("sGroupBox3", "Настройка - альтернативынй режим", {8, 408, 625, 145});
    m_alternate = new QCheckBox("Альтернативный режим ", alternate);
    m_alternate->setObjectName("sCheckBox1");
    m_alternate->setGeometry(8, 14, 152, 19);
    TColorSelect *mainFontColour = colourSelect(7, "Цвет шрифта основной режим", alternate, {8, 40, 201, 22});
    // The hold-mode font colour is offered but governs nothing yet: it keeps only its swatch.
    colourSelect(8, "Цвет шрифта режим удержания", alternate, {216, 40, 209, 22});
    m_fontButton = new QPushButton("Выбор шрифта", alternate);
    m_fontButton->setObjectName("sButton1");
    m_fontButton->setGeometry(432, 40, 177, 23);
    connect(m_fontButton, &QPushButton::clicked, this, &TForm2::chooseFont);

    m_fontPreview = new QLabel(QString::fromLatin1(kPreviewText), alternate);
    m_fontPreview->setObjectName("sLabel2");
    m_fontPreview->setProperty(Skins::kExemptProperty, true);
    m_fontPreview->setGeometry(16, 64, 601, 65);
    m_fontPreview->setAlignment(Qt::AlignCenter);
    m_fontPreview->setFont(builtPreviewFont());
    setFontColour(m_fontColour);
    connect(mainFontColour, &TColorSelect::colorChanged, this, &TForm2::setFontColour);

    m_saveButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Сохранить", this);
    m_saveButton->setObjectName("sBitBtn1");
    m_saveButton->setGeometry(200, 560, 105, 25);
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &TForm2::save);
    m_cancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Отмена", this);
    m_cancelButton->setObjectName("sBitBtn2");
    m_cancelButton->setGeometry(320, 560, 105, 25);
    connect(m_cancelButton, &QPushButton::clicked, this, &TForm2::cancel);
}

bool TForm2::alternateMode() const { return m_alternate->isChecked(); }

void TForm2::setColourDialog(const TColorSelect::ColourDialog &dialog)
{
    for (TColorSelect *s : m_colourSelects)
        s->setColourDialog(dialog);
}

void TForm2::setFontDialog(FontDialog dialog)
{
    if (dialog)
        m_fontDialog = std::move(dialog);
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
        m_cancelButton->click();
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
    m_skinList->setItemIndex(*index);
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
            m_colourSelects[first + i]->setColorValue(*colour);
        }
        setLcdColours(preview, {m_colourSelects[first]->colorValue(), m_colourSelects[first + 1]->colorValue(),
                                m_colourSelects[first + 2]->colorValue()});
        return {};
    };
    if (auto live = read(kLiveSection, 0, m_livePreview, builtInLiveColours()); !live.ok())
        return live;
    return read(kHeldSection, 3, m_heldPreview, builtInHeldColours());
}

void TForm2::skinChosen(int index)
{
    if (index < 0)
        return;
    m_skins.setSkinName(Skins::names().at(index));
    m_skins.reload();
}

void TForm2::chooseFont()
{
    // The dialog offers no colour: the font takes the main-mode font colour.
    const TColor colour = m_colourSelects[6]->colorValue();
    const std::optional<QFont> chosen = m_fontDialog(this, m_dialogFont);
    if (!chosen)
        return; // a cancelled dialog leaves the preview as it was
    m_dialogFont = *chosen;
    m_fontPreview->setFont(inScreenPixels(*chosen));
    setFontColour(colour);
}

void TForm2::setFontColour(TColor colour)
{
    m_fontColour = colour;
    setTextColour(m_fontPreview, colour);
}

void TForm2::save()
{
    // The colours come from the previews, which show what was tried. Every key goes to the file
    // in one write, so a failure (a full disk) leaves the whole old file; the main window's
    // displays and label change only once everything is in it.
    const int skinIndex = m_skinList->itemIndex();
    const LcdColours live = lcdColours(m_livePreview);
    const LcdColours held = lcdColours(m_heldPreview);
    const QFont font = m_fontPreview->font();
    IniChanges keys;
    keys.writeString(kSkinSection, kSkinName, m_skins.skinName());
    keys.writeInteger(kSkinSection, kSkinNum, skinIndex);
    writeLcdColours(keys, kLiveSection, live);
    writeLcdColours(keys, kHeldSection, held);
    keys.writeBool(kAlternateSection, kStatus, m_alternate->isChecked());
    keys.writeString(kAlternateSection, kFontName, font.family());
    keys.writeInteger(kAlternateSection, kFontSize, pointsOf(font));
    keys.writeInteger(kAlternateSection, kFontColor, m_fontColour);
    if (const auto written = IniFile(m_settingsPath).write(keys); !written.ok()) {
        ErrorBox::show(written.error().message(), this);
        return; // the window stays open
    }
    m_targets.liveLabel->setFont(font);
    setTextColour(m_targets.liveLabel, m_fontColour);
    setLcdColours(m_targets.liveLcd, live);
    setLcdColours(m_targets.heldLcd, held);
    accept();
}

void TForm2::cancel()
{
    const IniFile ini(m_settingsPath);
    Result<void, IniError> read = readColours(ini);
    if (read.ok())
        read = readSkinIndex(ini);
    if (!read.ok()) {
        ErrorBox::show(read.error().message(), this);
        return;
    }
    reject();
}

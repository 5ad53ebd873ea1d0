// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panel/appearance.h"
#include "panel/colorselect.h"
#include "toolkit/inifile.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <functional>
#include <optional>

class IniFile;
class QCheckBox;
class QLabel;
class QPushButton;
class TRadioGroup;

// The appearance settings window: the colours of the main window's two LCDs (tried on two
// previews first), the skin, the alternate mode and its font. Created once, hidden; it keeps
// its controls' state between showings. Save writes the settings file and hands the colours
// and the font to the main window; Cancel reads the file again; the close icon only hides.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 640;
    static constexpr int kClientHeight = 670;
    static constexpr QPoint kDesignedPlace{906, 277};
    static constexpr int kMinFontPoints = 25;
    static constexpr int kMaxFontPoints = 45;
    static const QByteArray kPreviewText;

    // Reads the settings file once (the skin index, the colours, the alternate mode).
    TForm2(const AppearanceTargets &targets, TSkinManager &skins, const QString &settingsPath,
           QWidget *parent = nullptr);

    // The main window's alternate-mode input: the check box as it is now.
    bool alternateMode() const;

    // Test seams: the colour dialog of all eight selectors, and the font dialog, which gets
    // the dialog's own font and returns the confirmed one (sizes in points), or nothing.
    void setColourDialog(const TColorSelect::ColourDialog &dialog);
    using FontDialog = std::function<std::optional<QFont>(QWidget *parent, const QFont &initial)>;
    void setFontDialog(FontDialog dialog);

    // The window's place: the wanted one, moved just enough for a window of this outer size
    // to lie on the available desktop (its top-left corner when the desktop is smaller).
    static QPoint keptOnScreen(QPoint wanted, QSize outerSize, const QRect &available);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void build();
    Result<void, IniError> readSkinIndex(const IniFile &ini);
    Result<void, IniError> readColours(const IniFile &ini);
    void skinChosen(int index);
    void chooseFont();
    void save();
    // The font preview's colour, kept for the file.
    void setFontColour(TColor colour);
    void cancel();

    AppearanceTargets m_targets;
    TSkinManager &m_skins;
    QString m_settingsPath;
    FontDialog m_fontDialog;

    std::array<TColorSelect *, 8> m_colourSelects{}; // sColorSelect1 .. sColorSelect8
    TLCDLine *m_livePreview = nullptr;
    TLCDLine *m_heldPreview = nullptr;
    TRadioGroup *m_skinList = nullptr;
    QCheckBox *m_alternate = nullptr;
    QPushButton *m_fontButton = nullptr;
    QLabel *m_fontPreview = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    TColor m_fontColour;  // the font preview's colour, as a colour value for the file
    QFont m_dialogFont;   // where the font dialog starts: the font last confirmed in it
};

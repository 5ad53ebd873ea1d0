// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QFont>

#include <optional>

class QLabel;
class QListWidget;
class QSpinBox;

// The font dialog of the settings window: face, style and size in points, within a size range,
// with a sample. It has no effects section: colour, underline and strikeout are not offered.
class TFontDialog : public QDialog
{
    Q_OBJECT
public:
    TFontDialog(const QFont &initial, int minPoints, int maxPoints, QWidget *parent = nullptr);

    // The face, the chosen style (or the initial font's, when none was chosen) and the size.
    QFont selectedFont() const;

    // Shows the dialog modally; nothing when the user cancels.
    static std::optional<QFont> getFont(QWidget *parent, const QFont &initial, int minPoints, int maxPoints);

private:
    void familyChanged();
    void updateSample();

    QFont m_initial;
    QListWidget *m_families;
    QListWidget *m_styles;
    QSpinBox *m_size;
    QLabel *m_sample;
};

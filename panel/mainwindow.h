// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontpanel/frontpanel.h"
#include "toolkit/statefile.h"

class QToolButton;
class QWidget;

// Escape and Ctrl+W close window.
void closeOnKeys(QWidget *window);
class StatsWindow;
class StatusPanel;
class TForm2;
class TForm3;
class TSkinManager;

// The main window of the full program: the front panel with the large-font labels and the
// record button, the status bar with the clock and the record count, and the title bar.
class TForm1 : public FrontPanelWindow
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 753;
    static constexpr int kClientHeight = 148;
    static constexpr int kClockIntervalMs = PanelController::kClockIntervalMs;

    // settingsPath: the settings file; empty for the one beside the program.
    explicit TForm1(QWidget *parent = nullptr, const QString &settingsPath = {},
                    const WindowServices &services = {});
    ~TForm1() override;

    // The alternate-mode input, read at every clock tick and when hold mode starts.
    void setAlternateModeSource(std::function<bool()> source);
    bool alternateMode() const;

    // Asks for the record file's name; returns an empty text when the user cancels.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &suggestedName)>;
    void setSaveDialog(SaveDialog dialog);

    const RecordLog &records() { return controller().records(); }
    QToolButton *settingsItem() const { return m_settingsItem; }
    QToolButton *aboutItem() const { return m_aboutItem; }
    QToolButton *statsItem() const { return m_statsItem; }
    StatsWindow *statsWindow() const { return m_stats; } // none before the first click
    TForm2 *settingsWindow() const { return m_settings; }
    TSkinManager &skins() const { return *m_skins; }

private:
    void createStatusBar(QWidget *client);
    void rememberPorts();
    void showSettings();
    void showAbout();
    void showStatistics();

    StateFile m_memory; // the last port, the dialogs' last folders
    TSkinManager *m_skins;
    QToolButton *m_settingsItem = nullptr;
    QToolButton *m_aboutItem = nullptr;
    QToolButton *m_statsItem = nullptr;
    StatsWindow *m_stats = nullptr;
    StatusPanel *m_clockPanel = nullptr;
    StatusPanel *m_countPanel = nullptr;
    TForm2 *m_settings = nullptr;
    TForm3 *m_about = nullptr;
};

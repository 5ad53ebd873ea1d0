#pragma once

#include "frontpanel.h"

class QToolButton;
class StatusPanel;
class TForm3;

// The main window of the full program: the front panel with the large-font labels and the
// record button, the status bar with the clock and the record count, and the title bar.
class TForm1 : public FrontPanelWindow
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 753;
    static constexpr int kClientHeight = 148;
    static constexpr int kClockIntervalMs = PanelController::kClockIntervalMs;

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The alternate-mode input, read at every clock tick and when hold mode starts.
    void setAlternateModeSource(std::function<bool()> source);
    bool alternateMode() const;

    // Asks for the record file's name; returns an empty text when the user cancels.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &suggestedName)>;
    void setSaveDialog(SaveDialog dialog);

    const RecordLog &records() { return controller().records(); }
    QToolButton *aboutItem() const { return aboutItem_; }

private:
    void createStatusBar(QWidget *client);
    void showAbout();

    QToolButton *aboutItem_ = nullptr;
    StatusPanel *clockPanel_ = nullptr;
    StatusPanel *countPanel_ = nullptr;
    TForm3 *about_ = nullptr;
};

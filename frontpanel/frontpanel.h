// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller/panelcontroller.h"
#include "frontpanel/displaylabel.h"
#include "frontpanel/exchangeindicator.h"
#include "frontpanel/portnoticeline.h"
#include "lcd/lcdlook.h"
#include "toolkit/boxpresenter.h"

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class FramePacer;
class QAbstractButton;
class QComboBox;
class QPushButton;
class QToolButton;
class TLCDLine;

// What tells one program's front panel from the other's.
struct FrontPanelLook
{
    struct Key
    {
        const char *name;
        QString caption;
        QIcon icon;
        QString hint; // what the key's tooltip calls it, before its shortcut
    };
    QString openCaption;
    QString closeCaption;
    int chooserWidth = 113;
    int firstKeyLeft = 16;              // the six keys stand 96 pixels apart from here
    std::array<Key, 6> keys;            // MENU, UP, DOWN, OK, UP+DOWN, MENU+OK
    bool boldKeys = false;
    bool handCursor = true;             // buttons show the hand; else the default pointer
    bool labels = true;                 // the large-font labels under the LCDs
    bool recordButton = true;
    LcdLook::Held heldLcd = LcdLook::Held::LoweredLime;
    NoticeLanguage language = NoticeLanguage::Russian; // of the texts that are the program's own
};

// The letters the six keys send, in the order of FrontPanelLook::keys.
inline constexpr std::array<char, 6> kKeyLetters{'M', 'U', 'D', 'K', 'A', 'C'};

// The keyboard's way to the front panel's buttons. None is a key the port chooser takes for
// typing or editing, nor one the desktops give a meaning (F1 help, Ctrl+C copy, F4 and
// Alt+Down the chooser's list, F10 the window menu): Ctrl with a digit for the six keys, left
// to right, and Ctrl+Shift with the first letter for hold and the two copies.
namespace FrontPanelKeys {
inline const std::array<QKeySequence, 6> kKeys{QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_2),
                                              QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence(Qt::CTRL | Qt::Key_4),
                                              QKeySequence(Qt::CTRL | Qt::Key_5), QKeySequence(Qt::CTRL | Qt::Key_6)};
inline const QKeySequence kHold(Qt::CTRL | Qt::SHIFT | Qt::Key_H);
inline const QKeySequence kCopyLine(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
inline const QKeySequence kCopyNumber(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
// "hint (Ctrl+1)": a tooltip that names its key.
QString withKey(const QString &hint, const QKeySequence &key);
} // namespace FrontPanelKeys

// The controls both windows share, built at their places on a client widget and bound to the
// controller: clicks go to its commands, its signals set the controls. Nothing here decides.
class FrontPanel : public QObject
{
    Q_OBJECT
public:
    FrontPanel(PanelController &controller, QWidget *client, const FrontPanelLook &look);

    // The creation step: the port list, the baud-rate index, the first port.
    void start();

    QPushButton *openButton = nullptr;
    QPushButton *closeButton = nullptr;
    QComboBox *portChooser = nullptr;
    QComboBox *baudRate = nullptr;
    ExchangeIndicator *exchangeIndicator = nullptr;
    DisplayLabel *liveLabel = nullptr;  // none in the compact program
    DisplayLabel *heldLabel = nullptr;
    TLCDLine *liveLcd = nullptr;
    TLCDLine *heldLcd = nullptr;
    QList<QPushButton *> keyButtons;
    QToolButton *recordButton = nullptr; // none in the compact program
    QToolButton *holdButton = nullptr;
    QToolButton *copyLineButton = nullptr;
    QToolButton *copyNumberButton = nullptr;

private:
    void build(QWidget *client, const FrontPanelLook &look);
    void bind();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void guardArrowKeys();
    void moveFocusAlongButtons(QWidget *from, bool forward);
    QList<QAbstractButton *> buttons() const; // in the window's order, left to right
    void applyState();
    void showLiveText();
    void fillPorts(const QStringList &names);
    void copyLine();
    void copyNumber();

    PanelController &m_controller;
    QWidget *m_window;
};

// What a window reaches beyond itself through: the serial ports and the message boxes. The
// real ones unless whoever builds the window gives others.
struct WindowServices
{
    std::shared_ptr<SerialPorts> ports = SystemSerialPorts::instance();
    std::shared_ptr<BoxPresenter> boxes = BoxPresenter::standard();
};

// A window that stands on the front panel: it owns the controller, closes the port when it
// closes, and hands the process-control requests to overridable functions.
class FrontPanelWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FrontPanelWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {},
                              const WindowServices &services = {});

    PanelController &controller() { return *m_controller; }
    const PanelController &controller() const { return *m_controller; }
    SerialLink &link() { return m_controller->link(); }
    FrontPanel &frontPanel() { return *m_frontPanel; }
    // Paints the window at most once per display frame.
    FramePacer &framePacer() { return *m_pacer; }
    const FrontPanel &frontPanel() const { return *m_frontPanel; }

public slots:
    void openPort();
    void closePort();
    void refreshPorts();

protected:
    // Builds the front panel on the client widget and runs the creation step.
    void buildFrontPanel(QWidget *client, const FrontPanelLook &look);
    void closeEvent(QCloseEvent *e) override;
    // Process control, overridable so tests can watch instead of dying.
    // Starts a new instance and ends this one with 0; returns only when it could not start one.
    virtual Result<void, RestartError> restartProgram();
    virtual void exitNow();        // end the process at once with 0

private:
    PanelController *m_controller;
    FramePacer *m_pacer;
    FrontPanel *m_frontPanel = nullptr;
};

#pragma once

#include "displayfeed.h"
#include "recording.h"
#include "seriallink.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PortListPoller;
class QTimer;

// A failure a window must show. Link failures come as the link's codes; a record file that
// cannot be written comes with the message naming the file and the system's reason.
struct Failure
{
    enum class Kind { Link, RecordFile };
    Kind kind = Kind::Link;
    LinkFailure link = LinkFailure::None;
    QString detail;

    friend bool operator==(const Failure &, const Failure &) = default;
};
Q_DECLARE_METATYPE(Failure)

// Everything a window shows of the port, hold and recording state, beyond the live line
// and the indicator (which change with every received line and have their own signals).
struct PanelState
{
    static inline const QByteArray kOfflineText = " QV-274 OFFLINE";

    bool portOpen = false;
    bool hold = false;          // the hold button is down
    bool recording = false;     // the record button is down
    bool holdEnabled = false;
    bool recordEnabled = false;
    bool copyEnabled = false;
    bool alternateAtHold = false;  // hold mode began with alternate mode on
    // The alternate-mode value that last decided the live LCD's visibility: set by every
    // clock tick; switching hold on hides the LCD (as if on), switching it off shows it.
    bool appliedAlternate = false;
    int indicator = 0;          // the exchange indicator's position, 0..10
    QByteArray liveLcdText = kOfflineText;
    QByteArray liveLabelText = "QV-274 OFFLINE";
    QByteArray heldLine;
    QByteArray heldLcdText;
    QByteArray heldLabelText = "QV -274 OFFLINE"; // never seen: hold sets it before showing it

    bool keysEnabled() const { return portOpen; }
};

// Which of the four stacked displays are visible. Drawn in the order live label, held label,
// live LCD, held LCD, so the user sees the last visible one.
struct DisplayVisibility
{
    enum class Display { None, LiveLabel, HeldLabel, LiveLcd, HeldLcd };
    bool liveLabel = true;
    bool heldLabel = false;
    bool liveLcd = true;
    bool heldLcd = false;

    Display shown() const;
    friend bool operator==(const DisplayVisibility &, const DisplayVisibility &) = default;
};

// A pure function of the state, so no window's history decides what shows.
DisplayVisibility displayVisibility(const PanelState &s);

// The port / hold / record state machine under both programs' windows, free of widgets.
// It owns the link, the port-list poller, the display feed and the record log; windows
// forward clicks to its commands and show what its signals say.
class PanelController : public QObject
{
    Q_OBJECT
public:
    // The clock text refreshes 25 times a second: visibly running, yet idle on the CPU.
    // Records take the time afresh when they are added, to the millisecond.
    static constexpr int kClockIntervalMs = 40;
    static inline const QString kDefaultRecordName = QStringLiteral("QV_274 LogFile");

    explicit PanelController(QObject *parent = nullptr);
    ~PanelController() override;

    // Asks for the record file's name, offering the last one; empty when the user cancels.
    using SaveDialog = std::function<QString(const QString &suggestedName)>;
    void setSaveDialog(SaveDialog dialog);
    // The alternate-mode input, read at every clock tick and when hold mode starts.
    void setAlternateModeSource(std::function<bool()> source);
    bool alternateMode() const;
    // Process control: start a new instance and end this one; end this one at once. Both
    // with exit code 0. Replaceable so that tests can watch instead of dying.
    void setProcessControl(std::function<void()> restart, std::function<void()> exitNow);
    [[noreturn]] static void restartProcess();
    [[noreturn]] static void exitProcess();

    // The creation step: the first port list, the baud-rate index; then the refresh timer.
    void start();
    // The status-bar clock and the alternate-mode tick (the full program only).
    void startClock();

    const PanelState &state() const { return m_state; }
    DisplayVisibility visibility() const { return displayVisibility(m_state); }
    int baudRateIndex() const { return m_baudRateIndex; }
    const QStringList &ports() const { return m_ports; }
    QString clockText() const { return m_clockText; }
    SerialLink &link() { return *m_link; }
    PortListPoller &portPoller() { return *m_poller; }
    const RecordLog &records() const { return m_records; }
    QString lastFileName() const { return m_lastFileName; }
    QString recordCountText() const { return m_recordCount; }
    // Every byte the receive handling has taken in since start-up.
    qint64 bytesReceived() const { return m_bytesReceived; }

    // The clipboard texts while hold mode is on: the held LCD's text, and its numeric part
    // (nothing when it has no digits, so the user's clipboard is not wiped).
    QByteArray copyLineText() const;
    std::optional<QByteArray> copyNumberText() const;

public slots:
    void openPort(const QString &portName);
    void closePort();
    // The window is closing: close the port; if that fails, end the process at once (and
    // return false, for a process control that does not end it).
    bool closeForExit();
    void sendKey(char letter);
    // The new state of the hold or record button after a user's click. The two form one
    // group: pressing one down releases the other without running its action.
    void setHold(bool down);
    void setRecording(bool down);
    void refreshPorts();
    void clockTick();

signals:
    void stateChanged();
    void liveTextChanged(const QByteArray &line); // the live LCD's and label's new text
    void indicatorChanged(int position);
    void recordCountChanged(const QString &text); // the status bar's record count
    void clockTextChanged(const QString &text);
    void portsChanged(const QStringList &sorted);
    void failed(const Failure &failure);

private:
    void receive(qint64 count);
    void setLiveText(const QByteArray &text, const QByteArray &labelText);
    void setIndicator(int position);
    void setRecordCount(const QString &text);
    void holdOn();
    void holdOff();
    void startRecording();
    void endRecording();
    void addRecord(const QByteArray &line);
    void changed();

    SerialLink *m_link;
    PortListPoller *m_poller;
    QTimer *m_clock = nullptr;
    DisplayFeed m_feed;
    RecordLog m_records;
    PanelState m_state;
    QStringList m_ports;
    QString m_clockText;
    QString m_recordCount;
    QString m_lastFileName = kDefaultRecordName;
    int m_baudRateIndex = SerialLink::kDefaultBaudRateIndex;
    qint64 m_bytesReceived = 0;
    SaveDialog m_saveDialog;
    std::function<bool()> m_alternate;
    std::function<void()> m_restart;
    std::function<void()> m_exitNow;
};

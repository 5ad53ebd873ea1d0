// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller/controllertypes.h"
#include "controller/recordingsession.h"
#include "controller/recordlog.h"
#include "link/displayfeed.h"
#include "link/portreturn.h"
#include "link/seriallink.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class PortListPoller;
class QTimer;

// A new instance of the program could not be started; the reason is the system's.
class RestartError
{
public:
    explicit RestartError(QString reason) : m_reason(std::move(reason)) {}
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// The port / hold / record state machine under both programs' windows, free of widgets.
// It owns the link, the port-list poller, the display feed and the recording session;
// windows forward clicks to its commands and show what its signals say.
class PanelController : public QObject
{
    Q_OBJECT
public:
    // The clock text refreshes 20 times a second: visibly running, yet idle on the CPU, each
    // refresh being a paint and a wake-up. A precise timer keeps to its grid, so the rate does
    // not slip below 20. Records take the time afresh when they are added, to the millisecond.
    static constexpr int kClockIntervalMs = 50;
    // How often a port that went away is looked for: a stat() of its device path.
    static constexpr int kReturnPollMs = PortReturn::kPollMs;

    explicit PanelController(QObject *parent = nullptr,
                             std::shared_ptr<SerialPorts> ports = SystemSerialPorts::instance());
    ~PanelController() override;

    // Asks for the record file's name, offering the last one; empty when the user cancels.
    using SaveDialog = RecordingSession::SaveDialog;
    void setSaveDialog(SaveDialog dialog) { m_session->setSaveDialog(std::move(dialog)); }
    // The alternate-mode input, read at every clock tick and when hold mode starts.
    void setAlternateModeSource(std::function<bool()> source);
    bool alternateMode() const;
    // Process control: start a new instance and end this one; end this one at once. Both
    // with exit code 0. Replaceable so that tests can watch instead of dying. A restart that
    // cannot start the new instance returns RestartError, and this instance runs on.
    using Restart = std::function<Result<void, RestartError>()>;
    void setProcessControl(Restart restart, std::function<void()> exitNow);
    // Starts program (this program's own file when empty) and ends this process with 0;
    // returns RestartError, ending nothing, when the new instance cannot be started.
    static Result<void, RestartError> restartProcess(const QString &program = {});
    [[noreturn]] static void exitProcess();
    // Where each recording keeps its journal; the user's data folder unless set.
    void setJournalFolder(const QString &folder) { m_session->setJournalFolder(folder); }
    QString journalFolder() const { return m_session->journalFolder(); }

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
    // The recording's records, its count text and journal, kept by the recording session.
    const RecordLog &records() const { return m_session->records(); }
    QString recordCountText() const { return m_session->countText(); }
    // Every byte the receive handling has taken in since start-up.
    qint64 bytesReceived() const { return m_bytesReceived; }
    PortNotice portNotice() const { return m_notice; }
    // The journal of the current recording (or of one that hold ended), if it has one.
    QString journalPath() const { return m_session->journalPath(); }

    // See RecordingSession.
    void offerLeftRecordings(const std::function<void(const LeftRecording &)> &announce)
    {
        m_session->offerLeftRecordings(announce);
    }
    using LeftRecordingQuestion = RecordingSession::LeftRecordingQuestion;
    void setLeftRecordingQuestion(LeftRecordingQuestion question)
    {
        m_session->setLeftRecordingQuestion(std::move(question));
    }

    // The clipboard texts while hold mode is on: the held LCD's text, and its numeric part
    // (nothing when it has no digits, so the user's clipboard is not wiped).
    QByteArray copyLineText() const;
    std::optional<QByteArray> copyNumberText() const;

public slots:
    void openPort(const QString &portName);
    void closePort();
    // The user typed in the port chooser or picked from its list: a lost port is no longer
    // waited for, since the chooser may no longer name it.
    void portNameEdited();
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
    // Each display line once, when its CR LF arrives (what recording takes), hold or not.
    void lineCompleted(const QByteArray &line);
    void indicatorChanged(int position);
    void recordCountChanged(const QString &text); // the status bar's record count
    void clockTextChanged(const QString &text);
    void portsChanged(const QStringList &sorted); // only when the set of names changed
    void failed(const Failure &failure);
    void portNoticeChanged(const PortNotice &notice);

private:
    void receive(qint64 count);
    void openSequence();
    void closeSequence(bool byUser);
    void portLost(bool awaited);
    void portBack();
    void setNotice(const PortNotice &notice);
    std::optional<QString> restart();
    void setLiveText(const QByteArray &text, const QByteArray &labelText);
    void setIndicator(int position);
    void holdOn();
    void holdOff();
    void startRecording();
    void endRecording();
    bool waitingForLostPort() const;
    void changed();

    SerialLink *m_link;
    PortListPoller *m_poller;
    QTimer *m_clock = nullptr;
    RecordingSession *m_session;
    DisplayFeed m_feed;
    PanelState m_state;
    QStringList m_ports;
    QString m_clockText;
    int m_baudRateIndex = SerialLink::kDefaultBaudRateIndex;
    qint64 m_bytesReceived = 0;
    std::function<bool()> m_alternate;
    Restart m_restart;
    std::function<void()> m_exitNow;
    PortReturn *m_return;
    PortNotice m_notice;
};

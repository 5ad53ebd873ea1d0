// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/panelcontroller.h"

#include "link/portlistpoller.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTime>
#include <QTimer>

#include <cstdlib>

PanelController::PanelController(QObject *parent, std::shared_ptr<SerialPorts> ports)
    : QObject(parent), m_link(new SerialLink(this, ports)), m_poller(new PortListPoller(this, ports)),
      m_session(new RecordingSession(this)), m_alternate([] { return false; }),
      m_restart([] { return restartProcess(); }), m_exitNow(&PanelController::exitProcess),
      m_return(new PortReturn(*m_link, m_feed, this))
{
    m_link->setObjectName("Com1");
    m_poller->setObjectName("Timer1");
    connect(m_poller, &PortListPoller::refreshed, this, [this](const QStringList &names) {
        // An unchanged list is left alone: replacing it would move the cursor of a user
        // typing a name and close an open drop-down.
        if (names == m_ports)
            return;
        m_ports = names;
        emit portsChanged(m_ports);
    });
    connect(m_poller, &PortListPoller::failed, this,
            [this](LinkFailure code) { emit failed({Failure::Kind::Link, code, {}}); });
    connect(m_link, &SerialLink::rxChar, this, &PanelController::receive);
    connect(m_session, &RecordingSession::countChanged, this, &PanelController::recordCountChanged);
    connect(m_session, &RecordingSession::failed, this, &PanelController::failed);
    // What arrived before a hang-up or a failed read is handled first, then the port closes.
    connect(m_return, &PortReturn::lost, this, &PanelController::portLost);
    connect(m_return, &PortReturn::back, this, &PanelController::portBack);
}

PanelController::~PanelController() = default;

void PanelController::setAlternateModeSource(std::function<bool()> source)
{
    m_alternate = source ? std::move(source) : [] { return false; };
}

bool PanelController::alternateMode() const { return m_alternate(); }

void PanelController::setProcessControl(Restart restart, std::function<void()> exitNow)
{
    if (restart)
        m_restart = std::move(restart);
    if (exitNow)
        m_exitNow = std::move(exitNow);
}

Result<void, RestartError> PanelController::restartProcess(const QString &program)
{
    QProcess process;
    process.setProgram(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
    if (!process.startDetached())
        return fail(RestartError(process.errorString()));
    std::_Exit(0);
}

void PanelController::exitProcess() { std::_Exit(0); }

void PanelController::start()
{
    // The first fill goes through the poller too, so a list that cannot be read is
    // reported once, not again a second later.
    m_poller->setInterval(PortListPoller::kDefaultIntervalMs);
    m_poller->poll();
    m_baudRateIndex = SerialLink::kDefaultBaudRateIndex;
    m_poller->start();
}

void PanelController::startClock()
{
    if (m_clock)
        return;
    m_clock = new QTimer(this);
    m_clock->setObjectName("Timer2");
    m_clock->setInterval(kClockIntervalMs);
    m_clock->setTimerType(Qt::PreciseTimer); // a coarse timer may slip below 20 a second
    connect(m_clock, &QTimer::timeout, this, &PanelController::clockTick);
    m_clock->start();
}

void PanelController::refreshPorts() { m_poller->poll(); }

void PanelController::changed() { emit stateChanged(); }

void PanelController::openPort(const QString &portName)
{
    m_link->setPortName(portName);
    m_link->setBaudRateIndex(m_baudRateIndex);
    if (const auto opened = m_link->open(); !opened.ok()) {
        emit failed({Failure::Kind::Link, opened.error().code(), opened.error().detail()});
        return;
    }
    // The user chose a port: a lost one is no longer waited for.
    m_return->stop();
    setNotice({});
    // A line cut by the user's close goes on showing, but is never recorded whole.
    m_feed.newOpening();
    openSequence();
}

void PanelController::openSequence()
{
    m_state.portOpen = true;
    m_state.holdEnabled = true;
    m_state.recordEnabled = true;
    changed();
}

void PanelController::closePort()
{
    m_return->stop();
    setNotice({});
    closeSequence(true);
}

void PanelController::closeSequence(bool byUser)
{
    // The keys, the copy buttons and the record button go first, whatever follows.
    m_state.portOpen = false;
    m_state.copyEnabled = false;
    m_state.recordEnabled = false;
    changed();
    const bool closeFailed = !m_link->close().ok(); // the device is released all the same
    // A port that went away has nothing left to switch or purge: its failure means nothing.
    std::optional<QString> restartFailure;
    if (closeFailed && byUser)
        restartFailure = restart(); // returns only if this instance is to run on
    // Hold and recording stay as they are: a button that is down stays down, disabled.
    m_state.holdEnabled = false;
    changed();
    setLiveText(PanelState::kOfflineText, PanelState::kOfflineText);
    setIndicator(0); // the step count behind it keeps its value
    if (restartFailure)
        emit failed({Failure::Kind::Restart, LinkFailure::None, *restartFailure});
}

std::optional<QString> PanelController::restart()
{
    // The journal is let go first, so the new instance finds the recording left behind.
    m_session->releaseJournal();
    std::optional<QString> failure;
    if (const auto restarted = m_restart(); !restarted.ok()) {
        const QString &reason = restarted.error().reason();
        failure = reason.isEmpty() ? QStringLiteral("?") : reason;
    }
    // Still here: the recording goes on in this instance, and so does its journal.
    m_session->reacquireJournal(m_state.recording);
    return failure;
}

void PanelController::portLost(bool awaited)
{
    if (!m_state.portOpen)
        return;
    // As if the user had pressed the close button, but without the self-restart: the
    // device is gone, so closing it cannot go right.
    closeSequence(false);
    setNotice({PortNotice::Kind::Lost, m_return->port(), m_return->lostAt(), {}, awaited,
               m_return->lineDropped()});
    // While the device is away a recording can still be ended and saved.
    if (awaited && m_state.recording) {
        m_state.recordEnabled = true;
        changed();
    }
}

void PanelController::portBack()
{
    openSequence();
    setNotice({PortNotice::Kind::Back, m_return->port(), m_return->lostAt(), QDateTime::currentDateTime(),
               true, m_return->lineDropped()});
}

void PanelController::portNameEdited()
{
    if (!m_return->waiting())
        return;
    m_return->stop();
    PortNotice notice = m_notice;
    notice.awaited = false;
    setNotice(notice);
}

void PanelController::setNotice(const PortNotice &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit portNoticeChanged(m_notice);
}

bool PanelController::waitingForLostPort() const { return m_return->waiting(); }

bool PanelController::closeForExit()
{
    // A recording in progress is not saved: closing ends the program without asking. Its
    // journal stays, and the next start offers it. Only a recording waiting for its lost
    // device, which the user may well have forgotten, is asked about.
    if (m_state.recording && waitingForLostPort()) {
        switch (m_session->askOnClosing()) {
        case LeftRecordingChoice::Save:
            setRecording(false); // the save dialog, and its question when cancelled
            break;
        case LeftRecordingChoice::Discard:
            m_session->dropJournal();
            break;
        case LeftRecordingChoice::KeepForLater:
            break;
        }
    }
    m_return->stop();
    if (!m_link->close().ok()) {
        m_exitNow();
        return false;
    }
    return true;
}

void PanelController::sendKey(char letter)
{
    if (const auto written = m_link->write(QByteArray(1, letter)); !written.ok())
        emit failed({Failure::Kind::Link, written.error().code(), {}});
}

void PanelController::receive(qint64 count)
{
    const auto read = m_link->read(count);
    if (!read.ok())
        return; // the link has ended this opening's feed; nothing is shown
    const QByteArray &chunk = *read;
    m_bytesReceived += chunk.size();
    const DisplayFeed::Event event = m_feed.receive(chunk, m_state.hold);
    if (event.displayLine)
        setLiveText(event.lastLine, event.lastLine);
    // Recorded when its CR LF arrives: each line once, however the chunks cut it.
    if (m_state.recording && !event.completed.isEmpty())
        m_session->add(event.completed);
    for (const QByteArray &line : event.completed)
        emit lineCompleted(line);
    if (m_state.hold)
        return;
    setIndicator(m_feed.stepCount());
}

void PanelController::setLiveText(const QByteArray &text, const QByteArray &labelText)
{
    if (text == m_state.liveLcdText && labelText == m_state.liveLabelText)
        return;
    m_state.liveLcdText = text;
    m_state.liveLabelText = labelText;
    emit liveTextChanged(text);
}

void PanelController::setIndicator(int position)
{
    if (position == m_state.indicator)
        return;
    m_state.indicator = position;
    emit indicatorChanged(position);
}

void PanelController::clockTick()
{
    const QString text = ::clockText(localTimeNow());
    if (text != m_clockText) {
        m_clockText = text;
        emit clockTextChanged(text);
    }
    const bool alternate = m_alternate();
    if (alternate != m_state.appliedAlternate) {
        m_state.appliedAlternate = alternate;
        changed();
    }
}

void PanelController::setHold(bool down)
{
    if (down == m_state.hold)
        return;
    if (down && m_state.recording)
        m_state.recording = false; // released without its action
    down ? holdOn() : holdOff();
}

void PanelController::setRecording(bool down)
{
    if (down == m_state.recording)
        return;
    if (down && m_state.hold)
        m_state.hold = false; // released without its action
    down ? startRecording() : endRecording();
}

void PanelController::holdOn()
{
    m_state.hold = true;
    m_state.heldLine = m_state.liveLcdText;
    m_state.appliedAlternate = true; // the live LCD is hidden until the next clock tick
    m_state.alternateAtHold = m_alternate();
    if (!m_state.alternateAtHold) {
        m_state.heldLcdText = m_state.heldLine;
        m_state.copyEnabled = true;
        m_state.recordEnabled = false;
    } else {
        m_state.heldLcdText.clear();
    }
    m_state.heldLabelText = m_state.heldLine;
    changed();
}

void PanelController::holdOff()
{
    m_state.hold = false;
    m_state.appliedAlternate = false; // shown again; the next clock tick decides
    m_state.alternateAtHold = false;
    m_state.heldLcdText.clear();
    m_state.copyEnabled = false;
    m_state.recordEnabled = true;
    changed();
}

void PanelController::startRecording()
{
    m_state.recording = true;
    m_state.holdEnabled = false;
    m_session->begin();
    changed();
    m_session->clearCount();
}

void PanelController::endRecording()
{
    m_state.recording = false;
    m_state.holdEnabled = m_state.portOpen; // ended while its device is away: hold waits for it
    if (!m_state.portOpen)
        m_state.recordEnabled = false;
    changed();
    m_session->end();
}

QByteArray PanelController::copyLineText() const { return m_state.heldLcdText; }

std::optional<QByteArray> PanelController::copyNumberText() const
{
    const QByteArray number = numericPart(m_state.heldLcdText);
    if (number.isEmpty())
        return std::nullopt;
    return number;
}

#include "panelcontroller.h"

#include "portlist.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTime>
#include <QTimer>

#include <cstdlib>

DisplayVisibility::Display DisplayVisibility::shown() const
{
    if (heldLcd)
        return Display::HeldLcd;
    if (liveLcd)
        return Display::LiveLcd;
    if (heldLabel)
        return Display::HeldLabel;
    if (liveLabel)
        return Display::LiveLabel;
    return Display::None;
}

DisplayVisibility displayVisibility(const PanelState &s)
{
    DisplayVisibility v;
    v.liveLabel = !s.hold;
    v.heldLabel = s.hold;
    v.liveLcd = !s.appliedAlternate;
    v.heldLcd = s.hold && !s.alternateAtHold;
    return v;
}

PanelController::PanelController(QObject *parent)
    : QObject(parent), m_link(new SerialLink(this)), m_poller(new PortListPoller(this)),
      m_saveDialog([](const QString &) { return QString(); }), m_alternate([] { return false; }),
      m_restart(&PanelController::restartProcess), m_exitNow(&PanelController::exitProcess)
{
    m_link->setObjectName("Com1");
    m_poller->setObjectName("Timer1");
    connect(m_poller, &PortListPoller::refreshed, this, [this](const QStringList &names) {
        m_ports = names;
        emit portsChanged(m_ports);
    });
    connect(m_poller, &PortListPoller::failed, this,
            [this](LinkFailure code) { emit failed({Failure::Kind::Link, code, {}}); });
    connect(m_link, &SerialLink::rxChar, this, &PanelController::receive);
}

PanelController::~PanelController() = default;

void PanelController::setSaveDialog(SaveDialog dialog)
{
    m_saveDialog = dialog ? std::move(dialog) : [](const QString &) { return QString(); };
}

void PanelController::setAlternateModeSource(std::function<bool()> source)
{
    m_alternate = source ? std::move(source) : [] { return false; };
}

bool PanelController::alternateMode() const { return m_alternate(); }

void PanelController::setProcessControl(std::function<void()> restart, std::function<void()> exitNow)
{
    if (restart)
        m_restart = std::move(restart);
    if (exitNow)
        m_exitNow = std::move(exitNow);
}

void PanelController::restartProcess()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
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
    try {
        m_link->open();
    } catch (const LinkError &e) {
        emit failed({Failure::Kind::Link, e.code(), {}});
        return;
    }
    m_state.portOpen = true;
    m_state.holdEnabled = true;
    m_state.recordEnabled = true;
    changed();
}

void PanelController::closePort()
{
    // The keys, the copy buttons and the record button go first, whatever follows.
    m_state.portOpen = false;
    m_state.copyEnabled = false;
    m_state.recordEnabled = false;
    changed();
    try {
        m_link->close();
    } catch (const LinkError &) {
        m_restart();
        return;
    }
    // Hold and recording stay as they are: a button that is down stays down, disabled.
    m_state.holdEnabled = false;
    changed();
    setLiveText(PanelState::kOfflineText, PanelState::kOfflineText);
    setIndicator(0); // the step count behind it keeps its value
}

bool PanelController::closeForExit()
{
    // A recording in progress is not saved: closing ends the program without asking.
    try {
        m_link->close();
    } catch (const LinkError &) {
        m_exitNow();
        return false;
    }
    return true;
}

void PanelController::sendKey(char letter)
{
    try {
        m_link->write(QByteArray(1, letter));
    } catch (const LinkError &e) {
        emit failed({Failure::Kind::Link, e.code(), {}});
    }
}

void PanelController::receive(qint64 count)
{
    QByteArray chunk;
    try {
        chunk = m_link->read(count);
    } catch (const LinkError &) {
        return; // the link has ended this opening's feed; nothing is shown
    }
    m_bytesReceived += chunk.size();
    const DisplayFeed::Event event = m_feed.receive(chunk, m_state.hold);
    if (event.displayLine) {
        setLiveText(event.lastLine, event.lastLine);
        if (m_state.recording)
            addRecord(event.lastLine);
    }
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

void PanelController::setRecordCount(const QString &text)
{
    if (text == m_recordCount)
        return;
    m_recordCount = text;
    emit recordCountChanged(text);
}

void PanelController::clockTick()
{
    const QString text = ::clockText(QTime::currentTime());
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
    m_records.start();
    changed();
    setRecordCount({});
}

void PanelController::addRecord(const QByteArray &line)
{
    // The time is taken now rather than from the last tick: what a 1 ms tick would give.
    const int n = m_records.add(::clockText(QTime::currentTime()), numericPart(line));
    setRecordCount(QString::number(n));
}

void PanelController::endRecording()
{
    m_state.recording = false;
    m_state.holdEnabled = true;
    changed();
    const QString name = m_saveDialog(m_lastFileName);
    if (!name.isEmpty()) {
        m_lastFileName = name;
        if (const auto error = writeRecordFile(name, m_records.fileContents())) {
            emit failed({Failure::Kind::RecordFile, LinkFailure::None, *error});
            return; // the records stay for another try
        }
    }
    m_records.clear();
    setRecordCount({});
}

QByteArray PanelController::copyLineText() const { return m_state.heldLcdText; }

std::optional<QByteArray> PanelController::copyNumberText() const
{
    const QByteArray number = numericPart(m_state.heldLcdText);
    if (number.isEmpty())
        return std::nullopt;
    return number;
}

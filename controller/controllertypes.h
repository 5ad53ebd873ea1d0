// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain values the controller hands to the windows: what to show, what failed, what was
// left behind. No behaviour beyond what a value can tell of itself.

#include "link/seriallink.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

// A failure a window must show, as a code; each program has the words for it.
struct Failure
{
    enum class Kind {
        Link,             // the link's code; detail: what the code's message names
        RecordFile,       // the record file at path cannot be written; detail: the system's reason
        RecordNotRegular, // path is a FIFO, a device or a socket: refused, never replaced
        RecordSystemFolder, // path lies in the system's own folder named by detail: refused
        Restart,          // no new instance could be started; detail: the system's reason
        Journal,          // the recording cannot be kept on disk as it goes; detail: why
    };
    Failure() = default;
    Failure(Kind k, LinkFailure code, QString detailText = {}, QString filePath = {})
        : kind(k), link(code), detail(std::move(detailText)), path(std::move(filePath))
    {
    }

    Kind kind = Kind::Link;
    LinkFailure link = LinkFailure::None;
    QString detail;
    QString path;

    friend bool operator==(const Failure &, const Failure &) = default;
};
Q_DECLARE_METATYPE(Failure)

// What the window tells about a port that went away by itself (a pulled cable, a failing
// read) and came back: no box, just a notice.
struct PortNotice
{
    enum class Kind { None, Lost, Back };
    Kind kind = Kind::None;
    QString port;
    QDateTime lostAt;
    QDateTime backAt;
    bool awaited = true; // the port will be opened again when its name is back
    bool lineDropped = false; // the loss cut a line, and it was dropped rather than joined

    friend bool operator==(const PortNotice &, const PortNotice &) = default;
};
Q_DECLARE_METATYPE(PortNotice)

// A recording that a program left behind unsaved (it crashed, was killed, or its window was
// closed during the recording), as the user is told about it.
struct LeftRecording
{
    // When the question comes: at start-up for one left behind, after the save dialog of a
    // recording that just ended was cancelled, or as the window closes while a recording waits
    // for its lost device.
    enum class Moment { LeftBehind, Ended, Closing };
    int count = 0;
    QDateTime started;
    QDateTime lastWritten;
    int unreadableLines = 0; // lines of a damaged journal that could not be read
    QString keptAside;       // where a damaged journal is kept until its records are saved
    Moment moment = Moment::LeftBehind;
};

// The user's answer when the save dialog for a recording left behind was cancelled.
enum class LeftRecordingChoice { Save, KeepForLater, Discard };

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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller/panelcontroller.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

class QWidget;

// Paints a window at most once per frame. Every control that changes asks Qt for a paint of
// its window (update()), and Qt paints at the next turn of the event loop: lines arriving a
// few milliseconds apart would paint the window for every line. The pacer lets the first
// paint after a quiet frame through at once, so a lone line shows without delay, and gathers
// whatever asks within a frame into one paint at the frame's end. The controls keep their new
// state at once; only the painting waits.
class FramePacer : public QObject
{
    Q_OBJECT
public:
    // The status clock's own rate (20 paints a second): while lines stream in, one paint a
    // tick carries the clock and the display together instead of each on its own grid. A
    // reading still shows within 50 ms, and digits changing faster than that cannot be read.
    static constexpr std::chrono::nanoseconds kFrame = std::chrono::milliseconds(PanelController::kClockIntervalMs);

    explicit FramePacer(QWidget *window);

    // The shortest time from one paint of the window to the next.
    void setFrameInterval(std::chrono::nanoseconds interval);
    // A paint waits for the end of the frame.
    bool waiting() const { return m_due.isActive(); }
    // Nothing waits, and a paint asked for now would happen at once.
    bool idle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintNow();
    // How long after a paint the next may go at once: a little short of the frame, so that
    // a tick dispatched a moment earlier on its grid than the one before paints at once
    // rather than waking again a millisecond later.
    qint64 dueNs() const { return m_frame.count() - m_frame.count() / 10; }

    QWidget *m_window;
    std::chrono::nanoseconds m_frame = kFrame;
    QElapsedTimer m_lastPaint; // when the latest paint of the window began
    QTimer m_due;              // the end of the frame, while a paint waits for it
};

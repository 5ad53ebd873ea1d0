// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/framepacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FramePacer::FramePacer(QWidget *window) : QObject(window), m_window(window)
{
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, &FramePacer::paintNow);
    window->installEventFilter(this);
}

void FramePacer::setFrameInterval(std::chrono::nanoseconds interval) { m_frame = interval; }

bool FramePacer::idle() const
{
    return !waiting() && (!m_lastPaint.isValid() || m_lastPaint.nsecsElapsed() >= dueNs());
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    // Qt paints a window's pending changes when the window receives UpdateRequest; until it
    // does, later changes join the pending ones without asking again.
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    const qint64 since = m_lastPaint.isValid() ? m_lastPaint.nsecsElapsed() : dueNs();
    if (since >= dueNs()) {
        m_lastPaint.start();
        return false; // paint now
    }
    if (!m_due.isActive()) {
        const qint64 waitNs = dueNs() - since;
        m_due.start(int((waitNs + 999'999) / 1'000'000));
    }
    return true;
}

void FramePacer::paintNow()
{
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request); // through eventFilter: the frame is over
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portreturn.h"

#include "link/displayfeed.h"
#include "link/seriallink.h"

#include <QTimer>

PortReturn::PortReturn(SerialLink &link, DisplayFeed &feed, QObject *parent)
    : QObject(parent), m_link(link), m_feed(feed), m_poll(new QTimer(this))
{
    m_poll->setObjectName("ReturnPoll");
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &PortReturn::look);
    // The link hands over what arrived before the loss first, then says the feed stopped.
    connect(&link, &SerialLink::feedStopped, this, &PortReturn::onFeedStopped);
}

void PortReturn::stop() { m_poll->stop(); }

bool PortReturn::waiting() const { return m_poll->isActive(); }

void PortReturn::onFeedStopped()
{
    if (!m_link.isOpen())
        return;
    m_port = m_link.portName();
    m_lostAt = QDateTime::currentDateTime();
    // The device is gone: nothing is left to switch or purge, and it is released anyway.
    [[maybe_unused]] const auto closed = m_link.close();
    m_lineDropped = m_feed.dropLine();
    const bool awaited = SerialLink::portMayComeBack(m_port);
    if (awaited)
        m_poll->start();
    emit lost(awaited);
}

void PortReturn::look()
{
    if (m_link.isOpen()) { // opened meanwhile by other means
        m_poll->stop();
        return;
    }
    if (!SerialLink::portExists(m_port))
        return;
    m_link.setPortName(m_port);
    if (!m_link.open().ok())
        return; // back, but not yet to be opened (its rights still being set): next time
    m_poll->stop();
    // The counter was sending all along: the first bytes are likely the tail of a line, which
    // counts only if it has a whole line's length. Bytes the device held before the opening
    // would carry a wrong time.
    m_feed.awaitLineStart(m_feed.lineWidth());
    m_feed.discardFromBefore(m_link.inputAtOpen());
    emit back();
}

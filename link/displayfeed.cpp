// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/displayfeed.h"

#include <cstring>

namespace {
constexpr qsizetype kDisplayLineMin = 16; // shorter lines are never shown
constexpr int kSteps = 10;
} // namespace

void DisplayFeed::append(const char *data, qsizetype size)
{
    const qsizetype room = kMaxLineLength - m_line.size();
    if (size > room) {
        m_cut = true;
        size = room;
    }
    if (size > 0)
        m_line.append(data, size);
}

DisplayFeed::Event DisplayFeed::receive(const QByteArray &chunk, bool hold)
{
    Event event;
    const char *p = chunk.constData();
    const char *const end = p + chunk.size();
    if (m_fromBefore > 0) {
        const qsizetype n = qMin(m_fromBefore, chunk.size());
        m_beforeEnd = (m_beforeEnd + chunk.first(n)).right(2);
        m_fromBefore -= n;
        p += n;
        if (m_fromBefore == 0 && m_beforeEnd != "\r\n")
            awaitLineStart(0);
    }
    while (p < end) {
        m_endsWithPair = false;
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *const stop = lf ? lf : end;
        if (stop > p) {
            append(p, stop - p);
            m_endsWithCr = stop[-1] == '\r';
        }
        if (!lf)
            break;
        // Right after an opening inside a line, an LF first of all is what is left of a CR LF.
        if (m_endsWithCr || (m_awaitingStart && m_line.isEmpty())) {
            // The CR belongs to the pair, not to the line, unless the bound already cut it.
            if (m_endsWithCr && !m_cut)
                m_line.chop(1);
            m_previous.swap(m_line);
            m_line.clear();
            const bool whole = !m_spansOpenings && (!m_awaitingStart || m_previous.size() == m_startWidth);
            if (whole && m_previous.size() >= kDisplayLineMin) {
                event.completed.append(m_previous);
                m_width = m_previous.size();
            }
            m_cut = false;
            m_spansOpenings = false;
            m_awaitingStart = false;
            m_endsWithPair = true;
        } else {
            append(lf, 1); // a lone LF is an ordinary character
        }
        m_endsWithCr = false;
        p = lf + 1;
    }

    event.lastLine = lastLine();
    event.displayLine = event.lastLine.size() >= kDisplayLineMin;
    if (!hold && !chunk.isEmpty() && chunk.back() == '\n') {
        m_stepCount = m_stepCount % kSteps + 1;
        event.stepped = true;
    }
    event.stepCount = m_stepCount;
    return event;
}

QByteArray DisplayFeed::lastLine() const { return m_endsWithPair ? m_previous : m_line; }

int DisplayFeed::stepCount() const { return m_stepCount; }

void DisplayFeed::newOpening() { m_spansOpenings = m_spansOpenings || !m_line.isEmpty(); }

bool DisplayFeed::dropLine()
{
    const bool dropped = !m_line.isEmpty();
    m_line.clear();
    m_cut = false;
    m_endsWithCr = false;
    m_endsWithPair = true;
    m_spansOpenings = false;
    return dropped;
}

void DisplayFeed::discardFromBefore(qsizetype count)
{
    m_fromBefore = count;
    m_beforeEnd = "\r\n"; // none at all: the line starts with the first new byte
}

void DisplayFeed::awaitLineStart(qsizetype width)
{
    m_awaitingStart = true;
    m_startWidth = width > 0 ? width : -1;
    // Bytes already kept belong to the line the new ones may continue: no record either way.
    newOpening();
}

QByteArray numericPart(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '.' || c == ',')
            out.append(c);
    }
    return out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Any sequence of chunks into the display feed. The input is a list of records
//   [header] [length] [length bytes: the chunk]
// header bit 0: hold mode on; bits 1..7: how many times in a row the chunk is received, less
// one, so that a small input can send hundreds of kilobytes. A short last record takes what
// is left. After every receive event the feed is held against a model that follows the
// definition of the last line one byte at a time: the last line, the display lines completed
// (each once, in order), the step count and the numeric part; and the heap stays bounded.

#include "link/displayfeed.h"
#include "tests/fuzz/check.h"

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr qsizetype kKeep = DisplayFeed::kMaxLineLength;

// What the feed plus this harness may hold on the heap at any moment, whatever has arrived:
// a few copies of two bounded lines. Keeping the received text would pass it within 64 KiB.
constexpr std::ptrdiff_t kHeapBound = 64 * 1024;

// The received text split at CR LF pairs; when the text ends with a pair the line before it is
// the last line. A CR or LF outside a pair is an ordinary character. Only a line's first kKeep
// bytes are compared: that is all a bounded feed keeps.
class Model
{
public:
    void receive(const QByteArray &chunk, bool hold)
    {
        m_completed.clear();
        for (const char b : chunk) {
            if (b == '\n' && m_lastWasCr) {
                m_previous = m_line.left(std::min(m_lineLength - 1, kKeep));
                if (m_previous.size() > 15)
                    m_completed.append(m_previous);
                m_line.clear();
                m_lineLength = 0;
                m_endsWithPair = true;
            } else {
                if (m_line.size() < kKeep)
                    m_line.append(b);
                ++m_lineLength;
                m_endsWithPair = false;
            }
            m_lastWasCr = b == '\r';
        }
        m_stepped = !hold && !chunk.isEmpty() && chunk.back() == '\n';
        if (m_stepped)
            m_steps = m_steps % 10 + 1;
    }

    QByteArray lastLine() const { return m_endsWithPair ? m_previous : m_line; }
    const QByteArrayList &completed() const { return m_completed; } // in the last chunk
    bool stepped() const { return m_stepped; }
    int steps() const { return m_steps; }

private:
    QByteArray m_line;      // the line still arriving, its first kKeep bytes
    qsizetype m_lineLength = 0;
    QByteArray m_previous;  // the line before the last pair
    QByteArrayList m_completed;
    bool m_lastWasCr = false;
    bool m_endsWithPair = false;
    bool m_stepped = false;
    int m_steps = 0;
};

bool numeric(char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; }

void checkNumericPart(const QByteArray &line)
{
    const QByteArray digits = numericPart(line);
    FUZZ_CHECK(std::all_of(digits.begin(), digits.end(), numeric));
    FUZZ_CHECK(digits.size() == std::count_if(line.begin(), line.end(), numeric));
    // Every kept character in its order: digits is a subsequence of line.
    qsizetype at = 0;
    for (const char c : line) {
        if (at < digits.size() && c == digits[at])
            ++at;
    }
    FUZZ_CHECK(at == digits.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto heap = [] { return std::ptrdiff_t(__sanitizer_get_current_allocated_bytes()); };
    const std::ptrdiff_t heapBefore = heap();
    DisplayFeed feed;
    Model model;
    QByteArray checked; // the last line whose numeric part was checked
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t header = data[at++];
        const bool hold = header & 1;
        const int times = (header >> 1) + 1;
        std::size_t length = at < size ? data[at++] : 0;
        length = std::min(length, size - at);
        const QByteArray chunk(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;

        for (int i = 0; i < times; ++i) {
            const DisplayFeed::Event event = feed.receive(chunk, hold);
            model.receive(chunk, hold);

            const QByteArray expected = model.lastLine();
            FUZZ_CHECK(event.lastLine == expected);
            FUZZ_CHECK(feed.lastLine() == expected);
            FUZZ_CHECK(event.displayLine == (expected.size() > 15));
            FUZZ_CHECK(event.completed == model.completed());
            FUZZ_CHECK(event.stepped == model.stepped());
            FUZZ_CHECK(event.stepCount == model.steps());
            FUZZ_CHECK(feed.stepCount() == model.steps());
            FUZZ_CHECK(event.stepCount >= 0 && event.stepCount <= 10);
            if (event.lastLine != checked) {
                checkNumericPart(event.lastLine);
                checked = event.lastLine;
            }
            FUZZ_CHECK(heap() - heapBefore < kHeapBound);
        }
    }
    return 0;
}

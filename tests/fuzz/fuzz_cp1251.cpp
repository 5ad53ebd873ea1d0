// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 1251 both ways. The input is read twice: as bytes (a display line, a settings
// file's text) and as UTF-16 code units (any text the program may have to write), so that lone
// and paired surrogates, U+FFFD and characters just outside the table all come up.

#include "tests/fuzz/check.h"
#include "toolkit/cp1251.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace {

// The decoder's table turned around: the one byte each character the code page has comes
// from. 0x98 is left out: it decodes to U+FFFD, which the code page itself lacks.
const std::unordered_map<char16_t, char> &encodable()
{
    static const auto map = [] {
        std::unordered_map<char16_t, char> m;
        for (int b = 0; b < 256; ++b) {
            if (b == 0x98)
                continue;
            const QString c = Cp1251::toUnicode(QByteArray(1, char(b)));
            FUZZ_CHECK(c.size() == 1);
            FUZZ_CHECK(m.emplace(c.at(0).unicode(), char(b)).second); // no two bytes alike
        }
        return m;
    }();
    return map;
}

void bytesRoundTrip(const QByteArray &bytes)
{
    const QString text = Cp1251::toUnicode(bytes);
    FUZZ_CHECK(text.size() == bytes.size()); // one character per byte
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char16_t c = text.at(i).unicode();
        if (b < 0x80)
            FUZZ_CHECK(c == b);
        else if (b == 0x98)
            FUZZ_CHECK(c == 0xFFFD);
        else
            FUZZ_CHECK(c >= 0x80 && !QChar::isSurrogate(c));
    }
    // Back to the same bytes, but for the unassigned byte, which has no way back.
    QByteArray expected = bytes;
    expected.replace('\x98', '?');
    FUZZ_CHECK(Cp1251::fromUnicode(text) == expected);
}

void textToBytes(const QString &text)
{
    const QByteArray bytes = Cp1251::fromUnicode(text);
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++out) {
        FUZZ_CHECK(out < bytes.size());
        const char16_t c = text.at(i).unicode();
        const char b = bytes[out];
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            FUZZ_CHECK(b == '?'); // one character beyond the basic plane, one byte
            ++i;
            continue;
        }
        const auto known = encodable().find(c);
        FUZZ_CHECK(b == (known != encodable().end() ? known->second : '?'));
    }
    FUZZ_CHECK(out == bytes.size());
    // What came out decodes and encodes to itself.
    FUZZ_CHECK(Cp1251::fromUnicode(Cp1251::toUnicode(bytes)) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    bytesRoundTrip(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < size / 2; ++i)
        text[qsizetype(i)] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    textToBytes(text);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Any settings file, read and written key by key. The input is
//   section\ key\ value\ section2\ key2\ <file bytes> <5 bytes: number, flags>
// (the names and the value end at a backslash followed by any other character; "\\" is one
// backslash). The file is the bytes between the names and the last five bytes, or no file.
// - Reads never crash, and give either a value found in the file or exactly the fallback; an
//   integer read takes exactly the forms of the file format (decimal with an optional sign,
//   hexadecimal after "$", "0x" or "0X", 32 bits at most).
// - A value written is read back (the blanks around it removed), a number and a flag too; a
//   second write of the same value leaves the file byte for byte; a write changes no other
//   key's value and keeps every other line, in order; two keys written together give the file
//   the two writes one after the other give.

#include "tests/fuzz/check.h"
#include "toolkit/cp1251.h"
#include "toolkit/inifile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

QString folder()
{
    // Memory-backed where there is such a folder: a run writes the file thousands of times.
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/qv274-fuzz-ini-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/qv274-fuzz-ini-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// What the file form can carry and give back: names and values on one line, in the code page
// (0x98 has no way back), with no blanks around them; a section name without "]"; a key
// without "=" that does not read as a section header.
bool oneLine(const QByteArray &s)
{
    return !s.contains('\r') && !s.contains('\n') && !s.contains('\x98');
}
bool writableSection(const QByteArray &s) { return oneLine(s) && !s.contains(']') && s == s.trimmed(); }
bool writableKey(const QByteArray &k)
{
    return oneLine(k) && !k.contains('=') && !k.startsWith('[') && !k.isEmpty() && k == k.trimmed();
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The integer forms of the file format, read with the standard library's own parser.
std::optional<int> integerForm(const QByteArray &text)
{
    const char *first = text.constData(), *const last = first + text.size();
    int base = 10;
    if (text.startsWith('$') || text.startsWith("0x") || text.startsWith("0X")) {
        first += text.startsWith('$') ? 1 : 2;
        base = 16;
    }
    bool negative = false;
    if (base == 10 && first != last && (*first == '+' || *first == '-'))
        negative = *first++ == '-';
    std::uint64_t v = 0; // unsigned: from_chars takes no sign, no blanks, no prefix
    const auto [end, error] = std::from_chars(first, last, v, base);
    if (error != std::errc() || end != last)
        return std::nullopt;
    if (base == 16)
        return v <= 0xFFFFFFFFu ? std::optional<int>(int(std::uint32_t(v))) : std::nullopt;
    if (v > (negative ? 0x80000000u : 0x7FFFFFFFu))
        return std::nullopt;
    return negative ? int(-std::int64_t(v)) : int(v);
}

// The file's lines as the format defines them: each ends in CR LF or LF, or is the unended last.
QList<QByteArray> lines(const QByteArray &bytes)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            out.append(bytes.mid(start));
            break;
        }
        out.append(bytes.mid(start, lf - start - (lf > start && bytes[lf - 1] == '\r')));
        start = lf + 1;
    }
    return out;
}

// A write keeps every line but the key's own, in order, and adds at most three (a blank line,
// a section header and the key).
void checkLinesKept(const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> old = lines(before), now = lines(after);
    const qsizetype n = old.size(), m = now.size();
    FUZZ_CHECK(m >= n && m <= n + 3);
    // front[i]: where old[0..i) ends in now, matched as early as possible (m + 1: nowhere);
    // back[i]: where old[i..n) starts in now, matched as late as possible (-1: nowhere).
    std::vector<qsizetype> front(std::size_t(n + 1), m + 1), back(std::size_t(n + 1), -1);
    front[0] = 0;
    for (qsizetype i = 0, at = 0; i < n; ++i) {
        while (at < m && now[at] != old[i])
            ++at;
        if (at == m)
            break;
        front[std::size_t(i + 1)] = ++at;
    }
    back[std::size_t(n)] = m;
    for (qsizetype i = n - 1, at = m; i >= 0; --i) {
        while (at > 0 && now[at - 1] != old[i])
            --at;
        if (at == 0)
            break;
        back[std::size_t(i)] = --at;
    }
    // Every old line is there, or all but one (the key's, replaced): old[0..i) before old[i+1..n).
    bool kept = front[std::size_t(n)] <= m;
    for (qsizetype i = 0; i < n && !kept; ++i)
        kept = front[std::size_t(i)] <= back[std::size_t(i + 1)];
    FUZZ_CHECK(kept);
}

const QString kMissing1 = QStringLiteral("\x01missing"), kMissing2 = QStringLiteral("\x02missing");

// The value of a key, or a null string when it is missing; checks the reads agree on which.
QString readChecked(const IniFile &ini, const QString &section, const QString &key)
{
    const QString a = ini.readString(section, key, kMissing1).value();
    const QString b = ini.readString(section, key, kMissing2).value();
    const bool found = a == b;
    FUZZ_CHECK(found || (a == kMissing1 && b == kMissing2));

    const int n = ini.readInteger(section, key, 7).value(), m = ini.readInteger(section, key, -7).value();
    const bool number = n == m;
    FUZZ_CHECK(number || (n == 7 && m == -7));
    FUZZ_CHECK(found || !number);
    FUZZ_CHECK(ini.readBool(section, key, true).value() == (number ? n != 0 : true));
    FUZZ_CHECK(ini.readBool(section, key, false).value() == (number ? n != 0 : false));
    if (found) {
        const std::optional<int> expected = integerForm(Cp1251::fromUnicode(a));
        FUZZ_CHECK(number == expected.has_value());
        FUZZ_CHECK(!number || n == *expected);
    }
    return found ? a : QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    auto name = [&](std::size_t max) {
        const std::string s = in.ConsumeRandomLengthString(max);
        return QByteArray(s.data(), qsizetype(s.size()));
    };
    const QByteArray sectionBytes = name(40), keyBytes = name(40), valueBytes = name(200);
    const QByteArray section2Bytes = name(40), key2Bytes = name(40);
    const int number = in.ConsumeIntegral<int>();
    const std::uint8_t flags = in.ConsumeIntegral<std::uint8_t>();
    const std::string file = in.ConsumeRemainingBytesAsString();

    const QString section = Cp1251::toUnicode(sectionBytes), key = Cp1251::toUnicode(keyBytes);
    const QString value = Cp1251::toUnicode(valueBytes);
    const QString section2 = Cp1251::toUnicode(section2Bytes), key2 = Cp1251::toUnicode(key2Bytes);

    IniFile ini(settingsFilePath(folder()));
    const QByteArray before = flags & 1 ? QByteArray() : QByteArray(file.data(), qsizetype(file.size()));
    const auto restore = [&] {
        QFile::remove(ini.path());
        if (!(flags & 1)) {
            QFile f(ini.path());
            FUZZ_CHECK(f.open(QIODevice::WriteOnly));
            FUZZ_CHECK(f.write(before) == before.size());
        }
    };
    restore();

    readChecked(ini, section, key);
    const QString other = readChecked(ini, section2, key2);

    if (!writableSection(sectionBytes) || !writableKey(keyBytes) || !oneLine(valueBytes))
        return 0;
    const bool samePlace = sameName(section, section2) && sameName(key, key2);
    auto otherUnchanged = [&] {
        if (!samePlace)
            FUZZ_CHECK(readChecked(ini, section2, key2) == other);
    };

    FUZZ_CHECK(ini.writeString(section, key, value).ok());
    FUZZ_CHECK(readChecked(ini, section, key) == Cp1251::toUnicode(valueBytes.trimmed()));
    otherUnchanged();
    const QByteArray written = fileBytes(ini.path());
    checkLinesKept(before, written);
    FUZZ_CHECK(ini.writeString(section, key, value).ok());
    FUZZ_CHECK(fileBytes(ini.path()) == written);

    FUZZ_CHECK(ini.writeInteger(section, key, number).ok());
    FUZZ_CHECK(ini.readInteger(section, key, number ^ 1).value() == number);
    FUZZ_CHECK(ini.writeBool(section, key, flags & 2).ok());
    FUZZ_CHECK(ini.readBool(section, key, !(flags & 2)).value() == bool(flags & 2));
    FUZZ_CHECK(readChecked(ini, section, key) == QLatin1String(flags & 2 ? "1" : "0"));
    otherUnchanged();

    // Two keys in one write leave the file as the two writes one after the other do.
    if (!writableSection(section2Bytes) || !writableKey(key2Bytes))
        return 0;
    restore();
    FUZZ_CHECK(ini.writeString(section, key, value).ok());
    FUZZ_CHECK(ini.writeInteger(section2, key2, number).ok());
    const QByteArray oneByOne = fileBytes(ini.path());
    restore();
    IniChanges both;
    both.writeString(section, key, value);
    both.writeInteger(section2, key2, number);
    FUZZ_CHECK(ini.write(both).ok());
    FUZZ_CHECK(fileBytes(ini.path()) == oneByOne);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/reading.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

struct KnownUnit
{
    const char *text;
    Quantity quantity;
    int exponent;
};

// Case matters: "mHz" is not "MHz". "KHz" is a common way of writing kHz on displays.
constexpr std::array<KnownUnit, 11> kUnits{{
    {"Hz", Quantity::Frequency, 0},
    {"kHz", Quantity::Frequency, 3},
    {"KHz", Quantity::Frequency, 3},
    {"MHz", Quantity::Frequency, 6},
    {"GHz", Quantity::Frequency, 9},
    {"s", Quantity::Period, 0},
    {"ms", Quantity::Period, -3},
    {"us", Quantity::Period, -6},
    {"\xB5s", Quantity::Period, -6}, // micro sign in code page 1251
    {"ns", Quantity::Period, -9},
    {"\xC2\xB5s", Quantity::Period, -6}, // the same in UTF-8, from a pasted or typed line
}};

const KnownUnit *findUnit(QByteArrayView text)
{
    for (const KnownUnit &u : kUnits) {
        if (text == QByteArrayView(u.text))
            return &u;
    }
    return nullptr;
}

DisplayReading reading(double value, const KnownUnit &u, QByteArrayView number)
{
    return DisplayReading{value, Unit{QByteArray(u.text), u.quantity, std::pow(10.0, u.exponent)},
                          u.exponent - decimalsOf(number)};
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int decimalsOf(QByteArrayView number)
{
    for (qsizetype i = 0; i < number.size(); ++i) {
        if (number[i] == ',' || number[i] == '.')
            return int(number.size() - i - 1);
    }
    return 0;
}

std::optional<double> parseDecimal(QByteArrayView text, int exponent)
{
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    char buf[80];
    qsizetype n = 0;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        ++i;
    }
    int digits = 0;
    int separators = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            ++digits;
            buf[n++] = c;
        } else if (c == '.' || c == ',') {
            if (++separators > 1)
                return std::nullopt;
            buf[n++] = '.';
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // The decimal exponent goes into the text, so the one rounding is from_chars's own.
    buf[n] = 'e';
    const auto written = std::to_chars(buf + n + 1, buf + sizeof buf, exponent);
    double value = 0;
    const auto r = std::from_chars(buf, written.ptr, value);
    if (r.ec != std::errc() || r.ptr != written.ptr || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<DisplayReading> parseDisplayLine(const QByteArray &line)
{
    qsizetype end = line.size();
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && !isBlank(line[start - 1]))
        --start;
    const QByteArrayView last(line.constData() + start, end - start);

    // The unit is the end of the last word; the number is the rest of it, or the word before.
    for (const KnownUnit &u : kUnits) {
        const QByteArrayView unitText(u.text);
        if (!last.endsWith(unitText))
            continue;
        QByteArrayView number = last.first(last.size() - unitText.size());
        if (!number.isEmpty() && !isDigit(number.back()) && number.back() != '.' && number.back() != ',')
            continue; // "mHz" is not "m" + "Hz": the unit must follow the number directly
        if (number.isEmpty()) {
            qsizetype wordEnd = start;
            while (wordEnd > 0 && isBlank(line[wordEnd - 1]))
                --wordEnd;
            qsizetype wordStart = wordEnd;
            while (wordStart > 0 && !isBlank(line[wordStart - 1]))
                --wordStart;
            number = QByteArrayView(line.constData() + wordStart, wordEnd - wordStart);
        }
        const auto value = parseDecimal(number, u.exponent);
        if (!value)
            return std::nullopt;
        return reading(*value, u, number);
    }
    return std::nullopt;
}

std::optional<DisplayReading> readingOf(QByteArrayView number, QByteArrayView unit)
{
    const KnownUnit *u = findUnit(unit);
    if (!u)
        return std::nullopt;
    const auto value = parseDecimal(number, u->exponent);
    if (!value)
        return std::nullopt;
    return reading(*value, *u, number);
}

bool isKnownUnit(QByteArrayView unit) { return findUnit(unit) != nullptr; }

std::optional<double> parseNominal(QStringView text)
{
    const QStringView t = text.trimmed();
    for (const QChar c : t) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    // An exponent ("1e7", "1,5e1") goes to parseDecimal as its power of ten, so "1e7" is
    // exactly the same number as "10000000".
    const QByteArray latin = t.toLatin1();
    QByteArrayView mantissa(latin);
    int exponent = 0;
    const qsizetype e = std::max(latin.indexOf('e'), latin.indexOf('E'));
    if (e >= 0) {
        mantissa = mantissa.first(e);
        QByteArrayView power = QByteArrayView(latin).sliced(e + 1);
        bool negative = false;
        if (!power.isEmpty() && (power[0] == '+' || power[0] == '-')) {
            negative = power[0] == '-';
            power = power.sliced(1);
        }
        // Four digits reach far past any double; more could overflow the int.
        if (power.isEmpty() || power.size() > 4)
            return std::nullopt;
        for (const char c : power) {
            if (!isDigit(c))
                return std::nullopt;
            exponent = exponent * 10 + (c - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    const auto v = parseDecimal(mantissa, exponent);
    if (!v || !(*v > 0))
        return std::nullopt;
    return v;
}

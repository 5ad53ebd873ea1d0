// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a reading measures; frequency and period readings never mix in one series.
enum class Quantity { Frequency, Period };

// The unit a display line shows its number in: "MHz" is 1e6 Hz, "ns" is 1e-9 s.
struct Unit
{
    QByteArray text;        // as displayed; empty for a record file, which keeps no unit
    Quantity quantity = Quantity::Frequency;
    double scale = 1;       // SI value = displayed number * scale

    friend bool operator==(const Unit &, const Unit &) = default;
};

// One reading of a display line: its value in Hz or s, and the unit it was shown in.
struct DisplayReading
{
    double value = 0;
    Unit unit;
    // The power of ten of the last digit shown, in Hz or s ("10.000000 MHz": 0): every reading
    // of the display is a whole number of these steps.
    int stepExponent = 0;
};

// The count of digits after the separator of a decimal number ("10,000001": 6).
int decimalsOf(QByteArrayView number);

// The reading of a display line such as "F  10.000000 MHz": a number followed by one of the
// units Hz, kHz, MHz, GHz, s, ms, us (or µs), ns as the line's last word. The number may carry a
// sign and one decimal separator, "." or ","; a line with any other shape (a menu, "------",
// "1.234,5") holds no reading.
std::optional<DisplayReading> parseDisplayLine(const QByteArray &line);

// A plain decimal number with at most one separator, "." or ",", and an optional sign; no
// exponent, no grouping. The exponent is applied before rounding, so "10.000001" and 6 give
// exactly the double nearest to 10000001.
std::optional<double> parseDecimal(QByteArrayView text, int exponent = 0);

// A reading from its number and its unit as displayed ("10,000000" and "MHz"); none when the
// unit is not one of those above or the number not a plain decimal.
std::optional<DisplayReading> readingOf(QByteArrayView number, QByteArrayView unit);
// Whether a text names one of the units above.
bool isKnownUnit(QByteArrayView unit);

// The user's nominal value, as typed in the statistics window or given to the command line:
// a decimal as the display writes it ("10", "10.000000", "10,000000") or with a decimal
// exponent ("1e7", "1.5e1", "1,5e1"), finite and above zero; never "inf" or "nan".
// Blanks around it are ignored.
std::optional<double> parseNominal(QStringView text);

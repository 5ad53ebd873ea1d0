// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/reading.h"
#include "stats/series.h"

#include <QtTest>

class TstReading : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a display line, whether it holds a reading, the value scaled to hertz or
    // seconds, the unit text as shown and the quantity; for rejected lines the last three columns
    // are never checked.
    void parsesDisplayLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<int>("quantity");
        // Quantities are stored as ints so the enum needs no metatype and compares as a plain
        // number.
        const int f = int(Quantity::Frequency);
        const int p = int(Quantity::Period);

        QTest::newRow("MHz") << QByteArray("F  10.000000 MHz") << true << 1.0e7 << QByteArray("MHz") << f;
        QTest::newRow("MHz last digit") << QByteArray("F  10.000001 MHz") << true << 10000001.0 << QByteArray("MHz") << f;
        // Trailing blanks are ignored, and 999.99999 kHz becomes 999999.99 Hz exactly.
        QTest::newRow("kHz") << QByteArray("F 999.99999 kHz ") << true << 999999.99 << QByteArray("kHz") << f;
        // An upper-case K is accepted too, and the unit text keeps the case it was shown in.
        QTest::newRow("KHz") << QByteArray("F  32.768000 KHz") << true << 32768.0 << QByteArray("KHz") << f;
        QTest::newRow("GHz") << QByteArray("F  1.2345678 GHz") << true << 1.2345678e9 << QByteArray("GHz") << f;
        QTest::newRow("Hz") << QByteArray("F  50.000123 Hz ") << true << 50.000123 << QByteArray("Hz") << f;
        QTest::newRow("ns") << QByteArray("P  99.999997 ns ") << true << 99.999997e-9 << QByteArray("ns") << p;
        QTest::newRow("us") << QByteArray("P 1.0000002 us  ") << true << 1.0000002e-6 << QByteArray("us") << p;
        // The single byte before "s" must give the same value as the "us" row, while the unit text
        // keeps that raw byte.
        QTest::newRow("micro sign cp1251") << QByteArray("P 1.0000002 \xB5s  ") << true << 1.0000002e-6 << QByteArray("\xB5s") << p;
        QTest::newRow("ms") << QByteArray("P  20.000001 ms ") << true << 20.000001e-3 << QByteArray("ms") << p;
        QTest::newRow("s") << QByteArray("P   1.0000001 s ") << true << 1.0000001 << QByteArray("s") << p;
        // The unit may follow the last digit with no blank between them.
        QTest::newRow("unit attached") << QByteArray("F    10.000000MHz") << true << 1.0e7 << QByteArray("MHz") << f;
        QTest::newRow("decimal comma") << QByteArray("F  10,000000 MHz") << true << 1.0e7 << QByteArray("MHz") << f;
        // A leading letter other than F still gives a frequency, and the minus sign is kept.
        QTest::newRow("sign") << QByteArray("D   -1.5000 Hz  ") << true << -1.5 << QByteArray("Hz") << f;
        QTest::newRow("no decimals") << QByteArray("F   10000000 Hz ") << true << 1.0e7 << QByteArray("Hz") << f;

        QTest::newRow("menu") << QByteArray("MENU            ") << false << 0.0 << QByteArray() << f;
        QTest::newRow("dashes") << QByteArray("F  --------- MHz") << false << 0.0 << QByteArray() << f;
        // "Время счета 1с" in code page 1251: a Cyrillic "с" after the digit is no unit.
        QTest::newRow("gate menu") << QByteArray("\xC2\xF0\xE5\xEC\xFF \xF1\xF7\xE5\xF2\xE0 1\xF1  ") << false << 0.0 << QByteArray() << f;
        QTest::newRow("number without unit") << QByteArray("Brightness 3    ") << false << 0.0 << QByteArray() << f;
        // A number holding both a full stop and a comma is refused rather than read as grouped
        // digits.
        QTest::newRow("grouped number") << QByteArray("F   1.234,5 MHz ") << false << 0.0 << QByteArray() << f;
        // Prefix case matters: a lower-case m must not be taken as mega.
        QTest::newRow("millihertz is not megahertz") << QByteArray("F  10.000000 mHz") << false << 0.0 << QByteArray() << f;
        // The unit must be the last word on the line.
        QTest::newRow("unit not last") << QByteArray("F 10.000000 MHz x") << false << 0.0 << QByteArray() << f;
        QTest::newRow("unit alone") << QByteArray("             MHz") << false << 0.0 << QByteArray() << f;
        QTest::newRow("empty") << QByteArray() << false << 0.0 << QByteArray() << f;
        QTest::newRow("offline") << QByteArray(" QV-274 OFFLINE") << false << 0.0 << QByteArray() << f;
    }
    void parsesDisplayLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, reading);
        QFETCH(double, value);
        QFETCH(QByteArray, unit);
        QFETCH(int, quantity);
        const auto r = parseDisplayLine(line);
        QCOMPARE(r.has_value(), reading);
        if (!reading)
            return;
        // The expected values are the doubles nearest the decimal text, so a parser that scaled
        // after rounding could miss by one ulp.
        QCOMPARE(r->value, value); // exact: the decimal exponent is applied before rounding
        QCOMPARE(r->unit.text, unit);
        QCOMPARE(int(r->unit.quantity), quantity);
    }

    // One parser for the window and the command line: finite decimals above zero, exponent allowed.
    void nominal_data()
    {
        QTest::addColumn<QString>("text");
        // Every accepted value is above zero, so zero can mark a refused text.
        QTest::addColumn<double>("value"); // 0: refused
        QTest::newRow("whole") << "10" << 10.0;
        QTest::newRow("decimal comma") << "10,000000" << 10.0;
        QTest::newRow("full stop, blanks") << " 9.999998 " << 9.999998;
        // Infinity and NaN are refused even though general double parsers accept these spellings.
        QTest::newRow("infinity") << "inf" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        QTest::newRow("exponent") << "1,5e1" << 15.0;
        QTest::newRow("exponent, full stop") << "1.5e1" << 15.0;
        QTest::newRow("exponent, whole") << "1e7" << 1e7;
        QTest::newRow("exponent, capital, negative") << "2.5E-3" << 0.0025;
        QTest::newRow("exponent, sign") << "1e+2" << 100.0;
        QTest::newRow("exponent without digits") << "1e" << 0.0;
        QTest::newRow("exponent without mantissa") << "e7" << 0.0;
        QTest::newRow("two exponents") << "1e2e3" << 0.0;
        QTest::newRow("exponent with separator") << "1e2.5" << 0.0;
        // Exponents that overflow a double are refused.
        QTest::newRow("exponent to infinity") << "1e400" << 0.0;
        // An exponent too large for an int must be refused, not wrapped into range.
        QTest::newRow("exponent past an int") << "1e99999999999" << 0.0;
        // 1e-400 is below the smallest double and rounds to zero, which is not above zero.
        QTest::newRow("exponent to zero") << "1e-400" << 0.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("grouped") << "1.000,5" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // Only ASCII digits count as digits.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0660") << 0.0;
    }
    void nominal()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const auto v = parseNominal(text);
        // Whether a value came back must agree with the expected value being above zero.
        QCOMPARE(v.has_value(), value > 0);
        if (v)
            QCOMPARE(*v, value);
    }

    // A line without a reading or with another unit begins a new series, and says why.
    void splitsSeries()
    {
        SeriesSplitter s(1);
        // addLine returns true only when a reading begins a series after an earlier one; the first
        // series returns false.
        QVERIFY(!s.addLine(0.0, "F  10.000000 MHz"));
        QVERIFY(!s.addLine(0.1, "F  10.000001 MHz"));
        QCOMPARE(s.begun(), 1);
        QCOMPARE(int(s.current()->start().reason), int(SeriesStart::Reason::First));

        QVERIFY(!s.addLine(0.2, "MENU            "));
        QVERIFY(!s.addLine(0.3, "Brightness 3    "));
        // Lines without a reading leave the series open, so it still holds two readings until the
        // next reading arrives.
        QCOMPARE(s.current()->size(), 2); // the series stands until the next reading
        QVERIFY(s.addLine(0.4, "F  10.000002 MHz"));
        QCOMPARE(s.begun(), 2);
        QCOMPARE(int(s.current()->start().reason), int(SeriesStart::Reason::NoReading));
        // The start keeps the first line without a reading, not the last one before the new
        // series.
        QCOMPARE(s.current()->start().line, QByteArray("MENU            "));
        QCOMPARE(s.current()->size(), 1);

        QVERIFY(s.addLine(0.5, "P  99.999997 ns "));
        QCOMPARE(int(s.current()->start().reason), int(SeriesStart::Reason::UnitChanged));
        QCOMPARE(s.current()->start().previousUnit, QByteArray("MHz"));
        QCOMPARE(s.current()->unit().text, QByteArray("ns"));
        // The splitter keeps only the current series, though begun() still counts all three.
        QCOMPARE(s.series().size(), size_t(1)); // only the current one is kept

        s.clear();
        QCOMPARE(s.current(), nullptr);
        // clear() leaves no current series and resets the count to zero.
        QCOMPARE(s.begun(), 0);
    }
};

QTEST_APPLESS_MAIN(TstReading)
#include "tst_reading.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The double nearest to digits * 10^exponent, as parsing the decimal text gives it; none where
// one rounding cannot give it (more than 2^53 digits' worth, or an exponent past 10^22).
std::optional<double> decimalValue(qint64 digits, int exponent);

// The readings of one series in about six bytes each, so that a week of them fits in memory.
//
// Values: a counter prints a fixed number of decimals, so each reading is a whole number of
// steps of its last digit. A chunk of readings keeps the digits of its first one and, for each
// reading, the difference in steps as an int32; every such reading is checked to decode to the
// very double it came as. One that does not (a finer step than the chunk's, a difference past
// int32, a value with no short decimal form) goes to a side table as it is: no reading is
// ever altered.
// Times: whole milliseconds (the record files' and the clock's resolution), as uint16 steps
// from the reading before, a full value every 256 readings for random access, and a side
// table for the rare step that does not fit (a long gap, a clock going back).
// Chunks of 65,536 readings: adding never moves what is stored.
class ReadingStore
{
public:
    static constexpr qint64 kChunk = 1 << 16;
    static constexpr qint64 kTimeBlock = 256;

    ReadingStore() = default;
    ReadingStore(ReadingStore &&) noexcept = default;
    ReadingStore &operator=(ReadingStore &&) noexcept = default;

    // A reading at time seconds; stepExponent, when known, is the power of ten of the value's
    // last displayed digit (10.000000 MHz in Hz: 0), else the value's shortest decimal form
    // gives it.
    void append(double time, double value, std::optional<int> stepExponent = {});

    qint64 size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Random access: the time walks back to its block's full value (at most 255 steps).
    double time(qint64 i) const { return double(timeMs(i)) / 1000; }
    qint64 timeMs(qint64 i) const;
    double value(qint64 i) const;

    // Readings that did not fit the compact form, and the bytes held (for the benchmark).
    qint64 valueExceptions() const { return qint64(m_valueExceptions.size()); }
    qint64 timeExceptions() const { return qint64(m_timeExceptions.size()); }
    qint64 bytes() const;

    // Sequential reading with the current chunk decoded whole: constant time per reading.
    class Reader
    {
    public:
        explicit Reader(const ReadingStore &store) : m_store(&store) {}
        double time(qint64 i) { return double(load(i).ms[size_t(i & (kChunk - 1))]) / 1000; }
        qint64 timeMs(qint64 i) { return load(i).ms[size_t(i & (kChunk - 1))]; }
        double value(qint64 i) { return load(i).value[size_t(i & (kChunk - 1))]; }

    private:
        struct Decoded
        {
            qint64 chunk = -1;
            std::vector<qint64> ms;
            std::vector<double> value;
        };
        const Decoded &load(qint64 i);
        const ReadingStore *m_store;
        std::array<Decoded, 2> m_cache; // a look back or ahead across a chunk's edge stays cheap
        size_t m_older = 0;
    };

private:
    static constexpr qint32 kValueEscape = std::numeric_limits<qint32>::min();
    static constexpr quint16 kTimeEscape = 0xFFFF;
    struct Chunk
    {
        qint64 baseDigits = 0;
        int baseExponent = 0;
        bool hasBase = false;
        std::array<qint64, kChunk / kTimeBlock> timeBase; // ms of each block's first reading
        std::array<qint32, kChunk> steps;                 // value - base, in steps
        std::array<quint16, kChunk> dt;                   // ms since the reading before
    };
    struct ValueException
    {
        qint64 index;
        double value;
    };
    struct TimeException
    {
        qint64 index;
        qint64 ms;
    };
    bool encodeValue(Chunk &c, double value, std::optional<int> stepExponent, qint32 &steps);
    double decodeValue(const Chunk &c, qint64 i) const;
    qint64 timeException(qint64 i) const;
    void decode(qint64 chunk, std::vector<qint64> &ms, std::vector<double> &values) const;

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<ValueException> m_valueExceptions; // by index
    std::vector<TimeException> m_timeExceptions;   // by index
    qint64 m_size = 0;
    qint64 m_lastMs = 0;
};

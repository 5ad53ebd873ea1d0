// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/readingstore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Every power of ten up to 1e22 is exact as a double, so one multiply or divide by an entry rounds
// only once.
constexpr std::array<double, 23> kPowers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 2^53: every integer of smaller magnitude converts to a double and back without loss.
constexpr qint64 kExactDigits = qint64(1) << 53;

// A decimal form of the value: digits and exponent.
struct Decimal
{
    qint64 digits = 0;
    int exponent = 0;
};

// The form with the given exponent, if the value is exactly the double of one.
std::optional<Decimal> withExponent(double value, int exponent)
{
    // Scales the value to the exponent, rounds to whole digits and keeps the form only if
    // decimalValue gives back the identical double: 10000001 with exponent 0 gives digits
    // 10000001, while 10000001.5 rounds to 10000002 and is rejected.
    if (exponent < -22 || exponent > 22 || !std::isfinite(value))
        return std::nullopt;
    const double scaled = exponent >= 0 ? value / kPowers[size_t(exponent)] : value * kPowers[size_t(-exponent)];
    // Written negated so that an infinite product, from scaling a large value up, fails the test
    // too.
    if (!(std::abs(scaled) < double(kExactDigits)))
        return std::nullopt;
    const Decimal d{std::llround(scaled), exponent};
    // An empty optional compares unequal to every double, so an exponent decimalValue refuses also
    // rejects the form.
    if (decimalValue(d.digits, d.exponent) != value)
        return std::nullopt;
    return d;
}

// The shortest decimal that reads back as the value.
std::optional<Decimal> shortestForm(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[40];
    // Scientific form with no precision is the shortest text that reads back as the value:
    // 10000001 becomes "1.0000001e+07".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (r.ec != std::errc())
        return std::nullopt;
    const char *e = std::find(buf, r.ptr, 'e');
    int power = 0;
    // from_chars takes no leading '+', so it is skipped; a '-' stays and is read as part of the
    // exponent.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, power);
    int fraction = 0;
    bool afterPoint = false;
    for (const char *p = buf; p < e; ++p) {
        if (*p == '.')
            afterPoint = true;
        else if (afterPoint && *p >= '0' && *p <= '9')
            ++fraction;
    }
    // Digits after the point lower the exponent: "1.0000001e+07" gives 7 - 7 = 0 and digits
    // 10000001, while "1e+07" gives exponent 7 and digits 1.
    return withExponent(value, power - fraction);
}

} // namespace

std::optional<double> decimalValue(qint64 digits, int exponent)
{
    // One IEEE operation on two exact doubles rounds once, to the nearest: the same double as
    // reading the decimal text.
    if (exponent < -22 || exponent > 22 || digits > kExactDigits || digits < -kExactDigits)
        return std::nullopt;
    // (10000001, -6) gives 10000001 / 1e6, the double nearest 10.000001.
    return exponent >= 0 ? double(digits) * kPowers[size_t(exponent)]
                         : double(digits) / kPowers[size_t(-exponent)];
}

// Tries the display's step, then the chunk's exponent, then the shortest form; the first value
// encoded fixes the chunk's base, and each later one must be as coarse as that base or coarser.
// False sends the reading to the side table.
bool ReadingStore::encodeValue(Chunk &c, double value, std::optional<int> stepExponent, qint32 &steps)
{
    std::optional<Decimal> d;
    if (stepExponent)
        d = withExponent(value, *stepExponent);
    if (!d && c.hasBase)
        d = withExponent(value, c.baseExponent);
    if (!d) {
        d = shortestForm(value);
        // A round first value (1e7 as "1e7") says nothing of the steps to come: the chunk
        // counts in units at least, so the readings after it fit.
        if (d && !c.hasBase && d->exponent > 0)
            d = withExponent(value, 0);
    }
    if (!d)
        return false;
    if (!c.hasBase) {
        c.hasBase = true;
        c.baseDigits = d->digits;
        c.baseExponent = d->exponent;
    }
    // A coarser reading is a whole number of the chunk's finer steps.
    if (d->exponent < c.baseExponent || d->exponent - c.baseExponent > 15)
        return false;
    // The exponent gap is at most 15, so the factor is exact. With base 10000000 at exponent 0, a
    // reading of 1000001 at exponent 1 gives factor 10 and diff 10000010 - 10000000 = 10.
    const qint64 factor = qint64(kPowers[size_t(d->exponent - c.baseExponent)]);
    // Keeps digits * factor within 2^53, so the product neither overflows nor leaves the exact
    // range.
    if (std::abs(d->digits) > kExactDigits / factor)
        return false;
    const qint64 diff = d->digits * factor - c.baseDigits;
    // Equal to kValueEscape is refused too, as that value marks a side-table reading.
    if (diff <= kValueEscape || diff > std::numeric_limits<qint32>::max())
        return false;
    // A sum past 2^53 makes decimalValue give none and fails here, so every stored step count
    // decodes exactly.
    if (decimalValue(c.baseDigits + diff, c.baseExponent) != value)
        return false;
    steps = qint32(diff);
    return true;
}

void ReadingStore::append(double time, double value, std::optional<int> stepExponent)
{
    // kChunk is a power of two, so the mask is the index within the chunk.
    const qint64 inChunk = m_size & (kChunk - 1);
    if (inChunk == 0)
        m_chunks.push_back(std::unique_ptr<Chunk>(new Chunk)); // not zeroed: pages stay unused till written
    Chunk &c = *m_chunks.back();

    qint32 steps = 0;
    if (encodeValue(c, value, stepExponent, steps)) {
        c.steps[size_t(inChunk)] = steps;
    } else {
        c.steps[size_t(inChunk)] = kValueEscape;
        m_valueExceptions.push_back({m_size, value});
    }

    // Non-finite times become 0; the clamp keeps the count of ms within both qint64 and the
    // doubles' exact integers.
    const double ms = std::isfinite(time) ? std::clamp(time * 1000, -9e15, 9e15) : 0;
    const qint64 t = std::llround(ms);
    // Each 256th reading of a chunk keeps its full time; the others keep the ms since the reading
    // before, or escape when the step is negative or 65535 ms or more.
    if (inChunk % kTimeBlock == 0) {
        c.timeBase[size_t(inChunk / kTimeBlock)] = t;
        c.dt[size_t(inChunk)] = 0;
    } else if (const qint64 d = t - m_lastMs; d >= 0 && d < kTimeEscape) {
        c.dt[size_t(inChunk)] = quint16(d);
    } else {
        c.dt[size_t(inChunk)] = kTimeEscape;
        m_timeExceptions.push_back({m_size, t});
    }
    // A chunk's first reading begins a block, so the last time of the previous chunk is never used
    // as its base.
    m_lastMs = t;
    ++m_size;
}

// append adds side entries in rising index order, which lower_bound needs; called only for an
// index whose dt is the escape, which append recorded.
qint64 ReadingStore::timeException(qint64 i) const
{
    const auto it = std::lower_bound(m_timeExceptions.begin(), m_timeExceptions.end(), i,
                                     [](const TimeException &e, qint64 k) { return e.index < k; });
    return it->ms;
}

qint64 ReadingStore::timeMs(qint64 i) const
{
    const Chunk &c = *m_chunks[size_t(i / kChunk)];
    const qint64 inChunk = i & (kChunk - 1);
    const qint64 first = inChunk / kTimeBlock * kTimeBlock;
    qint64 t = c.timeBase[size_t(inChunk / kTimeBlock)];
    // Reading 300 of a chunk starts from timeBase[1], the time of reading 256, and adds dt[257] to
    // dt[300]; an escaped step replaces the running time.
    for (qint64 k = first + 1; k <= inChunk; ++k) {
        const quint16 d = c.dt[size_t(k)];
        t = d == kTimeEscape ? timeException(i - inChunk + k) : t + d;
    }
    return t;
}

double ReadingStore::decodeValue(const Chunk &c, qint64 i) const
{
    const qint32 s = c.steps[size_t(i & (kChunk - 1))];
    if (s == kValueEscape) {
        const auto it = std::lower_bound(m_valueExceptions.begin(), m_valueExceptions.end(), i,
                                         [](const ValueException &e, qint64 k) { return e.index < k; });
        return it->value;
    }
    // encodeValue checked this sum decodes, so the optional holds a value.
    return *decimalValue(c.baseDigits + s, c.baseExponent);
}

double ReadingStore::value(qint64 i) const { return decodeValue(*m_chunks[size_t(i / kChunk)], i); }

qint64 ReadingStore::bytes() const
{
    // Counts whole chunks, pointer slots and side tables by capacity, not only by what is used.
    return qint64(m_chunks.size() * sizeof(Chunk) + m_chunks.capacity() * sizeof(void *)
                  + m_valueExceptions.capacity() * sizeof(ValueException)
                  + m_timeExceptions.capacity() * sizeof(TimeException));
}

void ReadingStore::decode(qint64 chunk, std::vector<qint64> &ms, std::vector<double> &values) const
{
    const Chunk &c = *m_chunks[size_t(chunk)];
    const qint64 first = chunk * kChunk;
    // The last chunk holds fewer than kChunk readings.
    const qint64 count = std::min(kChunk, m_size - first);
    ms.resize(size_t(count));
    values.resize(size_t(count));
    // Side entries are in index order, so both iterators start at the chunk's first one and
    // advance with each escape instead of searching again.
    auto vx = std::lower_bound(m_valueExceptions.begin(), m_valueExceptions.end(), first,
                               [](const ValueException &e, qint64 k) { return e.index < k; });
    auto tx = std::lower_bound(m_timeExceptions.begin(), m_timeExceptions.end(), first,
                               [](const TimeException &e, qint64 k) { return e.index < k; });
    const double base = double(c.baseDigits);
    const int e = c.baseExponent;
    const double power = kPowers[size_t(std::abs(e))];
    qint64 t = 0;
    for (qint64 k = 0; k < count; ++k) {
        const qint32 s = c.steps[size_t(k)];
        if (s == kValueEscape)
            values[size_t(k)] = (vx++)->value;
        else // as decimalValue: the sum is exact (checked when added), then one rounding
            values[size_t(k)] = e >= 0 ? (base + double(s)) * power : (base + double(s)) / power;
        const quint16 d = c.dt[size_t(k)];
        if (k % kTimeBlock == 0)
            t = c.timeBase[size_t(k / kTimeBlock)];
        else if (d == kTimeEscape)
            t = (tx++)->ms;
        else
            t += d;
        ms[size_t(k)] = t;
    }
}

// On a hit the other slot becomes the older; on a miss the older slot is decoded over, so stepping
// back and forth across one chunk edge decodes each chunk once.
const ReadingStore::Reader::Decoded &ReadingStore::Reader::load(qint64 i)
{
    const qint64 chunk = i / kChunk;
    for (size_t k = 0; k < m_cache.size(); ++k) {
        if (m_cache[k].chunk == chunk) {
            m_older = 1 - k;
            return m_cache[k];
        }
    }
    Decoded &d = m_cache[m_older];
    m_store->decode(chunk, d.ms, d.value);
    d.chunk = chunk;
    m_older = 1 - m_older;
    return d;
}

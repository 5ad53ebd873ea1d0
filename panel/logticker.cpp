// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/logticker.h"

#include <algorithm>
#include <cmath>

namespace {

// Each mantissa of `digits` times each power of ten from just below the range to just above it.
QVector<double> ticksOf(const QCPRange &range, std::initializer_list<int> digits)
{
    QVector<double> ticks;
    const int first = int(std::floor(std::log10(range.lower))) - 1;
    const int last = int(std::ceil(std::log10(range.upper))) + 1;
    for (int k = first; k <= last; ++k) {
        const double decade = std::pow(10.0, k);
        for (const int d : digits)
            ticks.append(d * decade);
    }
    return ticks;
}

int inside(const QVector<double> &ticks, const QCPRange &range)
{
    int n = 0;
    for (const double t : ticks)
        n += range.contains(t);
    return n;
}

bool sameValue(double a, double b) { return std::abs(a - b) <= 1e-9 * std::abs(b); }

} // namespace

QVector<double> LogTicker::createTickVector(double tickStep, const QCPRange &range)
{
    if (!(range.lower > 0 && range.upper > range.lower))
        return QCPAxisTicker::createTickVector(tickStep, range);
    for (const auto &digits : {std::initializer_list<int>{1}, {1, 2, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}) {
        const QVector<double> ticks = ticksOf(range, digits);
        if (inside(ticks, range) >= 2)
            return ticks;
    }
    return QCPAxisTicker::createTickVector(tickStep, range); // within one digit step: plain steps
}

QVector<double> LogTicker::createSubTickVector(int subTickCount, const QVector<double> &ticks)
{
    if (ticks.size() < 2 || !(ticks.first() > 0))
        return QCPAxisTicker::createSubTickVector(subTickCount, ticks);
    QVector<double> sub;
    for (const double t : ticksOf(QCPRange(ticks.first(), ticks.last()), {1, 2, 3, 4, 5, 6, 7, 8, 9})) {
        if (t <= ticks.first() || t >= ticks.last())
            continue;
        if (std::none_of(ticks.begin(), ticks.end(), [t](double m) { return sameValue(t, m); }))
            sub.append(t);
    }
    return sub;
}

QVector<QString> LogTicker::createLabelVector(const QVector<double> &ticks, const QLocale &locale, QChar formatChar,
                                              int precision)
{
    Q_UNUSED(locale);
    Q_UNUSED(precision);
    // The fewest digits with which every label reads back as its own tick; in the C locale,
    // so that the plot recognises the power of ten ("2e-07" drawn as 2·10⁻⁷). Plain numbers
    // where they are short enough ('g' keeps six digits before it turns to powers).
    const char format = formatChar == QLatin1Char('e') ? 'e' : 'g';
    QVector<QString> labels;
    for (int digits = format == 'e' ? 0 : 6; digits <= 16; ++digits) {
        labels.clear();
        bool exact = true;
        for (const double t : ticks) {
            labels.append(QString::number(t, format, digits));
            exact = exact && sameValue(labels.last().toDouble(), t);
        }
        if (exact)
            break;
    }
    return labels;
}

void fitTickCount(QCPAxis *axis, int labelExtent)
{
    const int length = axis->orientation() == Qt::Horizontal ? axis->axisRect()->width() : axis->axisRect()->height();
    const int spacing = std::max(1, axis->orientation() == Qt::Horizontal ? 2 * labelExtent : 3 * labelExtent);
    axis->ticker()->setTickCount(std::clamp(length / spacing, 2, 8));
}

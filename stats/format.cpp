// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/format.h"

#include <cmath>

namespace {

QString g(double v, int digits)
{
    if (std::isnan(v))
        return QStringLiteral("\u2014");
    return QString::asprintf("%.*g", digits, v);
}

double scaled(double fraction, FractionUnit unit) { return fraction * (unit == FractionUnit::Ppm ? 1e6 : 1e9); }

} // namespace

QString formatValue(double v) { return g(v, 11); }

QString formatSpread(double v) { return g(v, 4); }

QString formatFraction(double fraction, FractionUnit unit) { return g(scaled(fraction, unit), 4); }

QString formatOffset(double fraction, FractionUnit unit)
{
    if (std::isnan(fraction))
        return QStringLiteral("\u2014");
    return QString::asprintf("%+.4g", scaled(fraction, unit));
}

const char *fractionUnitName(FractionUnit unit) { return unit == FractionUnit::Ppm ? "ppm" : "ppb"; }

QString formatSeconds(double s) { return g(s, 6); }

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/confidence.h"

#include "stats/stability.h"

#include <boost/math/distributions/chi_squared.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr qint64 kJMax = 100; // correlation lags summed before the large-M approximations

// Greenhall, "Uncertainty of stability variances based on finite differences" (2003): the
// generalized autocovariance of phase noise alpha ...
double sw(double t, int alpha)
{
    const double a = std::abs(t);
    switch (alpha) {
    case 2: return -a;
    case 1: return a == 0 ? 0 : t * t * std::log(a);
    case 0: return a * a * a;
    case -1: return a == 0 ? 0 : a * a * a * a * std::log(a);
    case -2: return a * a * a * a * a;
    case -3: return a == 0 ? 0 : a * a * a * a * a * a * std::log(a);
    case -4: return a * a * a * a * a * a * a;
    }
    return kNaN;
}

// ... after the averaging filter of F (infinite: no averaging) ...
double sx(double t, double f, int alpha)
{
    if (std::isinf(f))
        return sw(t, alpha + 2);
    return f * f * (2 * sw(t, alpha) - sw(t - 1 / f, alpha) - sw(t + 1 / f, alpha));
}

// ... and after the d-th difference.
double sz(double t, double f, int alpha, int d)
{
    static const double binomial[4][4] = {{1, 0, 0, 0}, {2, 1, 0, 0}, {6, 4, 1, 0}, {20, 15, 6, 1}};
    double s = binomial[d][0] * sx(t, f, alpha);
    for (int k = 1; k <= d; ++k) {
        const double sign = k % 2 ? -1 : 1;
        s += sign * binomial[d][k] * (sx(t - k, f, alpha) + sx(t + k, f, alpha));
    }
    return s;
}

double squared(double v) { return v * v; }

double basicSum(double j, double mTerms, double s, double f, int alpha, int d)
{
    double sum = squared(sz(0, f, alpha, d)) + (1 - j / mTerms) * squared(sz(j / s, f, alpha, d));
    for (qint64 k = 1; k < qint64(j); ++k)
        sum += 2 * (1 - double(k) / mTerms) * squared(sz(double(k) / s, f, alpha, d));
    return sum;
}

// Greenhall's tables of (a0, a1) for large M, rows alpha = 2 .. -2, columns d = 1 .. 3.
struct Pair
{
    double a0, a1;
};
constexpr Pair kModified[5][3] = {
    {{2.0 / 3, 1.0 / 3}, {7.0 / 9, 0.5}, {22.0 / 25, 2.0 / 3}},
    {{0.840, 0.345}, {0.997, 0.616}, {1.141, 0.843}},
    {{1.079, 0.368}, {1.033, 0.607}, {1.184, 0.848}},
    {{kNaN, kNaN}, {1.048, 0.534}, {1.180, 0.816}},
    {{kNaN, kNaN}, {1.302, 0.535}, {1.175, 0.777}}};
constexpr Pair kUnmodified[5][3] = {
    {{1.5, 0.5}, {35.0 / 18, 1}, {231.0 / 100, 1.5}},
    {{78.6, 25.2}, {790, 410}, {9950, 6520}},
    {{2.0 / 3, 1.0 / 6}, {2.0 / 3, 1.0 / 3}, {7.0 / 9, 0.5}},
    {{kNaN, kNaN}, {0.852, 0.375}, {0.997, 0.617}},
    {{kNaN, kNaN}, {1.079, 0.368}, {1.033, 0.607}}};
constexpr Pair kFlickerPhase[3] = {{6.0, 4.0}, {15.23, 12.0}, {47.8, 40.0}}; // b0, b1

// The edf of a variance of d-th differences of averages over m, filter F (1 modified, m not),
// stride S (m overlapping, 1 not), resting on M terms.
double greenhall(int alpha, int d, double m, double f, double s, double mTerms)
{
    if (mTerms < 1 || alpha + 2 * d <= 1)
        return kNaN;
    const double j = std::min(mTerms, (d + 1) * s);
    const double r = mTerms / s;
    const bool modified = f == 1 && m > 1;
    const auto exact = [&](double fUsed) {
        return 1 / (basicSum(j, mTerms, s, fUsed, alpha, d) / (std::pow(sz(0, fUsed, alpha, d), 2) * mTerms));
    };
    const auto late = [&](double fUsed) { // J beyond J_max: the sum over J_max at a scaled stride
        const double sPrime = double(kJMax) / r;
        return 1 / (basicSum(double(kJMax), double(kJMax), sPrime, fUsed, alpha, d)
                    / (std::pow(sz(0, fUsed, alpha, d), 2) * double(kJMax)));
    };
    const Pair *row = nullptr;
    if (modified) {
        if (j <= double(kJMax))
            return exact(1);
        row = &kModified[2 - alpha][d - 1];
        if (r > d + 1)
            return 1 / ((row->a0 - row->a1 / r) / r);
        return late(1);
    }
    if (alpha <= 0) {
        // Each reading is the phase difference over its interval: phase sampled at points,
        // with no averaging filter of its own (F infinite), which at m = 1 gives the exact
        // correlations of the terms of white frequency readings.
        if (j <= double(kJMax))
            return exact(kInfinity);
        row = &kUnmodified[2 - alpha][d - 1];
        if (r > d + 1)
            return 1 / ((row->a0 - row->a1 / r) / r);
        return late(kInfinity);
    }
    if (alpha == 1) {
        const Pair b = kFlickerPhase[d - 1];
        const double scale = std::pow(b.a0 + b.a1 * std::log(m), 2);
        if (j <= double(kJMax))
            return exact(m);
        row = &kUnmodified[2 - alpha][d - 1];
        if (r > d + 1)
            return 1 / ((row->a0 - row->a1 / r) / (scale * r));
        const double sPrime = double(kJMax) / r;
        return 1 / (basicSum(double(kJMax), double(kJMax), sPrime, sPrime, 1, d) / (scale * double(kJMax)));
    }
    // alpha = 2, unmodified
    if (std::ceil(r) > d) {
        const double a0 = std::tgamma(4.0 * d + 1) / std::tgamma(2.0 * d + 1) / std::tgamma(2.0 * d + 1)
                          / std::pow(std::tgamma(2.0 * d + 1) / std::tgamma(d + 1.0) / std::tgamma(d + 1.0), 2);
        return 1 / ((a0 - d / (2.0 * r)) / mTerms);
    }
    return exact(m); // too few terms for the closed form: the sum itself
}

} // namespace

double equivalentDof(Deviation kind, int alpha, qint64 m, qint64 terms, qint64 n)
{
    if (terms <= 0 || m < 1 || alpha < -2 || alpha > 2)
        return kNaN;
    const double dm = double(m);
    double edf = kNaN;
    switch (kind) {
    case Deviation::Adev: edf = greenhall(alpha, 2, dm, dm, 1, double(terms)); break;
    case Deviation::Oadev: edf = greenhall(alpha, 2, dm, dm, dm, double(terms)); break;
    case Deviation::Mdev:
    case Deviation::Tdev: edf = greenhall(alpha, 2, dm, 1, dm, double(terms)); break;
    case Deviation::Hdev: edf = greenhall(alpha, 3, dm, dm, 1, double(terms)); break;
    case Deviation::Ohdev: edf = greenhall(alpha, 3, dm, dm, dm, double(terms)); break;
    case Deviation::Totdev: {
        // b T / tau - c, T / tau = n / m (white, flicker, random-walk frequency noise).
        static const Pair kTotal[3] = {{1.50, 0.0}, {1.17, 0.22}, {0.93, 0.36}};
        if (alpha <= 0) {
            const Pair p = kTotal[-alpha];
            edf = p.a0 * double(n) / dm - p.a1;
        } else {
            edf = greenhall(alpha, 2, dm, dm, dm, double(terms));
        }
        break;
    }
    }
    return std::isfinite(edf) && edf > 0 ? edf : kNaN;
}

Interval chiSquaredInterval(double value, double edf, double confidence)
{
    if (!(edf > 0) || !std::isfinite(edf) || !std::isfinite(value) || !(confidence > 0 && confidence < 1))
        return {kNaN, kNaN};
    try {
        const boost::math::chi_squared chi(edf);
        const double upperQuantile = boost::math::quantile(chi, (1 + confidence) / 2);
        const double lowerQuantile = boost::math::quantile(chi, (1 - confidence) / 2);
        return {value * std::sqrt(edf / upperQuantile),
                lowerQuantile > 0 ? value * std::sqrt(edf / lowerQuantile) : kInfinity};
    } catch (const std::exception &) {
        return {kNaN, kNaN};
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/noise.h"

#include <cmath>
#include <vector>

namespace {

constexpr qint64 kLag1Points = 30; // below this the autocorrelation scatters too much
constexpr qint64 kB1Points = 8;    // and below this the variance ratio

// Lag-1 autocorrelation of the series (NaN for missing): pairs with both present.
double lag1(const std::vector<double> &z)
{
    double sum = 0;
    qint64 count = 0;
    for (const double v : z) {
        if (!std::isnan(v)) {
            sum += v;
            ++count;
        }
    }
    if (count < 2)
        return std::nan("");
    const double mean = sum / double(count);
    double num = 0, den = 0;
    for (size_t i = 0; i < z.size(); ++i) {
        if (std::isnan(z[i]))
            continue;
        den += (z[i] - mean) * (z[i] - mean);
        if (i + 1 < z.size() && !std::isnan(z[i + 1]))
            num += (z[i] - mean) * (z[i + 1] - mean);
    }
    return den > 0 ? num / den : std::nan("");
}

std::vector<double> differenced(const std::vector<double> &z)
{
    std::vector<double> d;
    for (size_t i = 1; i < z.size(); ++i)
        d.push_back(z[i] - z[i - 1]);
    return d;
}

int nearestAlpha(double p)
{
    return int(std::lround(std::max(-2.0, std::min(2.0, p))));
}

// The expected B1 of N averages for mu = -alpha - 1 (flicker frequency: mu = 0).
double expectedB1(double n, int mu)
{
    if (mu == 0)
        return n * std::log(n) / (2 * (n - 1) * std::log(2.0));
    return n * (1 - std::pow(n, mu)) / (2 * (n - 1) * (1 - std::pow(2.0, mu)));
}

} // namespace

const char *noiseName(int alpha)
{
    switch (alpha) {
    case 2: return "WPM";
    case 1: return "FPM";
    case 0: return "WFM";
    case -1: return "FFM";
    case -2: return "RWFM";
    }
    return "";
}

std::optional<NoiseType> identifyNoise(std::span<const double> y, qint64 m,
                                       std::optional<double> modifiedToAllan)
{
    if (m < 1)
        return std::nullopt;
    std::vector<double> z;
    qint64 present = 0;
    for (qint64 start = 0; start + m <= qint64(y.size()); start += m) {
        double sum = 0;
        for (qint64 i = start; i < start + m; ++i)
            sum += y[size_t(i)];
        z.push_back(sum / double(m));
        present += !std::isnan(z.back());
    }
    if (present < kB1Points)
        return std::nullopt;
    // Less their mean, which keeps the digits of averages near 1e7 and leaves no slope in
    // the phase below.
    double mean = 0;
    for (const double v : z)
        mean += std::isnan(v) ? 0 : v;
    mean /= double(present);
    for (double &v : z)
        v -= mean;

    if (present >= kLag1Points) {
        // Riley and Greenhall, on the phase at every m-th reading (the averages summed; a
        // missing one adds nothing): difference until the series is stationary enough
        // (delta below 1/4); alpha = 2 - 2 (delta + d). Phase rather than frequency keeps
        // white and flicker phase noise near delta = 0, where the estimate is steady.
        std::vector<double> x{0};
        for (const double v : z)
            x.push_back(x.back() + (std::isnan(v) ? 0 : v));
        for (int d = 0;; ++d) {
            const double r1 = lag1(x);
            const double delta = r1 / (1 + r1);
            if (!std::isnan(delta) && (delta < 0.25 || d >= 2))
                return NoiseType{nearestAlpha(2 - 2 * (delta + d)), NoiseType::Method::Lag1};
            if (std::isnan(delta) || d >= 2)
                break;
            x = differenced(x);
        }
        return std::nullopt;
    }

    mean = 0; // of the centred averages: near 0, kept for the variance
    for (const double v : z)
        mean += std::isnan(v) ? 0 : v;
    mean /= double(present);
    double variance = 0, allan = 0;
    qint64 pairs = 0;
    for (size_t i = 0; i < z.size(); ++i) {
        if (std::isnan(z[i]))
            continue;
        variance += (z[i] - mean) * (z[i] - mean);
        if (i + 1 < z.size() && !std::isnan(z[i + 1])) {
            allan += (z[i + 1] - z[i]) * (z[i + 1] - z[i]);
            ++pairs;
        }
    }
    if (pairs == 0 || allan <= 0)
        return std::nullopt;
    const double n = double(present);
    const double b1 = (variance / (n - 1)) / (allan / (2 * double(pairs)));
    // The mu whose expected ratio lies nearest on a log scale.
    int bestMu = -2;
    double bestDistance = INFINITY;
    for (const int mu : {-2, -1, 0, 1}) {
        const double distance = std::abs(std::log(b1 / expectedB1(n, mu)));
        if (distance < bestDistance) {
            bestDistance = distance;
            bestMu = mu;
        }
    }
    int alpha = -bestMu - 1;
    if (bestMu == -2) {
        // White and flicker phase noise share B1; MVAR / AVAR tells them apart: about 1/m for
        // white phase noise, about 1/2 and more for flicker.
        alpha = 2;
        if (modifiedToAllan && m >= 4 && *modifiedToAllan > std::sqrt(0.5 / double(m)))
            alpha = 1;
    }
    return NoiseType{alpha, NoiseType::Method::B1};
}

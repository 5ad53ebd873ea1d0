// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the statistics: a reading added (constant time, whatever came before), the whole
// Allan table of 1,000,000 readings (target: well under a second), and the stability table of
// every kind at decade taus with noise types and intervals (target: 1 s for 1,000,000).
//   build-rel/bench/bench_stats

#include "stats/allan.h"
#include "stats/series.h"
#include "stats/stability.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Readings of a 10 MHz counter at 10 a second with white noise and a few missing ones.
void fill(std::vector<double> &times, std::vector<double> &values, size_t n)
{
    std::mt19937_64 rng(1);
    std::normal_distribution<double> noise(0, 1e-3);
    double t = 0;
    for (size_t i = 0; i < n; ++i) {
        t += (i % 100000 == 99999) ? 0.3 : 0.1;
        times.push_back(t);
        values.push_back(1e7 + noise(rng));
    }
}

void BM_AllanTable(benchmark::State &state)
{
    std::vector<double> times, values;
    fill(times, values, size_t(state.range(0)));
    size_t points = 0;
    for (auto _ : state) {
        const AllanTable t = allanTable(times, values);
        points = t.points.size();
        benchmark::DoNotOptimize(t.points.data());
    }
    state.counters["tau_rows"] = double(points);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllanTable)->Arg(1000)->Arg(1'000'000)->ArgName("readings")->Unit(benchmark::kMillisecond);

void BM_StabilityTable(benchmark::State &state)
{
    std::vector<double> times, values;
    fill(times, values, size_t(state.range(0)));
    StabilityOptions options;
    options.taus.kind = TauChoice::Kind::Decade;
    size_t rows = 0;
    for (auto _ : state) {
        const StabilityTable t = stabilityTable(times, values, options);
        rows = t.rows.size();
        benchmark::DoNotOptimize(t.rows.data());
    }
    state.counters["tau_rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StabilityTable)->Arg(1000)->Arg(1'000'000)->ArgName("readings")->Unit(benchmark::kMillisecond);

// One display line parsed and added, after 1,000 and after 1,000,000 readings.
void BM_AddLine(benchmark::State &state)
{
    SeriesSplitter s(1);
    for (qint64 i = 0; i < state.range(0); ++i)
        s.add(0.1 * double(i), 1e7 + double(i % 7), Unit{"MHz", Quantity::Frequency, 1e6});
    const QByteArray lines[] = {"F  10.000001 MHz", "F  10.000003 MHz", "F   9.999998 MHz"};
    double t = 0.1 * double(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        s.addLine(t, lines[i++ % 3]);
        t += 0.1;
    }
}
BENCHMARK(BM_AddLine)->Arg(1000)->Arg(1'000'000)->ArgName("before");

} // namespace

BENCHMARK_MAIN();

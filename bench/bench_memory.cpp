// SPDX-License-Identifier: GPL-3.0-or-later
// A week-long run in the statistics window's model: 10,000,000 display lines (27 hours at 107
// a second) fed to StatsModel, with the resident memory it grew by (target: at most 64 MB),
// the time per line in the first and the last million (constant: adding is O(1) amortised),
// and the whole stability table (every kind, decade taus, degrees of freedom, noise type) of
// 1,000,000 readings (target: at most 1 s); also of 10,000,000, whose transient memory
// (the grid and its sums, about 40 bytes a reading while it is computed) GNU time shows:
//   build-rel/bench/bench_memory
//   /usr/bin/time -f %M build-rel/bench/bench_memory --benchmark_filter=TableOf/readings:10000000

#include "stats/stability.h"
#include "stats/statsmodel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <fstream>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kLinesPerSecond = 107;

double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// Lines of a 10 MHz counter with white noise of a few counts in its last digit, from a pool
// large enough that the values do not repeat in any pattern the store could exploit.
std::vector<QByteArray> linePool()
{
    std::mt19937_64 rng(274);
    std::normal_distribution<double> noise(0, 3);
    std::vector<QByteArray> pool;
    pool.reserve(1 << 16);
    for (int i = 0; i < (1 << 16); ++i) {
        const double hz = 1e7 + std::round(noise(rng));
        pool.push_back("F  " + QByteArray::number(hz / 1e6, 'f', 6) + " MHz");
    }
    return pool;
}

void feed(StatsModel &m, const std::vector<QByteArray> &pool, qint64 from, qint64 to)
{
    for (qint64 i = from; i < to; ++i)
        m.addLine(double(i) / kLinesPerSecond, pool[size_t(i) & (pool.size() - 1)]);
}

void BM_TenMillionReadings(benchmark::State &state)
{
    const std::vector<QByteArray> pool = linePool();
    constexpr qint64 kReadings = 10'000'000;
    constexpr qint64 kMillion = 1'000'000;
    for (auto _ : state) {
        StatsModel m;
        m.startLive();
        const double before = residentBytes();
        QElapsedTimer timer;
        timer.start();
        feed(m, pool, 0, kMillion);
        const double firstNs = double(timer.nsecsElapsed()) / double(kMillion);
        feed(m, pool, kMillion, kReadings - kMillion);
        timer.restart();
        feed(m, pool, kReadings - kMillion, kReadings);
        const double lastNs = double(timer.nsecsElapsed()) / double(kMillion);
        const double grown = residentBytes() - before;
        const Series *s = m.shown();
        state.counters["readings"] = double(s ? s->size() : 0);
        state.counters["rss_growth_MB"] = grown / 1e6;
        state.counters["rss_bytes_per_reading"] = grown / double(kReadings);
        state.counters["store_MB"] = s ? double(s->readings().bytes()) / 1e6 : 0;
        state.counters["value_exceptions"] = s ? double(s->readings().valueExceptions()) : 0;
        state.counters["time_exceptions"] = s ? double(s->readings().timeExceptions()) : 0;
        state.counters["add_ns_first_1M"] = firstNs;
        state.counters["add_ns_last_1M"] = lastNs;
    }
}
BENCHMARK(BM_TenMillionReadings)->Iterations(1)->Unit(benchmark::kSecond);

// The table the window computes at each refresh, from the model's store.
void BM_TableOf(benchmark::State &state)
{
    const std::vector<QByteArray> pool = linePool();
    StatsModel m;
    m.startLive();
    feed(m, pool, 0, state.range(0));
    StabilityOptions options;
    options.taus.kind = TauChoice::Kind::Decade;
    size_t rows = 0, fromBlocks = 0;
    for (auto _ : state) {
        const StabilityTable t = m.shown()->stability(options);
        rows = t.rows.size();
        fromBlocks = size_t(std::count_if(t.rows.begin(), t.rows.end(), [](const StabilityRow &r) { return r.fromBlockAverages; }));
        benchmark::DoNotOptimize(t.rows.data());
    }
    state.counters["tau_rows"] = double(rows);
    state.counters["rows_from_blocks"] = double(fromBlocks);
}
BENCHMARK(BM_TableOf)->Arg(1'000'000)->Arg(10'000'000)->ArgName("readings")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

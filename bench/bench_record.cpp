// SPDX-License-Identifier: GPL-3.0-or-later
// What a long recording costs: heap per record held in memory until the recording ends, the
// time to add one, and the time to put one into the journal on disk (written and synced, so
// that a crash or a power loss loses at most the record being written).
//   build-rel/bench/bench_record [--benchmark_filter=...]
// QV274_JOURNAL_DIR chooses the folder of the journal benchmark (default: the temp folder);
// point it at the disk the user's data folder is on to measure that disk.

#include "controller/recordjournal.h"
#include "controller/recordlog.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// A record as the counter gives it at 100 lines a second: the time advances 10 ms a line.
QString clockAt(int i) { return clockText(QTime(9, 0).addMSecs(10 * i)); }

size_t heapInUse() { return mallinfo2().uordblks; }

// 100 lines a second: 30,000 records are five minutes, 360,000 an hour.
void BM_RecordMemory(benchmark::State &state)
{
    const int records = int(state.range(0));
    double perRecord = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        {
            RecordLog log;
            log.start();
            for (int i = 0; i < records; ++i)
                log.add(clockAt(i), "10.000003");
            perRecord = double(heapInUse() - before) / records;
            benchmark::DoNotOptimize(log.count());
        }
    }
    state.counters["bytes_per_record"] = perRecord;
    state.counters["file_bytes_per_record"] = double(QByteArray("12345;9:12:34,560;10,000003\r\n").size());
}
BENCHMARK(BM_RecordMemory)->Arg(30'000)->Arg(360'000)->ArgName("records")->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_AddRecord(benchmark::State &state)
{
    RecordLog log;
    log.start();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(log.add(clockAt(i++), "10.000003"));
}
BENCHMARK(BM_AddRecord);

// One record into the journal, written and synced: what a receive event pays per chunk.
void BM_JournalAppend(benchmark::State &state)
{
    const QByteArray folderEnv = qgetenv("QV274_JOURNAL_DIR");
    QTemporaryDir dir(folderEnv.isEmpty() ? QDir::tempPath() + "/bench_record-XXXXXX"
                                          : QString::fromLocal8Bit(folderEnv) + "/bench_record-XXXXXX");
    auto created = RecordJournal::create(dir.path(), QDateTime::currentDateTime());
    if (!created.ok()) {
        state.SkipWithError(qPrintable(created.error()));
        return;
    }
    const std::unique_ptr<RecordJournal> journal = std::move(*created);
    const QByteArray record = "12345;9:12:34,560;10,000003\r\n";
    for (auto _ : state) {
        if (const auto appended = journal->append(record); !appended.ok()) {
            state.SkipWithError(qPrintable(appended.error()));
            break;
        }
    }
    journal->remove();
}
BENCHMARK(BM_JournalAppend)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

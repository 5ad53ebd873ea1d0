// SPDX-License-Identifier: GPL-3.0-or-later
// What the statistics window costs the UI thread at 107 display lines a second: its CPU time
// over the same feed with the window closed and open, fresh (readings since its reset) and
// showing a recording of an hour's readings (target: at most 1 % of a core more than closed).
// Run headless:
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_statswindow [--benchmark_min_time=...]
#include "panel/mainwindow.h"
#include "panel/statswindow.h"
#include "tests/support/pty.h"
#include "toolkit/boxpresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "bench/qtbenchmain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <ctime>

namespace {

constexpr double kLinesPerSecond = 107;
constexpr int kSeconds = 20;

double threadCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QByteArray line(long i)
{
    // Every line differs from the one before, as a counter's last digits do.
    return "F  " + QByteArray::number(10 + double(i % 997) * 1e-6, 'f', 6) + " MHz\r\n";
}

// The UI thread's share of a core while a writer thread sends lines at `rate` for `seconds`,
// and the share the statistics window counted as its own work.
struct Share
{
    double ui = 0;
    double window = 0;
};

Share uiShare(Pty &pty, double rate, int seconds, long &sent, const StatsWindow *w = nullptr)
{
    std::atomic<bool> done{false};
    std::thread writer([&] {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        long i = 0;
        while (Clock::now() - start < std::chrono::seconds(seconds)) {
            pty.send(line(sent + i));
            ++i;
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(i / rate)));
        }
        sent += i;
        done = true;
    });
    const double cpu0 = threadCpuSeconds();
    const qint64 work0 = w ? w->workNs() : 0;
    QElapsedTimer wall;
    wall.start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    Share share{(threadCpuSeconds() - cpu0) / elapsed, w ? double(w->workNs() - work0) / 1e9 / elapsed : 0};
    writer.join();
    return share;
}

// No one to answer a box: a question gets its destructive answer where it has one (the
// recording whose save was cancelled is thrown away: nothing kept), else its escape answer.
class Unattended : public BoxPresenter
{
public:
    void error(const QString &, QWidget *) override {}
    void information(const QString &, QWidget *) override {}
    int ask(const BoxQuestion &question, QWidget *) override
    {
        for (const BoxQuestion::Answer &a : question.answers) {
            if (a.role == QMessageBox::DestructiveRole)
                return a.answer;
        }
        return question.escapeAnswer;
    }
};

struct Rig
{
    QTemporaryDir dir;
    Pty pty;
    TForm1 form{nullptr, dir.filePath("settings.ini"), WindowServices{SystemSerialPorts::instance(), std::make_shared<Unattended>()}};
    long sent = 0;

    bool open()
    {
        form.setSaveDialog([](QWidget *, const QString &) { return QString(); }); // no dialog
        form.show();
        form.findChild<QComboBox *>("sComboBox1")->setEditText(pty.path);
        form.findChild<QPushButton *>("Button1")->click();
        return form.link().isOpen();
    }
    StatsWindow *stats()
    {
        form.statsItem()->click();
        return form.statsWindow();
    }
    // Lines as fast as the program takes them in, to record many at once.
    void preload(long count)
    {
        for (long i = 0; i < count; i += 64) {
            QByteArray chunk;
            for (long k = 0; k < 64; ++k)
                chunk += line(sent++);
            while (!pty.send(chunk))
                QCoreApplication::processEvents();
            const qint64 target = form.controller().bytesReceived();
            while (form.controller().bytesReceived() < target + chunk.size())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
};

void BM_StatsWindowAt107LinesPerSecond(benchmark::State &state)
{
    for (auto _ : state) {
        Rig rig;
        if (!rig.open()) {
            state.SkipWithError("cannot open the pseudo-terminal");
            return;
        }
        const Share closed = uiShare(rig.pty, kLinesPerSecond, kSeconds, rig.sent);
        StatsWindow *w = rig.stats();
        const Share open = uiShare(rig.pty, kLinesPerSecond, kSeconds, rig.sent, w);
        // A recording of an hour's readings at 107 a second shown, then the same feed again.
        w->findChild<QRadioButton *>("SourceRecording")->click();
        rig.form.controller().setRecording(true);
        rig.preload(long(kLinesPerSecond * 3600));
        const Share hour = uiShare(rig.pty, kLinesPerSecond, kSeconds, rig.sent, w);
        const double readings = double(w->model().shown() ? w->model().shown()->size() : 0);
        w->close();
        const Share closedAgain = uiShare(rig.pty, kLinesPerSecond, kSeconds, rig.sent, w);
        // The UI thread with the window closed and open (the difference drowns in the noise of
        // a busy machine), and the window's own work, which does not.
        state.counters["ui_closed_pct"] = 100 * closed.ui;
        state.counters["ui_open_pct"] = 100 * open.ui;
        state.counters["ui_open_1h_pct"] = 100 * hour.ui;
        state.counters["ui_closed_again_pct"] = 100 * closedAgain.ui;
        state.counters["window_pct"] = 100 * open.window;
        state.counters["window_1h_pct"] = 100 * hour.window;
        state.counters["window_closed_pct"] = 100 * closedAgain.window;
        state.counters["readings_1h"] = readings;
        rig.form.controller().setRecording(false); // the save dialog is cancelled: nothing kept
    }
}
BENCHMARK(BM_StatsWindowAt107LinesPerSecond)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) { return runWidgetBenchmarks(argc, argv); }

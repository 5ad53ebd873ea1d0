// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the skin while panel receives a line every 9.4 ms: the time to apply a skin to
// the main window and the settings window, beside one full repaint of the main window, in
// one run. Run headless:  QT_QPA_PLATFORM=offscreen build-rel/bench/bench_skin
#include "panel/mainwindow.h"
#include "panel/settingswindow.h"
#include "toolkit/skins.h"

#include <QApplication>
#include <QTemporaryDir>

#include "bench/qtbenchmain.h"

#include <benchmark/benchmark.h>

namespace {

struct Windows
{
    QTemporaryDir folder;
    TForm1 main{nullptr, folder.filePath("settings qv-274cp.ini")};
    Windows()
    {
        main.show();
        main.settingsWindow()->show(); // both windows on screen, as when a skin is picked
        QCoreApplication::processEvents();
    }
};

Windows &windows()
{
    static Windows w;
    return w;
}

// Two skins in turn, so that every iteration really restyles; the paints it causes included.
void BM_ApplySkinToBothWindows(benchmark::State &state)
{
    Windows &w = windows();
    const QStringList pair{"XPLuna (internal)", "Black Box (internal)"};
    int i = 0;
    for (auto _ : state) {
        w.main.skins().setSkinName(pair[i++ % 2]);
        w.main.skins().reload();
        w.main.repaint();
        w.main.settingsWindow()->repaint();
    }
}
BENCHMARK(BM_ApplySkinToBothWindows)->Unit(benchmark::kMillisecond);

void BM_RepaintMainWindow(benchmark::State &state)
{
    Windows &w = windows();
    for (auto _ : state)
        w.main.repaint();
}
BENCHMARK(BM_RepaintMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runWidgetBenchmarks(argc, argv); }

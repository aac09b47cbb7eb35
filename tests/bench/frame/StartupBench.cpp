// Median time to create and show the main window with all 66 pages on the
// offscreen platform, the driver on the emulated register. Settings and data
// go to a temp folder.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

#include "platform/Dialogs.h"
#include "support/BenchMain.h"
#include "testbench/frame/fmuMain.h"
#include "testbench/frame/untDriver.h"
#include "testbench/program/PageTable.h"

static void BM_MainWindowStartup(benchmark::State &state)
{
    for (auto _ : state) {
        auto form = std::make_unique<TfmMain>(PageTable());
        form->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        form.reset(); // saving and freeing the driver are not start-up
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowStartup)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    Dialogs::ScopedAnswerer answers; // nothing modal may block a run
    return RunBenchmarksInTempHome<QApplication>(argc, argv);
}

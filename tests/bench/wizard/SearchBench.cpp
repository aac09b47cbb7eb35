// Sixteen emulated ports whose registers answer only at the last of the ten
// rates, every wrong rate a set silence: the time until every port is done
// with all searchers at once, and with the same probes port after port. The
// ratio should approach the port count. Settings go to a temp folder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <thread>
#include <vector>

#include "kelvo/emulator/Bench.h"
#include "support/BenchMain.h"
#include "wizard/search/KelvoSearchDevice.h"
#include "wizard/search/SerialPorts.h"

namespace {

constexpr int PortCount = 16;
constexpr int SilenceMs = 10;

std::unique_ptr<TKelvoSearchDevice> Searcher(int com)
{
    auto s = std::make_unique<TKelvoSearchDevice>();
    s->SetParams({com, 0, 300});
    return s;
}

void WaitDone(const TKelvoSearchDevice &s)
{
    while (!s.GetState().Finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Place()
{
    Bench &bench = Bench::Instance();
    bench.Clear();
    bench.SetWrongRateSilence(SilenceMs);
    for (int com = 1; com <= PortCount; ++com)
        bench.Place(BenchConnection::Serial(com, TKelvoBaudrate::BaudrateToCode(2400)));
}

} // namespace

static void BM_SearchAllAtOnceBesidePortAfterPort(benchmark::State &state)
{
    Place();
    double parallelMs = 0, serialMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::unique_ptr<TKelvoSearchDevice>> all;
        for (int com = 1; com <= PortCount; ++com) {
            all.push_back(Searcher(com));
            all.back()->Search();
        }
        for (const auto &s : all)
            WaitDone(*s);
        parallelMs += timer.nsecsElapsed() / 1e6;
        all.clear();

        timer.restart();
        for (int com = 1; com <= PortCount; ++com) {
            auto s = Searcher(com);
            s->Search();
            WaitDone(*s);
        }
        serialMs += timer.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["all_at_once_ms"] = parallelMs / n;
    state.counters["port_after_port_ms"] = serialMs / n;
    state.counters["ratio"] = serialMs / parallelMs;
    state.counters["ports"] = PortCount;
}
BENCHMARK(BM_SearchAllAtOnceBesidePortAfterPort)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunBenchmarksInTempHome<QCoreApplication>(argc, argv);
}

// Requests per second of the connection test's default request
// (GetDeviceMetrics, one session a pass, as its worker sends it) through the
// stand-in against the emulated register, beside the same request run on
// the register directly in the same run. The ratio is the stand-in's own
// cost per request: locking, property proxies, finding the bench's device.
// Settings go to a temp folder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/Bench.h"
#include "support/BenchMain.h"

namespace {

constexpr int RequestsPerRound = 20000;

} // namespace

static void BM_ConnectionTestRequestThroughTheStandInBesideDirect(benchmark::State &state)
{
    Bench::Instance().Reset();
    TKelvo driver;
    std::shared_ptr<EmulatedRegister> reg = Bench::Instance().DefaultRegister();
    KelvoState direct;
    direct.Password = 30;
    double standInNs = 0, directNs = 0;
    int failures = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < RequestsPerRound; ++i) {
            auto s = driver.session();
            failures += driver.GetDeviceMetrics() != 0;
        }
        standInNs += double(timer.nsecsElapsed());

        timer.restart();
        for (int i = 0; i < RequestsPerRound; ++i)
            failures += reg->execute(KelvoOp::GetDeviceMetrics, direct) != 0;
        directNs += double(timer.nsecsElapsed());
    }
    const double requests = double(state.iterations()) * RequestsPerRound;
    const double standInRate = requests / (standInNs / 1e9);
    const double directRate = requests / (directNs / 1e9);
    state.counters["stand_in_req_per_s"] = standInRate;
    state.counters["direct_req_per_s"] = directRate;
    state.counters["ratio"] = directRate / standInRate;
    state.counters["stand_in_ns_per_req"] = (standInNs - directNs) / requests;
    state.counters["failures"] = failures;
}
BENCHMARK(BM_ConnectionTestRequestThroughTheStandInBesideDirect)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    return RunBenchmarksInTempHome<QCoreApplication>(argc, argv);
}

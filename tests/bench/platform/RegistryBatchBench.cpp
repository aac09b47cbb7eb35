// Saving 2,000 values into a settings file: every value written on its own
// (a file rewrite and sync each) against one batch (one rewrite and sync).
// The settings go to a temp folder.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "platform/Registry.h"

namespace {

constexpr int kValues = 2000;

void SaveAll(TRegistry &reg, int round)
{
    for (int i = 0; i < kValues; ++i)
        reg.WriteInteger(QStringLiteral("fmMain.pnlMain.Value%1").arg(i), i + round);
}

// Each round saves every value again, in one batch or one by one.
void Save(benchmark::State &state, bool inBatch)
{
    QTemporaryDir dir;
    TRegistry::SetStorageFolder(dir.path());
    {
        TRegistry reg;
        reg.OpenKey(QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests\\Kelvo\\A4\\Param"), true);
        int round = 0;
        for (auto _ : state) {
            if (inBatch) {
                TRegistryBatch batch;
                SaveAll(reg, ++round);
                batch.Commit();
            } else {
                SaveAll(reg, ++round);
            }
        }
    }
    TRegistry::SetStorageFolder(QString());
}

void BM_SaveOneByOne(benchmark::State &state)
{
    Save(state, false);
}

void BM_SaveInOneBatch(benchmark::State &state)
{
    Save(state, true);
}

} // namespace

BENCHMARK(BM_SaveOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveInOneBatch)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The read-out report of 2,500 and 10,000 emulated documents (with its files
// and confirmations) beside the bare driver reads of the same documents in
// the same run: find, request and every block. Run by hand:
//   readout_export_bench --benchmark_repetitions=3
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "kelvo/emulator/Bench.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "support/kelvo/FilledStorage.h"
#include "support/BenchMain.h"
#include "support/kelvo/KelvoEnv.h"
#include "testbench/frame/untDriver.h"
#include "testbench/pages/fiscal-storage/fn.unloadarhive.h"

namespace {

int g_filled = 0;

// A fresh register holding count documents (refilled only when count changes).
void Storage(int count)
{
    if (g_filled == count)
        return;
    ResetKelvoEnvironment();
    FreeDriver();
    FillStorage(*Bench::Instance().DefaultRegister(), Driver(), count);
    g_filled = count;
}

void BM_Export(benchmark::State &state)
{
    const int count = int(state.range(0));
    Storage(count);
    QTemporaryDir dir;
    for (auto _ : state) {
        const TUploadOutcome outcome = UploadFNArhive(Driver(), dir.filePath("report"));
        if (!outcome.Succeeded())
            state.SkipWithError("the export did not complete");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_DriverReads(benchmark::State &state)
{
    const int count = int(state.range(0));
    Storage(count);
    TDriver &d = Driver();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (int n = 1; n <= count; ++n) {
            d.DocumentNumber = n;
            d.FNFindDocument();
            d.DocumentNumber = n;
            if (d.DocumentType == 1) {
                d.RegistrationNumber = 1;
                d.TagNumber = 65535;
                d.RequestDocumentType = 1;
                d.FNRequestRegistrationTLV();
            } else {
                d.RequestDocumentType = 0;
                d.FNRequestFiscalDocumentTLV();
            }
            while (d.FNReadFiscalDocumentTLV() == 0)
                bytes += QString(d.TLVData).size();
            d.DocumentNumber = n;
            d.FNGetOFDTicketByDocNumber();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Same sizes, reads first: each pair runs on the same filled storage.
BENCHMARK(BM_DriverReads)->Arg(2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(2500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverReads)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarksInTempHome<QApplication>(argc, argv, FreeDriver);
}

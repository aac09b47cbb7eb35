// Parsing and rendering of a synthetic read-out archive (10,000 receipts at
// 1x, about 4 MB, and 4x), beside a plain memcpy of the same bytes; a
// summary of MB/s and of the ratios to memcpy follows the table, then the
// peak heap of one 4x parse. Run by hand, with repetitions on a busy machine:
//   fiscal_data_bench --benchmark_repetitions=5
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testbench/fiscal-data/FormatTLV.h"
#include "testbench/fiscal-data/TLVParser.h"

// The heap in use while tracking is on, from the allocator itself: every
// allocation of the process (Qt's containers included) passes through here.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *p);
}

namespace {

std::atomic<bool> tracking{false};
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void *Allocated(void *p)
{
    if (p && tracking.load(std::memory_order_relaxed)) {
        const long long live = liveBytes += (long long)malloc_usable_size(p);
        long long peak = peakBytes.load();
        while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
        }
    }
    return p;
}

void Freeing(void *p)
{
    if (p && tracking.load(std::memory_order_relaxed))
        liveBytes -= (long long)malloc_usable_size(p);
}

} // namespace

extern "C" {
void *malloc(size_t size)
{
    return Allocated(__libc_malloc(size));
}
void *calloc(size_t count, size_t size)
{
    return Allocated(__libc_calloc(count, size));
}
void *realloc(void *p, size_t size)
{
    Freeing(p);
    void *moved = __libc_realloc(p, size);
    if (!moved && size != 0)
        Allocated(p); // failed: the old block stays
    return Allocated(moved);
}
void *memalign(size_t alignment, size_t size)
{
    return Allocated(__libc_memalign(alignment, size));
}
void *aligned_alloc(size_t alignment, size_t size)
{
    return Allocated(__libc_memalign(alignment, size));
}
int posix_memalign(void **out, size_t alignment, size_t size)
{
    void *p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = Allocated(p);
    return 0;
}
void free(void *p)
{
    Freeing(p);
    __libc_free(p);
}
}

namespace {

QByteArray Item(quint16 tag, const QByteArray &value)
{
    return TFormatTLV::Int2ValueTLV(tag, 2) + TFormatTLV::Int2ValueTLV(value.size(), 2) + value;
}

QByteArray U32(quint32 v)
{
    return TFormatTLV::Int2ValueTLV(v, 4);
}

QByteArray Text(const char *utf8)
{
    return TFormatTLV::ASCII2ValueTLV(QString::fromUtf8(utf8));
}

// One receipt inside its read-out container: header tags, items (each with
// supplier data nested in it), payments and the fiscal sign.
QByteArray Receipt(quint32 number)
{
    QByteArray body;
    body += Item(1054, QByteArray(1, char(1 + number % 4)));
    body += Item(1012, U32(1710505496 + number * 60));
    body += Item(1038, U32(1 + number / 100));
    body += Item(1040, U32(number));
    body += Item(1041, "9999078900012345");
    body += Item(1037, "0000000001023456    ");
    body += Item(1018, "7701234567  ");
    body += Item(1021, Text("Кассир Иванова И.И."));
    body += Item(1055, QByteArray(1, char(1)));
    qint64 total = 0;
    for (int i = 0; i < 3; ++i) {
        const qint64 price = 1000 + (number * 7 + i * 13) % 90000;
        total += price;
        QByteArray position;
        position += Item(1030, Text("Молоко 3,2%"));
        position += Item(1079, TFormatTLV::VLN2ValueTLV(price));
        position += Item(1023, TFormatTLV::FVLN2ValueTLV(10000 + i * 2500));
        position += Item(1043, TFormatTLV::VLN2ValueTLV(price));
        position += Item(1199, QByteArray(1, char(1)));
        position += Item(1212, QByteArray(1, char(1)));
        position += Item(1214, QByteArray(1, char(4)));
        position += Item(1224, Item(1225, Text("ООО Ромашка")) + Item(1171, "+74951234567"));
        body += Item(1059, position);
    }
    body += Item(1020, TFormatTLV::VLN2ValueTLV(total));
    body += Item(1031, TFormatTLV::VLN2ValueTLV(total / 2));
    body += Item(1081, TFormatTLV::VLN2ValueTLV(total - total / 2));
    body += Item(1077, QByteArray("\x00\x01", 2) + U32(0x0A0B0C0D + number));
    return Item(65011, Item(3, body));
}

const QByteArray &Archive(int scale)
{
    static std::vector<QByteArray> archives(8);
    QByteArray &archive = archives.at(size_t(scale));
    if (archive.isEmpty()) {
        for (quint32 i = 0; i < quint32(10000 * scale); ++i)
            archive += Receipt(i);
    }
    return archive;
}

void Report(benchmark::State &state, qsizetype bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_Memcpy(benchmark::State &state)
{
    const QByteArray &archive = Archive(int(state.range(0)));
    std::vector<char> target(size_t(archive.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), archive.constData(), size_t(archive.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    Report(state, archive.size());
}

void BM_Parse(benchmark::State &state)
{
    const QByteArray &archive = Archive(int(state.range(0)));
    TTLVParser parser;
    for (auto _ : state) {
        parser.Parse(archive);
        benchmark::DoNotOptimize(parser.Items().Count());
    }
    Report(state, archive.size());
}

// A parser of its own for every pass: the node store is allocated anew.
void BM_ParseFresh(benchmark::State &state)
{
    const QByteArray &archive = Archive(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto parser = std::make_unique<TTLVParser>();
        state.ResumeTiming();
        parser->Parse(archive);
        benchmark::DoNotOptimize(parser->Items().Count());
        state.PauseTiming();
        parser.reset();
        state.ResumeTiming();
    }
    Report(state, archive.size());
}

void BM_Render(benchmark::State &state)
{
    const QByteArray &archive = Archive(int(state.range(0)));
    TTLVParser parser;
    parser.Parse(archive);
    qsizetype textSize = 0;
    qsizetype capacity = 0;
    for (auto _ : state) {
        const QString text = parser.Items().GetText2(true, QString());
        textSize = text.size();
        capacity = text.capacity();
        benchmark::DoNotOptimize(text.constData());
    }
    Report(state, archive.size());
    state.counters["chars"] = double(textSize);
    // Room reserved for the text beside what it took (the text is written once).
    state.counters["reserved"] = double(capacity) / double(std::max<qsizetype>(textSize, 1));
}

BENCHMARK(BM_Memcpy)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFresh)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The console table, and the time per pass of each benchmark kept for the
// summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // The fastest repetition: the machine is shared, and a busy
            // moment only ever slows a pass down.
            Timing &t = timings[run.run_name.str()];
            const double ms = run.real_accumulated_time / double(run.iterations) * 1000.0;
            if (t.ms == 0 || ms < t.ms)
                t.ms = ms;
            const auto mb = run.counters.find("MB");
            if (mb != run.counters.end())
                t.megabytes = mb->second.value;
        }
    }

    void PrintSummary() const
    {
        std::printf("\nSummary (wall time per pass, fastest repetition of this run)\n");
        std::printf("%-10s %5s %9s %11s %11s %11s\n", "", "scale", "MB", "ms", "MB/s", "x memcpy");
        for (const char *name : {"Memcpy", "Parse", "ParseFresh", "Render"}) {
            for (const int scale : {1, 4}) {
                const Timing *t = Find(name, scale);
                const Timing *base = Find("Memcpy", scale);
                if (!t)
                    continue;
                const double ms = t->Ms();
                std::printf("%-10s %4dx %9.2f %11.3f %11.1f", name, scale, t->megabytes, ms,
                            t->megabytes / (ms / 1000.0));
                if (base)
                    std::printf(" %11.1f", ms / base->Ms());
                std::printf("\n");
            }
        }
        for (const char *name : {"Parse", "ParseFresh", "Render"}) {
            const Timing *one = Find(name, 1);
            const Timing *four = Find(name, 4);
            if (one && four)
                std::printf("%s 4x/1x time: %.2f (linear: 4.00)\n", name, four->Ms() / one->Ms());
        }
    }

private:
    struct Timing
    {
        double ms = 0;
        double megabytes = 0;
        double Ms() const { return ms; }
    };

    const Timing *Find(const char *name, int scale) const
    {
        const auto it = timings.find("BM_" + std::string(name) + "/" + std::to_string(scale));
        return it == timings.end() ? nullptr : &it->second;
    }

    std::map<std::string, Timing> timings;
};

// The most heap that one parse of the 4x archive holds at any moment, by a
// parser made beforehand (its dictionary is not counted).
void PrintParsePeak()
{
    const QByteArray &archive = Archive(4);
    TTLVParser parser;
    liveBytes = 0;
    peakBytes = 0;
    tracking = true;
    parser.Parse(archive);
    tracking = false;
    const double mb = double(peakBytes.load()) / 1e6;
    std::printf("Parse 4x peak heap: %.2f MB for %.2f MB of input (%.2f x input)\n", mb,
                double(archive.size()) / 1e6, mb / (double(archive.size()) / 1e6));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    PrintParsePeak();
    benchmark::Shutdown();
    return 0;
}

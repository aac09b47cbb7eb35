// Parsing and rendering of a synthetic read-out archive (10,000 receipts at
// 1x, about 4 MB), beside a plain memcpy of the same bytes. Run by hand:
//   fiscal_data_bench --benchmark_counters_tabular=true
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "testbench/fiscal-data/FormatTLV.h"
#include "testbench/fiscal-data/TLVParser.h"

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
    const double total = double(state.iterations()) * double(bytes);
    state.SetBytesProcessed(int64_t(total));
    state.counters["MB/s"] = benchmark::Counter(total / 1e6, benchmark::Counter::kIsRate);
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

void BM_Render(benchmark::State &state)
{
    const QByteArray &archive = Archive(int(state.range(0)));
    TTLVParser parser;
    parser.Parse(archive);
    qsizetype textSize = 0;
    for (auto _ : state) {
        const QString text = parser.Items().GetText2(true, QString());
        textSize = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    Report(state, archive.size());
    state.counters["chars"] = double(textSize);
}

BENCHMARK(BM_Memcpy)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Both black-and-white conversions and the dot-row packing of a 576x4000
// picture and of one 4 times taller, beside a plain copy of the same pictures;
// after the runs the ratios to the copy are printed for both sizes: they stay
// about the same when the work is linear in the area.
#include <QImage>
#include <QMap>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "testbench/pages/device/fmuPrintImage.h"

namespace {

QImage Picture(int height)
{
    QImage image(576, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 576; ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (x + y * 3) & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

const QImage &Cached(int height)
{
    static QMap<int, QImage> pictures;
    if (!pictures.contains(height))
        pictures[height] = Picture(height);
    return pictures[height];
}

QMap<QString, double> &Times()
{
    static QMap<QString, double> times;
    return times;
}

template <typename F>
void Run(benchmark::State &state, const char *name, F work)
{
    const QImage &image = Cached(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(work(image));
}

void BM_Copy(benchmark::State &state)
{
    // Every pixel read and written once through the scan lines.
    Run(state, "copy", [](const QImage &i) {
        QImage c(i.size(), i.format());
        for (int y = 0; y < i.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(i.constScanLine(y));
            auto *to = reinterpret_cast<QRgb *>(c.scanLine(y));
            for (int x = 0; x < i.width(); ++x)
                to[x] = from[x];
        }
        return c.width();
    });
}
void BM_Monochrome1(benchmark::State &state)
{
    Run(state, "mono1", [](const QImage &i) { return MonochromeImage(i).width(); });
}
void BM_Monochrome2(benchmark::State &state)
{
    Run(state, "mono2", [](const QImage &i) { return MonochromeImage2(i).width(); });
}
void BM_DotRows(benchmark::State &state)
{
    Run(state, "rows", [](const QImage &i) { return GetImageData(i, 1).size(); });
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            Times()[QString::fromStdString(r.benchmark_name())] = r.GetAdjustedRealTime();
    }
};

} // namespace

BENCHMARK(BM_Copy)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Monochrome1)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Monochrome2)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DotRows)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int h : {4000, 16000}) {
        const double copy = Times().value(QStringLiteral("BM_Copy/%1").arg(h));
        if (copy <= 0)
            continue;
        std::printf("576x%d:", h);
        for (const char *name : {"BM_Monochrome1", "BM_Monochrome2", "BM_DotRows"})
            std::printf(" %s/copy %.1f", name, Times().value(QStringLiteral("%1/%2").arg(QLatin1String(name)).arg(h)) / copy);
        std::printf("\n");
    }
    return 0;
}

// Picture kit timings, each beside the bare Qt call doing the same work, so the
// ratio shows what the kit adds (mask handling, copies).
#include "framework/picture.h"
#include "pictkit/pictkit.h"

#include <QGuiApplication>
#include <QIcon>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>
#include <benchmark/benchmark.h>

namespace {

fw::PicturePtr photo(bool withMask)
{
    static QImage pixels = [] {
        QImage img(3000, 2000, QImage::Format_ARGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = rng.generate() | 0xFF000000u;
        }
        return img;
    }();
    auto p = std::make_shared<fw::Picture>(pixels);
    if (withMask)
        p->Mask(true);
    return p;
}

void BM_QtRotate(benchmark::State& state)
{
    const auto p = photo(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(p->image().transformed(QTransform().rotate(-90)));
}
BENCHMARK(BM_QtRotate)->Unit(benchmark::kMillisecond);

void BM_Rotate90(benchmark::State& state)
{
    const auto p = photo(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(pictkit::Rotate90(*p));
}
BENCHMARK(BM_Rotate90)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QtScaleSmooth(benchmark::State& state)
{
    const auto p = photo(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(p->image().scaled(600, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
BENCHMARK(BM_QtScaleSmooth)->Unit(benchmark::kMillisecond);

void BM_ScaleSmooth(benchmark::State& state)
{
    const auto p = photo(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(pictkit::Scale(*p, 600, 400, true, 0));
}
BENCHMARK(BM_ScaleSmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Drawing a masked picture applies the mask once per draw.
void BM_DrawMasked(benchmark::State& state)
{
    const auto p = photo(state.range(0) != 0);
    const auto target = fw::NewPicture(3000, 2000, 32);
    for (auto _ : state)
        target->Graphics().DrawPicture(p, 0, 0);
}
BENCHMARK(BM_DrawMasked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A folder listing asks for one icon per row: after the first, the cache answers.
void BM_IconCached(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("notes.txt"));
    QFile f(dir.filePath("notes.txt"));
    f.open(QIODevice::WriteOnly);
    f.write("words\n");
    f.close();
    pictkit::IconImageForPath(path, 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(pictkit::IconImageForPath(path, 16));
}
BENCHMARK(BM_IconCached)->Unit(benchmark::kMicrosecond);

void BM_QtIconLookup(benchmark::State& state)
{
    pictkit::IconImageForPath("/", 16); // sets up the theme as the kit does
    for (auto _ : state)
        benchmark::DoNotOptimize(QIcon::fromTheme(QStringLiteral("text-x-generic")).pixmap(16, 16).toImage());
}
BENCHMARK(BM_QtIconLookup)->Unit(benchmark::kMicrosecond);

} // namespace

// Contact-sheet thumbnails: the sheet's decoder (at the drawn size, on worker
// threads) beside the plain way doing the same work in the same run (each
// picture decoded at full size on one thread, then scaled to fit).
//
// Args: thumbnail size, and 0 for JPEG photos, 1 for PNG pictures.
// BM_WholeSheet times the rebuild in the real main window up to its first
// screen drawn (listing, decoding, fitting, drawing) on the same JPEG photos.

#include "app/app.h"
#include "app/fitting.h"
#include "app/globals.h"
#include "controls/canvasavecimage.h"
#include "framework/appfolder.h"
#include "framework/gui.h"
#include "framework/testing.h"
#include "mainwindow/windowprincipale.h"
#include "framework/picture.h"
#include "pictkit/pictkit.h"
#include "tools/contactsheetdecode.h"
#include "tools/contactsheetrows.h"

#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr int kPictures = 48;

// Builds the pictures for one format on first call and returns their encoded paths on every later
// call; the static folders and lists live until the program exits, so all benchmarks share the
// same files.
const std::vector<QByteArray>& Pictures(bool png)
{
    // One folder per format: the whole-sheet run lists a folder of one kind.
    static QTemporaryDir dirs[2];
    // Slot 0 holds the JPEG photos and slot 1 the PNG pictures, chosen by the same index below.
    static std::vector<QByteArray> files[2];
    const QTemporaryDir& dir = dirs[png ? 1 : 0];
    std::vector<QByteArray>& list = files[png ? 1 : 0];
    // An empty list is the only sign that this format is still to be made.
    if (list.empty()) {
        for (int i = 0; i < kPictures; ++i) {
            // A photo-sized picture with some structure for the codec to work on.
            QImage img(2400, 1600, QImage::Format_RGB32);
            QPainter p(&img);
            QLinearGradient grad(0, 0, 2400, 1600);
            // The hue steps by 29 per picture, so picture 2 runs from hue 58 to hue 178, giving
            // each file different content.
            grad.setColorAt(0, QColor::fromHsv((i * 29) % 360, 200, 250));
            grad.setColorAt(1, QColor::fromHsv((i * 29 + 120) % 360, 255, 80));
            p.fillRect(img.rect(), grad);
            for (int k = 0; k < 60; ++k) {
                p.setBrush(QColor::fromHsv((k * 37 + i) % 360, 180, 200));
                // Positions are taken modulo 2300 and 1500, so every ellipse starts inside the
                // 2400 by 1600 picture; the last one (k = 59) starts at 1007, 1243 and is 217 by
                // 148.
                p.drawEllipse((k * 173) % 2300, (k * 97) % 1500, 40 + k * 3, 30 + k * 2);
            }
            p.end();
            const QString path = dir.filePath(QString("photo%1.%2").arg(i).arg(png ? "png" : "jpg"));
            // JPEG is saved at quality 85; PNG takes -1, the writer's default.
            img.save(path, png ? "PNG" : "JPG", png ? -1 : 85);
            list.push_back(QFile::encodeName(path));
        }
    }
    return list;
}

// Both decoding paths end here, so they finish with the same fit: ComputeFit sizes the picture
// into a size by size square and pictkit::Scale produces that size.
fw::PicturePtr Fitted(const fw::Picture& picture, int size)
{
    const FitResult fit = ComputeFit(picture.Width(), picture.Height(), size, size);
    return pictkit::Scale(picture, fit.dW, fit.dH, true, 0);
}

// Each picture is decoded at full size on the calling thread, then fitted.
void BM_FullDecodeThenScale(benchmark::State& state)
{
    const int size = int(state.range(0));
    const auto& files = Pictures(state.range(1) != 0);
    for (auto _ : state) {
        for (const QByteArray& path : files) {
            const fw::PicturePtr full = fw::Picture::OpenNative(path);
            benchmark::DoNotOptimize(Fitted(*full, size));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_FullDecodeThenScale)->Args({128, 0})->Args({384, 0})->Args({128, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SheetDecoder(benchmark::State& state)
{
    const int size = int(state.range(0));
    const auto& files = Pictures(state.range(1) != 0);
    // One folder item, the directory of the first file, is shared by every job, which names its
    // file relative to it.
    const auto folder = std::make_shared<const platform::HeldItem>(
        platform::HeldItem::AtPath(QFile::encodeName(QFileInfo(QFile::decodeName(files[0])).absolutePath()), true));
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable ready;
        // The queue is made inside the timed loop, so its setup counts in each iteration; the
        // callback takes the mutex before notifying so the waiter below can be woken.
        const auto queue = contactsheet::DecodeQueue::Make(size, [&] {
            std::lock_guard<std::mutex> lock(mutex);
            ready.notify_one();
        });
        std::vector<contactsheet::DecodeQueue::Job> jobs;
        // The first two job fields get i / 8 and i % 8, so file 13 gives 1 and 5.
        for (size_t i = 0; i < files.size(); ++i)
            jobs.push_back({std::int64_t(i / 8), int(i % 8),
                            QFile::encodeName(QFileInfo(QFile::decodeName(files[i])).fileName()), false, folder});
        queue->Add(std::move(jobs));
        size_t got = 0;
        // Take may hand back none or several results; the loop ends once one result per file has
        // been taken, and the 5 ms timeout bounds each wait if a notification came before it.
        while (got < files.size()) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait_for(lock, std::chrono::milliseconds(5));
            }
            for (const contactsheet::DecodeQueue::Done& done : queue->Take()) {
                // Each decoded image is fitted the same way as in the plain path so the two do
                // equal work.
                const fw::Picture picture(done.image);
                benchmark::DoNotOptimize(Fitted(picture, size));
                ++got;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_SheetDecoder)->Args({128, 0})->Args({384, 0})->Args({128, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the event loop until the rows in sight are drawn.
void DrawInSight(CanvasAvecImage& canvas)
{
    // Returns at once when there is no sheet; otherwise each pass waits up to 50 ms for events.
    while (canvas.ImageFond && !canvas.ImageFond->InSightDrawn())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Each iteration rebuilds the sheet from the JPEG folder and waits for the rows in sight; the
// thumbnail size comes from the argument through the globals.
void BM_WholeSheet(benchmark::State& state)
{
    const auto& files = Pictures(false);
    QTemporaryDir appFolder;
    fw::SetApplicationFolderForTesting(appFolder.path());
    fw::testing::ScopedScriptedDialogs dialogs;
    Globals::ResetToDefaults();
    Globals::LargeurHauteurMiniatures = int(state.range(0));
    WindowPrincipale& w = fw::Shared<WindowPrincipale>();
    w.Ctl<fw::TabPanel>(QStringLiteral("TabPanel1")).SetValue(2);
    w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource"))
        .SetText(QFileInfo(QFile::decodeName(files.front())).absolutePath() + "/");
    auto& canvas = w.Ctl<CanvasAvecImage>(QStringLiteral("CanvasPlancheContact"));
    for (auto _ : state) {
        w.InitialisationlistBoxPlancheContact();
        DrawInSight(canvas);
    }
    // A null sheet after the loop means nothing was drawn, so the timings mean nothing.
    if (!canvas.ImageFond)
        state.SkipWithError("no sheet was built");
    state.SetItemsProcessed(state.iterations() * kPictures);
    // Closing the window and clearing the application folder leaves the next benchmark to start
    // from defaults.
    w.Close();
    fw::SetApplicationFolderForTesting(QString());
}
BENCHMARK(BM_WholeSheet)->Arg(128)->Arg(384)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of 100,000 small text files at size 16: the listing, and the first
// screen of icons and captions.
void BM_HugeFolderSheet(benchmark::State& state)
{
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 100000; ++i) {
            // Names are zero-padded to six digits, so entry 42 is f000042.txt.
            QFile f(folder.filePath(QString("f%1.txt").arg(i, 6, 10, QChar('0'))));
            f.open(QIODevice::WriteOnly);
            f.write("a line of text\n");
        }
        made = true;
    }
    QTemporaryDir appFolder;
    fw::SetApplicationFolderForTesting(appFolder.path());
    fw::testing::ScopedScriptedDialogs dialogs;
    Globals::ResetToDefaults();
    Globals::LargeurHauteurMiniatures = 16;
    WindowPrincipale& w = fw::Shared<WindowPrincipale>();
    w.Ctl<fw::TabPanel>(QStringLiteral("TabPanel1")).SetValue(2);
    w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(folder.path() + "/");
    auto& canvas = w.Ctl<CanvasAvecImage>(QStringLiteral("CanvasPlancheContact"));
    for (auto _ : state) {
        w.InitialisationlistBoxPlancheContact();
        DrawInSight(canvas);
    }
    if (!canvas.ImageFond)
        state.SkipWithError("no sheet was built");
    state.SetItemsProcessed(state.iterations() * 100000);
    w.Close();
    fw::SetApplicationFolderForTesting(QString());
}
// Only two iterations, since each lists 100,000 files.
BENCHMARK(BM_HugeFolderSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform has to be set before QApplication is built so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    App app; // the application object the window's fitting goes through
    // Google Benchmark reads its own options from argc and argv after QApplication has taken its
    // own.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Folder listing: `ls -F` of a 20,000-entry folder through the shell is the
// floor; the listing into a folder list (rows, marks, icons) is measured
// against it in the same run.

#include "app/app.h"
#include "browser/listingrules.h"
#include "framework/appfolder.h"
#include "framework/gui.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "mainwindow/windowprincipale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

struct WindowPrincipaleTestAccess {
    static void List(WindowPrincipale& w, const QString& path, fw::Listbox& list)
    {
        w.AffichageContenuDossier(path, list);
    }
};

namespace {

constexpr int kEntries = 20000;

// Mixed: several types, a quarter of the names without an extension (their
// type is read from their bytes) and a tenth folders. Photos: one type.
QString MakeFixture(QTemporaryDir& dir, bool mixed)
{
    for (int i = 0; i < kEntries; ++i) {
        const QString stem = dir.filePath(QString("entry-%1").arg(i, 5, 10, QChar('0')));
        if (mixed && i % 10 == 9) {
            QDir().mkdir(stem);
            continue;
        }
        const QString suffix = !mixed ? ".jpg" : i % 4 == 0 ? ".txt" : i % 4 == 1 ? ".png" : i % 4 == 2 ? ".sh" : "";
        QFile f(stem + suffix);
        f.open(QIODevice::WriteOnly);
    }
    return dir.path() + "/";
}

const QString& Fixture(bool mixed = true)
{
    static QTemporaryDir mixedDir, photosDir;
    static const QString mixedPath = MakeFixture(mixedDir, true);
    static const QString photosPath = MakeFixture(photosDir, false);
    return mixed ? mixedPath : photosPath;
}

WindowPrincipale& Window()
{
    static QTemporaryDir appFolder;
    static App* app = nullptr;
    if (!app) {
        fw::SetApplicationFolderForTesting(appFolder.path());
        app = new App();
    }
    return fw::Shared<WindowPrincipale>();
}

void BM_ShellLsF(benchmark::State& state)
{
    const QString line = browser::ListingCommand(Fixture(), false);
    for (auto _ : state) {
        fw::Shell sh;
        sh.Execute(line);
        benchmark::DoNotOptimize(sh.Result());
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_ShellLsF)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AffichageContenuDossier(benchmark::State& state)
{
    WindowPrincipale& w = Window();
    fw::Listbox& list = w.Ctl<fw::Listbox>("ListBoxListingDossier");
    const QString& folder = Fixture(state.range(0) != 0);
    for (auto _ : state) {
        WindowPrincipaleTestAccess::List(w, folder, list);
        if (list.ListCount() != kEntries)
            state.SkipWithError("listing incomplete");
    }
    state.counters["entries"] = kEntries;
}
// Argument 1: the mixed folder; 0: one type of file.
BENCHMARK(BM_AffichageContenuDossier)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Archive search over 40 MB of archives: the scan against `grep -F` on the
// same files in the same run, and the whole press of the search button on the
// real main window, whose report is coloured in one edit block; the same
// report coloured through the selection calls, one hit at a time, is shown
// beside it for comparison.

#include "app/app.h"
#include "app/globals.h"
#include "framework/appfolder.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "mainwindow/windowprincipale.h"
#include "tools/archivesearch.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kArchives = 8;
constexpr int kFoldersPerArchive = 20000;
constexpr int kFilesPerFolder = 12;

// An application folder holding "Pellucine Archives" with archives shaped as
// `ls -RF` writes them. Every 200th folder holds one "Rare" entry; every
// folder name holds "dossier" and every picture ".jpg".
const QString& AppFolder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString archives = dir.filePath("Pellucine Archives");
        QDir().mkpath(archives);
        for (int a = 0; a < kArchives; ++a) {
            QByteArray text = "/Volumes/Disque " + QByteArray::number(a) + ":\n";
            for (int f = 0; f < kFoldersPerArchive; ++f) {
                text += "\n/Volumes/Disque " + QByteArray::number(a) + "//dossier-" + QByteArray::number(f) + ":\n";
                for (int i = 0; i < kFilesPerFolder; ++i)
                    text += "photo-" + QByteArray::number(i) + (i % 3 ? ".jpg\n" : ".txt\n");
                text += "script*\nlien@\nsous-dossier/\n";
                if (f % 200 == 0)
                    text += "Rare document\n";
            }
            QFile file(archives + "/Disque " + QString::number(a) + ".txt");
            file.open(QIODevice::WriteOnly);
            file.write(text + "\n");
        }
        return dir.path();
    }();
    return path;
}

qint64 ArchiveBytes()
{
    qint64 total = 0;
    for (const QFileInfo& fi : QDir(AppFolder() + "/Pellucine Archives").entryInfoList(QDir::Files))
        total += fi.size();
    return total;
}

fw::FolderItemPtr ArchivesFolder()
{
    return fw::FolderItem::FromUnixPath(AppFolder() + "/Pellucine Archives");
}

const char* const kMotifs[] = {"Rare", "dossier-1999", ".jpg"};

void BM_GrepF(benchmark::State& state)
{
    // Its counts go into the shell's pipe: written to /dev/null, GNU grep
    // would stop at the first match.
    const QString line = QStringLiteral("LC_ALL=C grep -F -c -- ") + fw::ShellQuote(kMotifs[state.range(0)]) + " "
        + fw::ShellQuote(AppFolder() + "/Pellucine Archives") + "/*.txt";
    for (auto _ : state) {
        fw::Shell sh;
        sh.Execute(line);
        benchmark::DoNotOptimize(sh.ResultBytes());
    }
    state.SetBytesProcessed(state.iterations() * ArchiveBytes());
}
BENCHMARK(BM_GrepF)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading every archive, scanning it and making the report text and ranges.
void BM_SearchArchives(benchmark::State& state)
{
    const fw::FolderItemPtr folder = ArchivesFolder();
    size_t hits = 0;
    for (auto _ : state) {
        const archive::Report r = archive::SearchArchives(folder, kMotifs[state.range(0)]);
        hits = archive::Hits(r).size();
    }
    state.counters["hits"] = double(hits);
    state.SetBytesProcessed(state.iterations() * ArchiveBytes());
}
BENCHMARK(BM_SearchArchives)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

WindowPrincipale& Window()
{
    static App* app = nullptr;
    if (!app) {
        fw::SetApplicationFolderForTesting(AppFolder());
        app = new App();
    }
    return fw::Shared<WindowPrincipale>();
}

// The press: search, report into the pane, coloured, painted.
void BM_SearchButton(benchmark::State& state)
{
    WindowPrincipale& w = Window();
    w.Ctl<fw::EditField>("EditFieldMotifFind").SetText(kMotifs[state.range(0)]);
    fw::EditField& pane = w.Ctl<fw::EditField>("EditFieldterminal");
    for (auto _ : state) {
        w.PushButtonLancerRecherche_Action();
        // The editor, or the large-text view a long report goes to.
        for (QAbstractScrollArea* area : pane.findChildren<QAbstractScrollArea*>())
            area->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    state.counters["report chars"] = double(pane.Text().size());
}
// ".jpg" finds 1.3 million entries; the rare and medium motifs are the usual case.
BENCHMARK(BM_SearchButton)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same report coloured one selection at a time (SelStart, SelLength,
// SelTextColor per hit), for comparison with the one edit block above.
void BM_ColourPerSelection(benchmark::State& state)
{
    WindowPrincipale& w = Window();
    fw::EditField& pane = w.Ctl<fw::EditField>("EditFieldterminal");
    const archive::Report r = archive::SearchArchives(ArchivesFolder(), kMotifs[state.range(0)]);
    const std::vector<archive::Range> names = archive::Names(r), hits = archive::Hits(r);
    for (auto _ : state) {
        pane.SetText(r.text);
        for (const archive::Range& n : names) {
            pane.SetSelStart(int(n.start));
            pane.SetSelLength(int(n.length));
            pane.SetSelTextColor(fw::Color(0xFFFFFF));
        }
        for (const archive::Range& h : hits) {
            pane.SetSelStart(int(h.start));
            pane.SetSelLength(int(h.length));
            pane.SetSelTextColor(Globals::CouleurMotif);
        }
        pane.SetSelLength(0);
        pane.textEdit()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    state.counters["ranges"] = double(names.size() + hits.size());
}
BENCHMARK(BM_ColourPerSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

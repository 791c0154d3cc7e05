// Byte views of a 4 MB file: the formatters against `xxd` (and `od -An -tx1`)
// on the same file in the same run, and the whole press of "HEXA" / "ASCII"
// on the real main window, field filled and painted.

#include "app/app.h"
#include "app/globals.h"
#include "framework/appfolder.h"
#include "framework/gui.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "framework/streams.h"
#include "mainwindow/windowprincipale.h"
#include "tools/byteview.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kFileSize = 4 * 1024 * 1024;

const QString& FixturePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("sample.bin");
        QByteArray bytes(kFileSize, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(gen.bounded(256));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }();
    return path;
}

QByteArray ReadFixture()
{
    fw::BinaryStreamPtr s = fw::BinaryStream::Open(fw::EncodeBytes(FixturePath()));
    return s ? byteview::ReadAll(*s) : QByteArray();
}

bool HaveTool(const char* name)
{
    fw::Shell sh;
    sh.Execute(QStringLiteral("command -v ") + name);
    return sh.ErrorCode() == 0;
}

void RunTool(benchmark::State& state, const QString& line)
{
    for (auto _ : state) {
        fw::Shell sh;
        sh.Execute(line);
        if (sh.ErrorCode() != 0)
            state.SkipWithError("tool failed");
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_Xxd(benchmark::State& state)
{
    if (!HaveTool("xxd")) {
        state.SkipWithError("xxd is not installed; compare with BM_OdTx1");
        return;
    }
    RunTool(state, "xxd " + fw::ShellQuote(FixturePath()) + " > /dev/null");
}
BENCHMARK(BM_Xxd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_OdTx1(benchmark::State& state)
{
    RunTool(state, "od -An -tx1 " + fw::ShellQuote(FixturePath()) + " > /dev/null");
}
BENCHMARK(BM_OdTx1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read the file and format it, as the handlers do before filling the field.
void BM_HexText(benchmark::State& state)
{
    FixturePath();
    for (auto _ : state) {
        const QString text = byteview::HexText(ReadFixture(), ' ');
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_HexText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CharacterText(benchmark::State& state)
{
    FixturePath();
    for (auto _ : state) {
        const QString text = byteview::CharacterText(ReadFixture());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_CharacterText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

WindowPrincipale& Window()
{
    static QTemporaryDir appFolder;
    static App* app = nullptr;
    if (!app) {
        fw::SetApplicationFolderForTesting(appFolder.path());
        app = new App();
    }
    WindowPrincipale& w = fw::Shared<WindowPrincipale>();
    w.Ctl<fw::TabPanel>("TabPanel1").SetValue(3);
    w.Ctl<fw::EditField>("EditFieldElementChoisiSource").SetText(FixturePath());
    return w;
}

// The press as the user sees it: file read, text formatted, field filled and
// its visible part painted.
void Shown(benchmark::State& state, void (WindowPrincipale::*press)(), const char* field)
{
    WindowPrincipale& w = Window();
    fw::EditField& view = w.Ctl<fw::EditField>(QLatin1String(field));
    for (auto _ : state) {
        state.PauseTiming();
        view.SetText(QString());
        QCoreApplication::processEvents();
        state.ResumeTiming();
        (w.*press)();
        view.textEdit()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    if (view.Text().size() < kFileSize)
        state.SkipWithError("view not filled");
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_HexaPressShown(benchmark::State& state)
{
    Shown(state, &WindowPrincipale::BevelButton18_Action, "EditFieldHexadecimal");
}
BENCHMARK(BM_HexaPressShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AsciiPressShown(benchmark::State& state)
{
    Shown(state, &WindowPrincipale::BevelButton17_Action, "EditFieldTexte");
}
BENCHMARK(BM_AsciiPressShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

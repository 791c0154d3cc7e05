// Byte and line reading through the framework's streams, each beside the C
// library doing the same work on the same file in the same run, and the
// lossless decoder beside Qt's UTF-8 decoder. Compare the pairs as ratios.

#include "framework/encoding.h"
#include "framework/shell.h"
#include "framework/streams.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QByteArray binaryPath;
    QByteArray textPath;
    QByteArray listing;

    Fixture()
    {
        QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 31) & 0xFF);
        binaryPath = QFile::encodeName(dir.filePath("bytes.bin"));
        write(binaryPath, bytes);

        for (int i = 0; i < 200000; ++i)
            listing += "entr\xc3\xa9" "e num\xc3\xa9ro " + QByteArray::number(i) + (i % 7 ? "\n" : "*\n");
        textPath = QFile::encodeName(dir.filePath("listing.txt"));
        write(textPath, listing);
    }
    static void write(const QByteArray& path, const QByteArray& bytes)
    {
        QFile f(QFile::decodeName(path));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

Fixture& fixture()
{
    // Built once, on the first call from whichever benchmark runs first; the temporary directory
    // and both files live until program exit.
    static Fixture f;
    return f;
}

void BM_BinaryStreamReadByte(benchmark::State& state)
{
    for (auto _ : state) {
        auto bs = fw::BinaryStream::Open(fixture().binaryPath);
        long sum = 0;
        // Eof is checked before every ReadByte, so the sum only takes bytes that were really read.
        while (!bs->Eof())
            sum += bs->ReadByte();
        benchmark::DoNotOptimize(sum);
    }
    // The byte count is the fixed 4 MiB size the fixture writes, not a count taken from the
    // stream.
    state.SetBytesProcessed(state.iterations() * 4 * 1024 * 1024);
}
BENCHMARK(BM_BinaryStreamReadByte)->Unit(benchmark::kMillisecond);

void BM_StdioGetc(benchmark::State& state)
{
    for (auto _ : state) {
        FILE* f = std::fopen(fixture().binaryPath.constData(), "rb");
        long sum = 0;
        int c;
        // getc returns an int so that byte 0xFF stays distinct from EOF.
        while ((c = std::getc(f)) != EOF)
            sum += c;
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * 4 * 1024 * 1024);
}
BENCHMARK(BM_StdioGetc)->Unit(benchmark::kMillisecond);

// Opening a file to read: the item held and checked first, then opened
// through the hold (never a FIFO or a device), beside a plain open and fstat.
void BM_BinaryStreamOpen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::BinaryStream::Open(fixture().binaryPath));
}
BENCHMARK(BM_BinaryStreamOpen)->Unit(benchmark::kMicrosecond);

void BM_OpenFstatClose(benchmark::State& state)
{
    for (auto _ : state) {
        // O_NONBLOCK keeps the open from waiting when the path is a FIFO, which keeps this
        // baseline comparable to Open's checks.
        const int fd = ::open(fixture().binaryPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        benchmark::DoNotOptimize(::fstat(fd, &st));
        ::close(fd);
    }
}
BENCHMARK(BM_OpenFstatClose)->Unit(benchmark::kMicrosecond);

void BM_TextInputStreamReadLine(benchmark::State& state)
{
    for (auto _ : state) {
        auto in = fw::TextInputStream::Open(fixture().textPath);
        qsizetype total = 0;
        while (!in->Eof())
            total += in->ReadLine().size();
        benchmark::DoNotOptimize(total);
    }
    // Throughput is measured in raw UTF-8 bytes of the listing, not in decoded characters.
    state.SetBytesProcessed(state.iterations() * fixture().listing.size());
}
BENCHMARK(BM_TextInputStreamReadLine)->Unit(benchmark::kMillisecond);

void BM_StdioGetlineFromUtf8(benchmark::State& state)
{
    for (auto _ : state) {
        FILE* f = std::fopen(fixture().textPath.constData(), "rb");
        char* line = nullptr;
        size_t cap = 0;
        ssize_t n;
        qsizetype total = 0;
        // getline reuses and grows the one buffer across lines, and returns -1 at the end of the
        // file, which ends the loop.
        while ((n = ::getline(&line, &cap, f)) >= 0)
            total += QString::fromUtf8(line, n > 0 && line[n - 1] == '\n' ? n - 1 : n).size();
        std::free(line);
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * fixture().listing.size());
}
BENCHMARK(BM_StdioGetlineFromUtf8)->Unit(benchmark::kMillisecond);

void BM_DecodeBytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::DecodeBytes(fixture().listing));
    state.SetBytesProcessed(state.iterations() * fixture().listing.size());
}
BENCHMARK(BM_DecodeBytes)->Unit(benchmark::kMillisecond);

void BM_QStringFromUtf8(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(fixture().listing));
    state.SetBytesProcessed(state.iterations() * fixture().listing.size());
}
BENCHMARK(BM_QStringFromUtf8)->Unit(benchmark::kMillisecond);

void BM_ToMacRoman(benchmark::State& state)
{
    // The text is decoded once, outside the loop, so only the conversion back is timed.
    const QString text = QString::fromUtf8(fixture().listing);
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::ToMacRoman(text));
    state.SetBytesProcessed(state.iterations() * fixture().listing.size());
}
BENCHMARK(BM_ToMacRoman)->Unit(benchmark::kMillisecond);

// One shell line against the same line through the C library's system().
void BM_ShellExecute(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh Shell each iteration puts its construction inside the timing, as system() pays
        // its own setup on every call.
        fw::Shell shell;
        shell.Execute("cat " + QFile::decodeName(fixture().textPath) + " >/dev/null");
        benchmark::DoNotOptimize(shell.ErrorCode());
    }
}
BENCHMARK(BM_ShellExecute)->Unit(benchmark::kMillisecond);

void BM_SystemCall(benchmark::State& state)
{
    // The command is built once from the raw path bytes; BM_ShellExecute instead rebuilds it from
    // the decoded QString on every iteration.
    const QByteArray line = "cat " + fixture().textPath + " >/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(line.constData()));
}
BENCHMARK(BM_SystemCall)->Unit(benchmark::kMillisecond);

} // namespace

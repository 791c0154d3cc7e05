#include "framework/streams.h"

#include "framework/encoding.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace fw;

namespace {

using testsupport::Native;
using testsupport::ReadBytes;

TEST(TextInputStream, ReadLineGivesEmptyPastTheEnd)
{
    testsupport::TempDir dir;
    const QString path = dir.writeFile("lines.txt", "first\n\nthird\n");
    auto in = TextInputStream::Open(Native(path));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLine(), "first");
    EXPECT_EQ(in->PositionB(), 6);
    EXPECT_EQ(in->ReadLine(), "");
    EXPECT_EQ(in->ReadLine(), "third");
    EXPECT_TRUE(in->Eof());
    EXPECT_EQ(in->ReadLine(), "");
    EXPECT_EQ(in->ReadLine(), "");
    EXPECT_EQ(in->PositionB(), 13);
}

TEST(TextInputStream, LastLineWithoutLineEnd)
{
    testsupport::TempDir dir;
    auto in = TextInputStream::Open(Native(dir.writeFile("t.txt", "a\nb")));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLine(), "a");
    EXPECT_FALSE(in->Eof());
    EXPECT_EQ(in->ReadLine(), "b");
    EXPECT_TRUE(in->Eof());
}

TEST(TextInputStream, ReadAllThenBackToZeroThenLineByLine)
{
    // How an archive is read: count its lines once, go back, read them.
    testsupport::TempDir dir;
    const QByteArray content = "/Volumes/Disk:\nPhotos/\nrun*\n\n/Volumes/Disk//Photos:\nPhoto.jpg\n\n";
    auto in = TextInputStream::Open(Native(dir.writeFile("Disk.txt", content)));
    ASSERT_TRUE(in);
    const QString all = in->ReadAll();
    EXPECT_EQ(all, QString::fromUtf8(content));
    EXPECT_EQ(in->PositionB(), content.size());
    EXPECT_EQ(in->ReadAll(), "");
    in->SetPositionB(0);
    const QStringList expected = all.split('\n');
    for (const QString& line : expected)
        EXPECT_EQ(in->ReadLine(), line);
    EXPECT_EQ(in->ReadLine(), "");
}

TEST(TextInputStream, LinesLongerThanTheBufferAndManyLines)
{
    testsupport::TempDir dir;
    const QByteArray longLine(200 * 1024, 'x');
    QByteArray content = longLine + '\n';
    for (int i = 0; i < 30000; ++i)
        content += "entry " + QByteArray::number(i) + '\n';
    auto in = TextInputStream::Open(Native(dir.writeFile("big.txt", content)));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLine().size(), longLine.size());
    for (int i = 0; i < 30000; ++i)
        ASSERT_EQ(in->ReadLine(), "entry " + QString::number(i));
    EXPECT_TRUE(in->Eof());
    // Seeking back into an earlier buffer works too.
    in->SetPositionB(longLine.size() + 1);
    EXPECT_EQ(in->ReadLine(), "entry 0");
}

TEST(TextInputStream, EncodingOfTheText)
{
    testsupport::TempDir dir;
    auto in = TextInputStream::Open(Native(dir.writeFile("mr.txt", "caf\x8e\nna\x95ve\n")));
    ASSERT_TRUE(in);
    in->SetEncoding(TextEncoding::MacRoman);
    EXPECT_EQ(in->ReadLine(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(in->ReadLine(), QStringLiteral("na\u00efve"));

    // UTF-8 by default, and bytes that are not UTF-8 are kept.
    auto raw = TextInputStream::Open(Native(dir.writeFile("raw.txt", "caf\xe9\n")));
    ASSERT_TRUE(raw);
    EXPECT_EQ(EncodeBytes(raw->ReadLine()), QByteArray("caf\xe9"));
}

TEST(TextInputStream, OpensOnlyReadableRegularFiles)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(TextInputStream::Open(Native(dir.filePath("missing"))));
    EXPECT_FALSE(TextInputStream::Open(Native(dir.makeDir("folder"))));
    EXPECT_FALSE(TextInputStream::Open(QByteArray()));
    // A pipe with no writer would block a plain open for ever.
    const QByteArray fifo = Native(dir.filePath("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_FALSE(TextInputStream::Open(fifo));
    EXPECT_FALSE(TextInputStream::Open("/dev/zero"));
    auto empty = TextInputStream::Open(Native(dir.writeFile("empty", "")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Eof());
    EXPECT_EQ(empty->ReadAll(), "");
}

TEST(TextOutputStream, WriteLineEndsEveryLine)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath("out.txt");
    auto out = TextOutputStream::Create(Native(path));
    ASSERT_TRUE(out);
    out->WriteLine("header:");
    out->WriteLine("");
    out->Write("a");
    out->WriteLine(QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(ReadBytes(path), QByteArray("header:\n\nacaf\xc3\xa9\n"));
    EXPECT_TRUE(out->Close()); // a second Close does nothing
}

TEST(TextOutputStream, MacRomanWithSubstitute)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath("archive.txt");
    auto out = TextOutputStream::Create(Native(path));
    ASSERT_TRUE(out);
    out->SetEncoding(TextEncoding::MacRoman);
    out->WriteLine(QStringLiteral("R\u00e9sum\u00e9 \u0416"));
    out.reset(); // destruction closes
    EXPECT_EQ(ReadBytes(path), QByteArray("R\x8esum\x8e ?\n"));
}

TEST(TextOutputStream, ReplacesTheOldFileOnlyWhenClosed)
{
    testsupport::TempDir dir;
    const QString path = dir.writeFile("Pellucine Preferences", "old contents\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    auto out = TextOutputStream::Create(Native(path));
    ASSERT_TRUE(out);
    for (int i = 0; i < 20000; ++i) // more than one buffer's worth
        out->WriteLine("new line " + QString::number(i));
    EXPECT_EQ(ReadBytes(path), QByteArray("old contents\n")); // still whole
    ASSERT_TRUE(out->Close());
    const QByteArray now = ReadBytes(path);
    EXPECT_TRUE(now.startsWith("new line 0\nnew line 1\n"));
    EXPECT_TRUE(now.endsWith("new line 19999\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the replaced file keeps its permissions
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Pellucine Preferences"});
}

TEST(TextOutputStream, CannotBeCreated)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(TextOutputStream::Create(Native(dir.filePath("missing folder/file.txt"))));
    EXPECT_FALSE(TextOutputStream::Create(Native(dir.makeDir("a folder"))));
    EXPECT_FALSE(TextOutputStream::Create(QByteArray()));
}

// A link at the name, to a file elsewhere or beside it, is replaced by the
// new file; what it led to keeps its bytes and its place.
TEST(TextOutputStream, ReplacesALinkAtTheNameNeverWritingThroughIt)
{
    testsupport::TempDir dir;
    const QString beside = dir.writeFile("target.txt", "old\n");
    const QString elsewhere = dir.writeFile("other folder/target.txt", "theirs\n");
    for (const QString& target : {beside, elsewhere}) {
        const QString link = dir.filePath("link.txt");
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        auto out = TextOutputStream::Create(Native(link));
        ASSERT_TRUE(out);
        out->WriteLine("new");
        ASSERT_TRUE(out->Close());
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ReadBytes(link), QByteArray("new\n"));
    }
    EXPECT_EQ(ReadBytes(beside), QByteArray("old\n"));
    EXPECT_EQ(ReadBytes(elsewhere), QByteArray("theirs\n"));
    EXPECT_EQ(QDir(dir.filePath("other folder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"target.txt"});
}

// A stream discarded, or one whose writing failed (here past a file size
// limit, as on a full disk), leaves the old file whole and no temporary file;
// Write says at once that writing failed.
TEST(TextOutputStream, DiscardedOrFailedLeavesTheOldFileWhole)
{
    testsupport::TempDir dir;
    const QString path = dir.writeFile("archive.txt", "old\n");
    const QString line(1000, u'x');
    {
        auto out = TextOutputStream::Create(Native(path));
        ASSERT_TRUE(out);
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(out->Write(line));
        out->Discard();
        EXPECT_FALSE(out->Write(line));
        EXPECT_FALSE(out->Close());
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("old\n"));

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const rlimit small{100000, old.rlim_max};
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int written = 0;
    bool closed = true;
    {
        auto out = TextOutputStream::Create(Native(path));
        while (out && written < 1000 && out->Write(line))
            ++written;
        closed = out && out->Close();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldSignal);
    EXPECT_LT(written, 200); // told within a buffer of the limit
    EXPECT_FALSE(closed);
    EXPECT_EQ(ReadBytes(path), QByteArray("old\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"archive.txt"});
}

// In a folder that takes no new file, a file that may be written is written
// in place, but only once the stream is closed: until then, and for good if
// it is discarded, the old file stays whole. Run as an ordinary user: root
// may write anywhere.
TEST(TextOutputStream, InPlaceTheOldFileChangesOnlyWhenClosed)
{
    testsupport::TempDir dir;
    testsupport::OpenForOthers(dir.path());
    const QString folder = dir.makeDir("read-only");
    const QString path = dir.writeFile("read-only/archive.txt", "old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QByteArray whileWriting, afterDiscard;
    bool closed = false;
    {
        testsupport::AsUnprivilegedUser nobody;
        if (nobody.available()) {
            auto discarded = TextOutputStream::Create(Native(path));
            if (discarded) {
                for (int i = 0; i < 20000; ++i) // more than one buffer's worth
                    discarded->WriteLine("discarded " + QString::number(i));
                discarded->Discard();
            }
            afterDiscard = ReadBytes(path);
            auto out = TextOutputStream::Create(Native(path));
            if (out) {
                for (int i = 0; i < 20000; ++i)
                    out->WriteLine("new line " + QString::number(i));
                whileWriting = ReadBytes(path);
                closed = out->Close();
            }
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    if (whileWriting.isNull())
        GTEST_SKIP() << "no unprivileged user to write as";
    EXPECT_EQ(afterDiscard, QByteArray("old\n"));
    EXPECT_EQ(whileWriting, QByteArray("old\n"));
    EXPECT_TRUE(closed);
    const QByteArray now = ReadBytes(path);
    EXPECT_TRUE(now.startsWith("new line 0\nnew line 1\n"));
    EXPECT_TRUE(now.endsWith("new line 19999\n"));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // written where it lies
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"archive.txt"});
}

TEST(BinaryStream, ReadsEveryByteThenEof)
{
    testsupport::TempDir dir;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    auto bs = BinaryStream::Open(Native(dir.writeFile("bytes.bin", all)));
    ASSERT_TRUE(bs);
    EXPECT_EQ(bs->Length(), 256);
    for (int i = 0; i < 256; ++i) {
        ASSERT_FALSE(bs->Eof());
        ASSERT_EQ(bs->ReadByte(), i);
    }
    EXPECT_TRUE(bs->Eof());
    EXPECT_EQ(bs->ReadByte(), 0);
    EXPECT_TRUE(bs->Eof());
    bs->SetPosition(254);
    EXPECT_EQ(bs->Read(10), QByteArray("\xfe\xff"));
}

TEST(BinaryStream, LargeFileByteByByteAcrossBuffers)
{
    testsupport::TempDir dir;
    QByteArray content(3 * 64 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7) & 0xFF);
    auto bs = BinaryStream::Open(Native(dir.writeFile("big.bin", content)));
    ASSERT_TRUE(bs);
    qsizetype n = 0;
    while (!bs->Eof()) {
        ASSERT_EQ(bs->ReadByte(), int((n * 7) & 0xFF)) << n;
        ++n;
    }
    EXPECT_EQ(n, content.size());
}

// Reads larger than the buffer, mixed with small ones and seeks, give the
// file's bytes in order and keep the position.
TEST(BinaryStream, LargeAndSmallReadsMixed)
{
    testsupport::TempDir dir;
    QByteArray content(5 * 64 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 13 + i / 251) & 0xFF);
    auto bs = BinaryStream::Open(Native(dir.writeFile("mixed.bin", content)));
    ASSERT_TRUE(bs);
    EXPECT_EQ(bs->ReadByte(), quint8(content[0]));
    EXPECT_EQ(bs->Read(100), content.mid(1, 100));
    EXPECT_EQ(bs->Read(2 * 64 * 1024), content.mid(101, 2 * 64 * 1024));
    EXPECT_EQ(bs->Position(), 101 + 2 * 64 * 1024);
    EXPECT_EQ(bs->ReadByte(), quint8(content[101 + 2 * 64 * 1024]));
    bs->SetPosition(7);
    EXPECT_EQ(bs->Read(content.size()), content.mid(7));
    EXPECT_EQ(bs->Position(), content.size());
    EXPECT_TRUE(bs->Eof());
    bs->SetPosition(content.size() - 64 * 1024 - 1);
    EXPECT_EQ(bs->Read(10 * 64 * 1024), content.right(64 * 1024 + 1));

    // A whole text file read at once, then again line by line.
    const QByteArray text = content.toBase64() + "\nlast";
    auto in = TextInputStream::Open(Native(dir.writeFile("text.txt", text)));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadAll(), QString::fromLatin1(text));
    EXPECT_EQ(in->PositionB(), text.size());
    in->SetPositionB(0);
    EXPECT_EQ(in->ReadLine(), QString::fromLatin1(content.toBase64()));
    EXPECT_EQ(in->ReadLine(), "last");
}

// Windows read one after the other into one buffer: together they are the
// file, and once the room has grown to a window, every window lands in it,
// so a reader of windows takes no fresh pages for each of them.
TEST(BinaryStream, WindowsReadIntoOneBufferKeepItsRoom)
{
    testsupport::TempDir dir;
    constexpr qint64 kWindow = 3 * 64 * 1024 + 17;
    QByteArray content(7 * kWindow + 5, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7 + i / 509) & 0xFF);
    auto bs = BinaryStream::Open(Native(dir.writeFile("windows.bin", content)));
    ASSERT_TRUE(bs);
    QByteArray window;
    QByteArray whole;
    const char* room = nullptr;
    for (int n = 0;; ++n) {
        bs->Read(kWindow, window);
        if (window.isEmpty())
            break;
        if (n == 1)
            room = window.constData();
        if (n >= 1) {
            EXPECT_EQ(window.constData(), room) << "a window took fresh room at " << whole.size();
        }
        whole += window;
    }
    EXPECT_EQ(whole, content);
}

TEST(BinaryStream, NoneForFoldersMissingFilesAndDevices)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(BinaryStream::Open(Native(dir.makeDir("f"))));
    EXPECT_FALSE(BinaryStream::Open(Native(dir.filePath("missing"))));
    EXPECT_FALSE(BinaryStream::Open("/dev/zero")); // would never reach its end
    auto empty = BinaryStream::Open(Native(dir.writeFile("empty", "")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Eof());
}

} // namespace

#include "mainwindow/windowtest.h"

#include "support/hangbound.h"
#include "support/peakmemory.h"
#include "support/processes.h"
#include "support/unprivileged.h"

#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "platform/dialect.h"
#include "tools/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace windowtest;

// --- the format ---------------------------------------------------------------

TEST(ArchiveFormat, FolderNameFromTheSourcePath)
{
    const struct {
        QString source;
        std::optional<QString> name;
    } cases[] = {
        {"/", QString()},
        {"/Users/Shared/Notes/", QStringLiteral("Notes")},
        {"/Volumes/Disk/", QStringLiteral("Disk")},
        {"/a\\b/", QStringLiteral("a\\b")}, // the file name keeps a backslash
        {"/Users/Shared/Notes.txt", std::nullopt}, // a file
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(archive::FolderNameOf(c.source), c.name) << c.source.toStdString();
}

TEST(ArchiveFormat, FileNameNeverLeavesTheArchivesFolder)
{
    EXPECT_EQ(archive::ArchiveFileName("Notes"), QStringLiteral("Notes.txt"));
    EXPECT_EQ(archive::ArchiveFileName(""), QStringLiteral(".txt")); // the root folder's archive
    EXPECT_EQ(archive::ArchiveFileName(".."), QStringLiteral("...txt"));
    EXPECT_EQ(archive::ArchiveFileName("a\\b"), QStringLiteral("a\\b.txt"));
    EXPECT_EQ(archive::ArchiveFileName("../escape"), QString());
    EXPECT_EQ(archive::ArchiveFileName("a/b"), QString());
    EXPECT_EQ(archive::ArchiveFileName(QString("a") + QChar(0) + "b"), QString());
}

TEST(ArchiveFormat, CommandHeaderAndText)
{
    EXPECT_EQ(archive::ListingCommand("/Users/Shared/Notes/"), QStringLiteral("ls -RF \"/Users/Shared/Notes/\""));
    // Quotes, dollars, backquotes and backslashes stay literal.
    EXPECT_EQ(archive::ListingCommand("/a\"$`\\b/"), QStringLiteral("ls -RF \"/a\\\"\\$\\`\\\\b/\""));

    EXPECT_EQ(archive::HeaderLine("/"), QStringLiteral(":"));
    EXPECT_EQ(archive::HeaderLine("/Volumes/Disk/"), QStringLiteral("/Volumes/Disk:"));
    EXPECT_EQ(archive::HeaderLine("/Users/Shared/Notes/"), QStringLiteral("/Users/Shared/Notes:"));

    // Every line ends with a line end and the last line is empty.
    EXPECT_EQ(archive::ArchiveText("/x/", "a\nb/\n\n/x/b:\nc*\n"),
              QStringLiteral("/x:\na\nb/\n\n/x/b:\nc*\n\n"));
    EXPECT_EQ(archive::ArchiveText("/empty/", ""), QStringLiteral("/empty:\n\n"));
}

// --- the listing converted as it comes -----------------------------------------

namespace {

// The archive as the writer makes it from the whole listing at once.
QByteArray WholeArchive(const QString& source, const QByteArray& listing)
{
    return fw::ToMacRoman(
        archive::ArchiveText(source, platform::WithoutOperandHeader(fw::DecodeBytes(listing), source)));
}

// The archive as the streamed writer makes it, the listing coming in the
// pieces given, each piece of text converted on its own.
QByteArray StreamedArchive(const QString& source, const std::vector<QByteArray>& pieces, qsizetype window,
                           qsizetype* longest = nullptr)
{
    QByteArray out;
    archive::ListingWriter writer(
        source,
        [&](const QString& text) {
            if (longest)
                *longest = std::max(*longest, text.size());
            out += fw::ToMacRoman(text);
            return true;
        },
        window);
    for (const QByteArray& p : pieces)
        EXPECT_TRUE(writer.Add(p.constData(), p.size()));
    EXPECT_TRUE(writer.Finish());
    return out;
}

} // namespace

// The streamed writer gives the very bytes of the whole-text conversion for
// listings that try every rule of it, the listing coming cut at every
// position, byte by byte, and converted in windows of many sizes.
TEST(ArchiveListingWriter, SameBytesAsTheWholeListingWhereverItIsCut)
{
    const QString latin1Operand = fw::DecodeBytes("/caf\xe9/");
    const struct {
        QString source;
        QByteArray listing;
    } cases[] = {
        {"/x/", "/x/:\na\nb/\n\n/x//b:\nc*\nd@\n"},
        {"/empty/", ""},
        {"/empty/", "/empty/:\n"},
        {"/x/", "/x/:"},       // the header alone, without its line end
        {"/x/", "/x/:y\n"},    // an entry that only begins like the header
        {"/x/", "/x/"},        // less than the header
        {"/x/", "/x/:\xcc\x81\n"}, // the header followed by a combining accent
        {"/x/", "/x/:\n\xcc\x81" "a\n"}, // a line that begins with one
        {"/a\nb/", "/a\nb/:\nentry\n"},   // a line end in the operand
        {"/a\nb:/", "/a\nb:/:\nc:\nd\n"},
        {"/a\nb/", "/a\n"},
        // Accents in both Unicode forms, characters Mac Roman holds and lacks.
        {QStringLiteral("/Caf\u00e9/"),
         "/Caf\xc3\xa9/:\n\xc3\xa9t\xc3\xa9\ne\xcc\x81te\xcc\x81\n\xe2\x82\xac \xef\xac\x81 \xe2\x84\xa2\n"
         "\xd0\x96 \xe6\xbc\xa2 \xf0\x9f\x98\x80\ne\xcc\xa3\xcc\x82 o\xcc\x82\xcc\xa3\n\xe1\x84\x80\xe1\x85\xa1\n"},
        // Bytes that are not UTF-8: lone, cut short, overlong, a stray
        // continuation, at a line's end and inside it.
        {"/x/", "/x/:\n\xff\xfe name\n\xc3\nab\xe2\x82\nz\x80\xc0\xaf\n\xed\xa0\x80\xf4\x90\x80\x80\n"},
        {latin1Operand, "/caf\xe9/:\nx\xe9\n"},
        {latin1Operand, "/caf\xc3\xa9/:\nnot the header\n"},
        // Carriage returns, and a last line without its line end.
        {"/x/", "a\rb\nc\r\n\xc3\xa9\xc3\xa9"},
        // A line longer than the windows, ASCII and not.
        {"/x/", QByteArray(40, 'x') + "\xc3\xa9" "e\xcc\x81" + QByteArray(30, 'y') + "\n"
                    + QByteArray("\xc3\xa9").repeated(30) + "\n"},
    };
    const qsizetype windows[] = {1, 2, 3, 4, 5, 7, 16, archive::ListingWriter::kWindow};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listing.toStdString());
        const QByteArray whole = WholeArchive(c.source, c.listing);
        for (const qsizetype window : windows) {
            SCOPED_TRACE(window);
            std::vector<QByteArray> bytes;
            for (const char b : c.listing)
                bytes.push_back(QByteArray(1, b));
            EXPECT_EQ(StreamedArchive(c.source, bytes, window), whole);
            for (qsizetype at = 0; at <= c.listing.size(); ++at)
                ASSERT_EQ(StreamedArchive(c.source, {c.listing.left(at), c.listing.mid(at)}, window), whole)
                    << "cut at " << at;
        }
    }
}

// Text goes out a window at a time while the listing comes, never the whole
// listing at once; a failed write stops the writer.
TEST(ArchiveListingWriter, WritesAWindowAtATimeAndStopsAtAFailedWrite)
{
    QByteArray listing;
    for (int i = 0; i < 20000; ++i)
        listing += "/x//folder:\nentry " + QByteArray::number(i) + "\n\n";
    qsizetype longest = 0;
    std::vector<QByteArray> pieces;
    for (qsizetype at = 0; at < listing.size(); at += 65536)
        pieces.push_back(listing.mid(at, 65536));
    EXPECT_EQ(StreamedArchive("/x/", pieces, 4096, &longest), WholeArchive("/x/", listing));
    EXPECT_LE(longest, 2 * 4096);

    int writes = 0;
    archive::ListingWriter failing(
        "/x/", [&](const QString&) { return ++writes < 3; }, 16);
    EXPECT_TRUE(failing.Add(listing.constData(), 20));
    EXPECT_FALSE(failing.Add(listing.constData() + 20, 100));
    EXPECT_FALSE(failing.Add(listing.constData() + 120, 100));
    EXPECT_FALSE(failing.Finish());
    EXPECT_EQ(writes, 3); // nothing more was tried once a write failed
}

// --- the writer on the real main window ---------------------------------------

class ArchiveWriterTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        archives = appFolder.makeDir("Pellucine Archives");
    }
    void Archive(const QString& source)
    {
        C<fw::EditField>("EditFieldElementChoisiSource").SetText(source);
        C<fw::PushButton>("PushButtonCreerArchive").Push();
    }
    QByteArray ArchiveBytes(const QString& fileName)
    {
        QFile f(archives + "/" + fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList ArchiveNames() { return QDir(archives).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    QString archives;
    testsupport::TempDir disk;
};

TEST_F(ArchiveWriterTest, WritesHeaderAndRecursiveListingInMacRoman)
{
    Open();
    C<fw::TabPanel>("TabPanel2").SetValue(1);
    disk.writeFile("Café/été.txt", "x");
    disk.writeFile("Café/Sous/naïve", "y");
    QFile::setPermissions(disk.filePath("Café/Sous/naïve"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString folder = disk.filePath("Café");

    Archive(folder + "/");

    const QByteArray bytes = ArchiveBytes("Café.txt");
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GE(lines.size(), 6) << bytes.constData();
    EXPECT_EQ(lines[0], fw::ToMacRoman(folder + ":"));
    // The operand's own header is not repeated below the writer's.
    EXPECT_FALSE(lines[1].endsWith(':'));
    EXPECT_TRUE(lines.contains(fw::ToMacRoman("été.txt")));
    EXPECT_TRUE(lines.contains("Sous/"));
    EXPECT_TRUE(lines.contains(fw::ToMacRoman("naïve*")));
    // 0x8E is é in Mac Roman.
    EXPECT_TRUE(bytes.contains("\x8E" "t\x8E.txt"));
    // Every line ends with a line end, and the last one is empty.
    EXPECT_TRUE(bytes.endsWith("\n\n"));
    EXPECT_FALSE(bytes.contains("\xC3\xA9")); // no UTF-8 é left
    // No message, no report, and the tab's list is not refreshed.
    EXPECT_TRUE(Messages().messages.isEmpty());
    EXPECT_EQ(C<fw::EditField>("EditFieldterminal").Text(), QString());
}

TEST_F(ArchiveWriterTest, HostileFolderNamesAreListedLiterallyAndStayInTheArchivesFolder)
{
    Open();
    const QString names[] = {
        QStringLiteral("a\"$(touch pwned)`touch pwned2`"),
        QStringLiteral("back\\slash"),
        QStringLiteral("-rf"),
    };
    for (const QString& name : names) {
        disk.writeFile(name + "/inside", "z");
        Archive(disk.filePath(name) + "/");
        const QByteArray bytes = ArchiveBytes(name + ".txt");
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_GE(lines.size(), 3) << name.toStdString();
        // The header names the folder that was listed, backslash and all.
        EXPECT_EQ(lines[0], fw::ToMacRoman(disk.filePath(name) + ":")) << name.toStdString();
        EXPECT_EQ(lines[1], "inside") << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(disk.filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned2")));

    // A name that would lead elsewhere writes nothing anywhere.
    C<fw::EditField>("EditFieldElementChoisiSource").SetText(disk.filePath("-rf") + "/");
    const QStringList before = ArchiveNames();
    Open().M_CreerUneArchive("../escape");
    Open().M_CreerUneArchive("sub/escape");
    EXPECT_EQ(ArchiveNames(), before);
    EXPECT_FALSE(QFileInfo::exists(appFolder.filePath("escape.txt")));
    // ".." is an ordinary name once the suffix is on.
    Open().M_CreerUneArchive("..");
    EXPECT_TRUE(QFileInfo(archives + "/...txt").isFile());
    EXPECT_FALSE(QFileInfo::exists(appFolder.filePath(".txt")));
}

TEST_F(ArchiveWriterTest, OnlyAFolderPathMakesAnArchive)
{
    Open();
    disk.writeFile("file.txt", "x");
    for (const QString& source : {disk.filePath("file.txt"), QString()})
        Archive(source);
    EXPECT_TRUE(ArchiveNames().isEmpty());
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(ArchiveWriterTest, SameFolderNameReplacesTheEarlierArchive)
{
    Open();
    disk.writeFile("one/Notes/first", "1");
    disk.writeFile("two/Notes/second", "2");
    Archive(disk.filePath("one/Notes") + "/");
    Archive(disk.filePath("two/Notes") + "/");
    EXPECT_EQ(ArchiveNames(), QStringList{"Notes.txt"});
    EXPECT_EQ(ArchiveBytes("Notes.txt"), fw::ToMacRoman(disk.filePath("two/Notes") + ":\nsecond\n\n"));
}

// ls writes its operand's header over two lines for a name holding a line
// end; exactly that header goes, and nothing of the listing with it.
TEST_F(ArchiveWriterTest, FolderNameWithALineEndKeepsNoStrayHeaderLines)
{
    Open();
    disk.writeFile("lines\ninside/a", "1");
    disk.writeFile("lines\ninside/sub/b", "2");
    const QString folder = disk.filePath("lines\ninside");
    Archive(folder + "/");
    const QByteArray bytes = ArchiveBytes("lines\ninside.txt");
    // Whether ls doubles the operand's final "/" in sub-folder headers is its own choice.
    const auto expected = [&](const QString& slash) {
        return fw::ToMacRoman(folder + ":\n" + "a\nsub/\n\n" + folder + slash + "sub:\nb\n" + "\n");
    };
    EXPECT_TRUE(bytes == expected("/") || bytes == expected("//")) << bytes.constData();
}

TEST_F(ArchiveWriterTest, MissingArchivesFolderOrFolderWritesNothingAndSaysNothing)
{
    Open();
    // A folder that cannot be listed: whatever came out is archived, never
    // the error text.
    Archive(disk.filePath("gone") + "/");
    EXPECT_EQ(ArchiveBytes("gone.txt"), fw::ToMacRoman(disk.filePath("gone") + ":\n\n"));

    ASSERT_TRUE(QDir(archives).removeRecursively());
    disk.writeFile("Notes/a", "1");
    Archive(disk.filePath("Notes") + "/");
    EXPECT_FALSE(QFileInfo::exists(archives));
    EXPECT_FALSE(QFileInfo::exists(appFolder.filePath("Notes.txt")));
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(ArchiveWriterTest, ArchivingAMountPointSaysVolumeEjectable)
{
    // A small mount point of this machine; only read.
    const QString volume = QStringLiteral("/dev/shm");
    if (!platform::IsMountPoint(volume.toUtf8()))
        GTEST_SKIP() << "no small mount point to list";
    Open();
    Archive(volume + "/");
    EXPECT_EQ(Messages().messages, QStringList{QStringLiteral("Volume éjectable")});
    EXPECT_TRUE(ArchiveBytes("shm.txt").startsWith("/dev/shm:\n"));
}

// A link another user planted at the archive's name is replaced by the
// archive; the file it leads to keeps its bytes, and its folder gets nothing.
TEST_F(ArchiveWriterTest, ALinkAtTheArchivesNameIsReplacedNeverFollowed)
{
    Open();
    disk.writeFile("Notes/a", "1");
    const QString victim = disk.writeFile("theirs/report.txt", "precious");
    ASSERT_TRUE(QFile::link(victim, archives + "/Notes.txt"));

    Archive(disk.filePath("Notes") + "/");
    QFile theirs(victim);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("precious"));
    EXPECT_EQ(QDir(disk.filePath("theirs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"report.txt"});
    EXPECT_FALSE(QFileInfo(archives + "/Notes.txt").isSymLink());
    EXPECT_EQ(ArchiveBytes("Notes.txt"), fw::ToMacRoman(disk.filePath("Notes") + ":\na\n\n"));
}

// In an archives folder the user may not write, an archive is written in
// place over a regular file that the user may write, never through a link
// standing at its name. Run as an ordinary user: root may write anywhere.
TEST_F(ArchiveWriterTest, ReadOnlyArchivesFolderWritesInPlaceOnlyOverARegularFile)
{
    Open();
    testsupport::OpenForOthers(appFolder.path());
    testsupport::OpenForOthers(disk.path());
    disk.writeFile("Notes/a", "1");
    disk.writeFile("Photos/b", "2");
    const auto setMode = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    setMode(appFolder.writeFile("Pellucine Archives/Notes.txt", "old"), 0666);
    const QString victim = disk.writeFile("theirs/report.txt", "precious");
    setMode(victim, 0666);
    ASSERT_TRUE(QFile::link(victim, archives + "/Photos.txt"));
    setMode(disk.filePath("theirs"), 0555);
    setMode(archives, 0555);
    {
        testsupport::AsUnprivilegedUser nobody;
        Archive(disk.filePath("Notes") + "/");
        Archive(disk.filePath("Photos") + "/");
    }
    setMode(archives, 0755);
    setMode(disk.filePath("theirs"), 0755);

    EXPECT_EQ(ArchiveBytes("Notes.txt"), fw::ToMacRoman(disk.filePath("Notes") + ":\na\n\n"));
    EXPECT_TRUE(QFileInfo(archives + "/Photos.txt").isSymLink());
    QFile theirs(victim);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("precious"));
    EXPECT_EQ(ArchiveNames(), (QStringList{"Notes.txt", "Photos.txt"}));
}

// --- the listing streamed into the file ----------------------------------------

namespace {

// An `ls` of the test's own first in PATH while it lives: the writer runs
// `ls -RF` by name, as a user's shell would.
class FakeLs {
public:
    FakeLs(const testsupport::TempDir& dir, const QByteArray& script) : oldPath_(qgetenv("PATH"))
    {
        const QString ls = dir.writeFile("bin/ls", "#!/bin/sh\n" + script);
        QFile::setPermissions(ls, QFile::permissions(ls) | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ":" + oldPath_);
    }
    ~FakeLs() { qputenv("PATH", oldPath_); }
    FakeLs(const FakeLs&) = delete;
    FakeLs& operator=(const FakeLs&) = delete;

private:
    QByteArray oldPath_;
};

// The size of the temporary file the writer fills beside the archive's name,
// 0 while there is none.
qint64 TemporaryFileSize(const QString& archives)
{
    for (const QFileInfo& f : QDir(archives).entryInfoList({".pellucine-*"}, QDir::Files | QDir::Hidden))
        return f.size();
    return 0;
}

} // namespace

// A folder whose recursive listing is some 30 MiB: 8,000 empty folders at the
// end of a path some 4,000 bytes long, each listed under that path. The
// archive holds it whole, byte for byte as `ls -RF` gave it, and writing it
// takes a few windows of memory, not the listing.
TEST_F(ArchiveWriterTest, ALargeListingIsWrittenWholeInBoundedMemory)
{
    Open();
    const QString top = disk.makeDir("top");
    QString deep = top;
    while (deep.size() < 4000)
        deep += "/" + QString(std::min<qsizetype>(200, 4000 - deep.size()), u'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    for (int i = 0; i < 8000; ++i)
        ASSERT_EQ(::mkdir(QFile::encodeName(deep + "/" + QString::number(i)).constData(), 0755), 0);

    testsupport::Rescue rescue(testsupport::kHangSeconds);
    const long before = testsupport::MarkPeakKb();
    Archive(top + "/");
    const long grownKb = testsupport::StatusKb("VmHWM:") - before;
    EXPECT_FALSE(rescue.Fired());

    const QString archive = archives + "/top.txt";
    EXPECT_GT(QFileInfo(archive).size(), qint64(30) << 20);
    // The same bytes as the listing (plain ASCII names), compared outside
    // this process so that the test holds neither.
    fw::Shell compare;
    compare.Execute("{ printf '%s:\\n' " + fw::ShellQuote(top) + "; ls -RF " + fw::ShellQuote(top + "/")
                    + (platform::RecursiveListingHasOperandHeader() ? " | tail -n +2" : "") + "; echo; } | cmp - "
                    + fw::ShellQuote(archive));
    EXPECT_EQ(compare.ErrorCode(), 0) << compare.Result().toStdString() << compare.ErrorText().toStdString();
    EXPECT_LT(grownKb / 1024, testsupport::PeakMemoryBoundMiB(64)) << "MiB";
}

// Ctrl+C while the listing streams: the window takes it, the listing stops,
// and the older archive of that name stays whole, with no temporary file
// left beside it.
TEST_F(ArchiveWriterTest, AStoppedListingLeavesTheOlderArchiveWhole)
{
    WindowPrincipale& w = Open();
    disk.makeDir("Notes");
    appFolder.writeFile("Pellucine Archives/Notes.txt", "older archive\n");
    testsupport::TempDir tools;
    // Some 2 MB of entries, then a wait without end.
    const FakeLs ls(tools, "i=0\nwhile [ $i -lt 200000 ]; do echo \"entry $i\"; i=$((i+1)); done\nexec sleep 600\n");

    testsupport::Rescue rescue(testsupport::kHangSeconds);
    // Nothing streamed: the rescue ends the listing, and the test says so.
    bool streamed = false;
    int ticks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        streamed = TemporaryFileSize(archives) > 0;
        if (streamed) {
            watch.stop();
            QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::ControlModifier);
        }
    });
    watch.start(20);
    Archive(disk.filePath("Notes") + "/");

    EXPECT_TRUE(streamed) << "nothing reached the file while the listing ran";
    EXPECT_GT(ticks, 1); // the window's timers ran meanwhile
    EXPECT_FALSE(rescue.Fired());
    EXPECT_EQ(ArchiveNames(), QStringList{"Notes.txt"});
    EXPECT_EQ(ArchiveBytes("Notes.txt"), QByteArray("older archive\n"));
}

// A file that cannot take the listing (here a file size limit, as a full disk
// would): the listing is stopped at once, the older archive stays whole and
// no temporary file is left.
TEST_F(ArchiveWriterTest, AListingThatCannotBeWrittenStopsAndLeavesTheOlderArchiveWhole)
{
    Open();
    disk.makeDir("Notes");
    appFolder.writeFile("Pellucine Archives/Notes.txt", "older archive\n");
    testsupport::TempDir tools;
    // Some 7 MB of entries, then a wait without end.
    const FakeLs ls(tools, "yes entry | head -n 1000000\nexec sleep 600\n");

    testsupport::Rescue rescue(testsupport::kHangSeconds);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const rlimit small{1 << 20, old.rlim_max};
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Archive(disk.filePath("Notes") + "/");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(rescue.Fired()) << "the listing went on after the file failed";
    EXPECT_EQ(ArchiveNames(), QStringList{"Notes.txt"});
    EXPECT_EQ(ArchiveBytes("Notes.txt"), QByteArray("older archive\n"));
}

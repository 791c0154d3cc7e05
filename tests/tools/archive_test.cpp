#include "mainwindow/windowtest.h"

#include "support/unprivileged.h"

#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "platform/dialect.h"
#include "tools/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

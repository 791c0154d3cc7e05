#include "browser/listingrules.h"

#include "framework/folderitem.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using browser::ListingRow;

namespace {

struct RowCase {
    const char* listing;
    std::vector<std::pair<const char*, bool>> rows; // text, folder
};

} // namespace

TEST(RowRule, EachLineBecomesOneRow)
{
    const std::vector<RowCase> cases = {
        {"", {}},
        {"no line end", {}},
        {"a\nafter the last line end", {{"a", false}}},
        {"dir/\nrun*\nlink@\nplain\nsock=\nfifo|\n",
         {{"dir/", true}, {"run", false}, {"link", false}, {"plain", false}, {"sock=", false}, {"fifo|", false}}},
        // Only one mark goes: a link whose own name ends in "@".
        {"name@@\nx**\n", {{"name@", false}, {"x*", false}}},
        {"./\n../\n.hidden\n.cache/\n", {{"./", true}, {"../", true}, {".hidden", false}, {".cache/", true}}},
        // A blank line (a name ending in a line end splits in two) still becomes a row.
        {"a\n\nb\n", {{"a", false}, {"", false}, {"b", false}}},
        {"with blank/\nquote\"*\n", {{"with blank/", true}, {"quote\"", false}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.listing);
        const std::vector<ListingRow> rows = browser::RowsFromListing(QString::fromUtf8(c.listing));
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].text, QString::fromUtf8(c.rows[i].first));
            EXPECT_EQ(rows[i].folder, c.rows[i].second);
        }
    }
}

TEST(RowRule, TextColourByMark)
{
    const struct {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"plain", 0, 0, 150}, {"folder/", 0, 0, 0},    {"name@", 200, 0, 0},  {"name*", 100, 200, 0},
        {".hidden", 127, 127, 127}, {"./", 127, 127, 127}, {".x@", 127, 127, 127}, {"sock=", 0, 0, 150},
        {"", 0, 0, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(browser::RowTextColor(QString::fromUtf8(c.text)), fw::Color::FromRGB(c.r, c.g, c.b));
    }
}

TEST(RowRule, IconOnlyForNamesNotBeginningWithDot)
{
    EXPECT_TRUE(browser::RowWantsIcon("a.txt"));
    EXPECT_FALSE(browser::RowWantsIcon(".profile"));
    EXPECT_FALSE(browser::RowWantsIcon("../"));
}

TEST(ListingCommandLine, ExactLineForPlainPaths)
{
    EXPECT_EQ(browser::ListingCommand("/", false), QStringLiteral("cd -P \"/\" && ls -F"));
    EXPECT_EQ(browser::ListingCommand("/Users/me/", true), QStringLiteral("cd -P \"/Users/me/\" && ls -Fa"));
    EXPECT_EQ(browser::WithoutBackslashes("/a\\b/\\c\\"), QStringLiteral("/ab/c"));
}

// Whatever the folder's name holds, the shell enters exactly that folder and
// runs nothing taken from the name.
TEST(ListingCommandLine, HostileFolderNamesRunNothing)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.isValid());
    // The shell starts inside the temporary folder, so a "touch ran" that
    // escaped its quotes would leave its mark there.
    const QString marker = dir.filePath("ran");
    const QStringList names = {
        "with blank", "quote\"inside", "dollar$(touch ran)", "back`touch ran`quote", "semi;touch ran",
        "-leading dash", "line\nend", "$HOME", "single'quote", "back\\slash\\",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = dir.makeDir(name);
        ASSERT_TRUE(QFile::exists(folder));
        QFile(folder + "/inside.txt").open(QIODevice::WriteOnly);
        fw::Shell sh;
        sh.Execute("cd " + fw::ShellQuote(dir.path()) + " && " + browser::ListingCommand(folder + "/", false));
        EXPECT_EQ(sh.ErrorCode(), 0);
        EXPECT_EQ(sh.Result(), QStringLiteral("inside.txt\n"));
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST(ListingCommandLine, FolderThatCannotBeEnteredFailsInsteadOfListingAnother)
{
    testsupport::TempDir dir;
    dir.writeFile("here.txt", "x");
    fw::Shell sh;
    sh.Execute("cd " + fw::ShellQuote(dir.path()) + " && " + browser::ListingCommand(dir.filePath("missing/"), false));
    EXPECT_NE(sh.ErrorCode(), 0);
    EXPECT_EQ(sh.Result(), QString());
}

// Through a link and back up: the rows must be those of the folder where
// commands on "path + row" land, the one the file system resolves.
TEST(ListingCommandLine, ParentOfALinkIsTheFolderTheFileSystemReaches)
{
    testsupport::TempDir dir;
    dir.writeFile("home/shown-by-text.txt", "x");
    dir.writeFile("data/really-here.txt", "x");
    dir.makeDir("data/sub");
    ASSERT_TRUE(QFile::link(dir.filePath("data/sub"), dir.filePath("home/lnk")));
    const QString path = dir.filePath("home/lnk/../");
    fw::Shell sh;
    sh.Execute(browser::ListingCommand(path, false));
    EXPECT_EQ(sh.ErrorCode(), 0);
    EXPECT_EQ(sh.Result(), QStringLiteral("really-here.txt\nsub/\n"));
    EXPECT_TRUE(QFile::exists(path + "really-here.txt"));
}

// A name that itself ends in "@" or "*" keeps it: stripping it would make the
// row, and every command on it, name the neighbour "x" or "y".
TEST(ListingRows, OnlyTheMarksLsAddedAreRemoved)
{
    testsupport::TempDir dir;
    dir.writeFile("x@", "plain file named with an at sign");
    dir.writeFile("x", "the neighbour");
    dir.writeFile("y*", "plain file named with a star");
    const QString tool = dir.writeFile("tool", "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(dir.filePath("x"), dir.filePath("ln")));
    const QString folder = dir.path() + "/";
    fw::Shell sh;
    sh.Execute(browser::ListingCommand(folder, false));
    ASSERT_EQ(sh.ErrorCode(), 0);
    QStringList texts;
    for (const browser::ListingRow& row : browser::RowsFromListing(sh.Result(), folder))
        texts << row.text;
    texts.sort(); // ls sorts by the locale
    EXPECT_EQ(texts, QStringList({"ln", "tool", "x", "x@", "y*"}));
    // Without a folder to look in, the listing alone decides.
    EXPECT_EQ(browser::RowsFromListing("x@\ny*\n").front().text, QStringLiteral("x"));
}

// A plain file "x@" beside a link "x", and "y*" beside an executable "y":
// ls prints "x@" twice and "y*" twice. The lines are told apart by what is
// on disk, each item named once, so every row names its own item.
TEST(ListingRows, TwinLinesEachNameTheirOwnItem)
{
    testsupport::TempDir dir;
    dir.writeFile("target", "t");
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath("x")));
    dir.writeFile("x@", "plain");
    const QString y = dir.writeFile("y", "#!/bin/sh\n");
    QFile::setPermissions(y, QFile::permissions(y) | QFileDevice::ExeOwner);
    dir.writeFile("y*", "plain");
    const QString folder = dir.path() + "/";
    fw::Shell sh;
    sh.Execute(browser::ListingCommand(folder, false));
    ASSERT_EQ(sh.ErrorCode(), 0);
    ASSERT_EQ(sh.Result().count("x@\n"), 2);
    QStringList texts;
    for (const browser::ListingRow& row : browser::RowsFromListing(sh.Result(), folder))
        texts << row.text;
    texts.sort();
    EXPECT_EQ(texts, QStringList({"target", "x", "x@", "y", "y*"}));
}

TEST(UnixPathToMacPath, Examples)
{
    const struct {
        const char* unix;
        const char* colon;
    } cases[] = {
        {"/", "Boot:"},
        {"/Users/me/notes.txt", "Boot:Users:me:notes.txt"},
        {"/Volumes/Data/photos/", "Data:photos:"},
        {"/Volumes/", "Boot:Volumes:"},
        {"/Volumes", "Boot:Volumes"},
        {"/Volumesque/x", "Boot:Volumesque:x"},
        {"/a\\b/c\\", "Boot:a\\b:c\\"}, // a backslash is part of the name
        {"/Volumes/D\\isk/f", "D\\isk:f"},
        {"/Volumes/Boot/f", "Boot:Volumes:Boot:f"},
        {"/tmp/a:b", "Boot:tmp:a/b"},
        {"/tmp/é ü/", "Boot:tmp:é ü:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unix);
        EXPECT_EQ(browser::UnixPathToMacPath(QString::fromUtf8(c.unix), "Boot"), QString::fromUtf8(c.colon));
    }
}

// The colon form leads back to the very item, ":" in its name included.
TEST(UnixPathToMacPath, FindsItsOwnItem)
{
    testsupport::TempDir dir;
    const QStringList names = {"a:b", "plain.txt", "with blank", "é", "a\\b"};
    for (const QString& name : names) {
        const QString path = dir.writeFile(name, "x");
        SCOPED_TRACE(path.toStdString());
        const fw::FolderItemPtr item
            = fw::GetFolderItem(browser::UnixPathToMacPath(path, fw::BootVolumeName()), 0);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->Exists());
        EXPECT_EQ(item->nativePath(), QFile::encodeName(path));
    }
}

TEST(IconWidth, ChosenBySize)
{
    const std::pair<int, int> cases[] = {{1, 16}, {13, 16}, {16, 16}, {17, 32}, {32, 32},
                                         {33, 48}, {48, 48}, {49, 128}, {64, 128}, {200, 128}};
    for (const auto& [size, width] : cases)
        EXPECT_EQ(browser::IconWidthFor(size), width) << size;
}

/*
 * Checks the Linux platform dialect: the ls options and open command it names, its rule for hidden
 * names, how WithoutOperandHeader strips the first header from a recursive listing, its
 * overridable probe and administrator folders, and mount point detection. The ls options are also
 * run through fw::Shell against a temporary folder, to show that this ls accepts them and lists as
 * expected.
 */
#include "platform/dialect.h"

#include "framework/quote.h"
#include "framework/shell.h"
#include "support/tempdir.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Dialect, LinuxWords)
{
    EXPECT_EQ(platform::LongListOptions(), "-lFhS --full-time");
    EXPECT_EQ(platform::LongListAllOptions(), "-alFhS --full-time");
    EXPECT_EQ(platform::OpenCommand(), "xdg-open");
    EXPECT_TRUE(platform::RecursiveListingHasOperandHeader());
    EXPECT_TRUE(platform::IsInvisibleName(".profile"));
    EXPECT_FALSE(platform::IsInvisibleName("profile"));
    // An empty name counts as not hidden, though it has no first character to test.
    EXPECT_FALSE(platform::IsInvisibleName(""));
}

TEST(Dialect, LongListingOptionsWorkWithThisLs)
{
    testsupport::TempDir dir;
    dir.writeFile("small", "x");
    // One byte against 5000 makes the sort by size put large before small.
    dir.writeFile("large", QByteArray(5000, 'y'));
    dir.writeFile(".invisible", "z");
    // ShellQuote keeps the temporary path as one argument whatever it contains; the trailing slash
    // is part of the operand.
    const QString folder = fw::ShellQuote(dir.path() + "/");
    fw::Shell shell;
    shell.Execute("ls  " + platform::LongListOptions() + " " + folder);
    ASSERT_EQ(shell.ErrorCode(), 0) << shell.ErrorText().toStdString();
    const QString plain = shell.Result();
    EXPECT_LT(plain.indexOf("large"), plain.indexOf("small")); // by size
    EXPECT_FALSE(plain.contains(".invisible"));
    EXPECT_TRUE(plain.contains(QRegularExpression(R"(\d\d:\d\d:\d\d)"))); // full time

    shell.Execute("ls  " + platform::LongListAllOptions() + " " + folder);
    ASSERT_EQ(shell.ErrorCode(), 0);
    EXPECT_TRUE(shell.Result().contains(".invisible"));
    // With -a and -F the folder itself is listed as ./, which may start a line or follow the long
    // listing's fields.
    EXPECT_TRUE(shell.Result().contains("./\n") || shell.Result().contains(" ./"));
}

TEST(Dialect, RecursiveListingReadsAsWithoutOperandHeader)
{
    testsupport::TempDir dir;
    dir.writeFile("Notes/a.txt", "");
    dir.writeFile("Notes/sub/b.txt", "");
    const QString operand = dir.path() + "/Notes/";
    fw::Shell shell;
    shell.Execute("ls -RF " + fw::ShellQuote(operand));
    ASSERT_EQ(shell.ErrorCode(), 0);
    const QString listing = platform::WithoutOperandHeader(shell.Result(), operand);
    // The operand's own entries come first; sub-folders get their header after an empty line.
    // (whether the operand's final "/" is doubled in headers is the tool's choice)
    const QString expected = "a.txt\nsub/\n\n" + operand + "sub:\nb.txt\n";
    EXPECT_TRUE(listing == expected || listing == QString(expected).replace(operand, operand + "/"))
        << listing.toStdString();
}

// Only a first line that is exactly the operand followed by a colon is removed, with its line end
// if any; so "/x/:y" stays, and "/x/:" without a line end gives an empty result.
TEST(Dialect, OperandHeaderTable)
{
    const struct {
        QString operand;
        QString in;
        QString out;
    } cases[] = {
        {"/x/", "/x/:\na\nb/\n\n/x//b:\nc\n", "a\nb/\n\n/x//b:\nc\n"},
        {"/empty/", "/empty/:\n", ""},
        {"/x/", "", ""},                        // nothing listed (the folder could not be read)
        {"/x/", "no header\n", "no header\n"},
        {"/x/", "/x/:", ""},
        // A line end in the name spreads the header over two lines: both go.
        {"/a\nb:/", "/a\nb:/:\nentry\n", "entry\n"},
        // Only the operand's own header, not the first line that ends with ":".
        {"/a\nb/", "/a\nb/:\nc:\nd\n", "c:\nd\n"},
        {"/x/", "/x/:y\n", "/x/:y\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::WithoutOperandHeader(c.in, c.operand), c.out) << c.in.toStdString();
}

TEST(Dialect, AdministratorFoldersAndTheirSeam)
{
    EXPECT_EQ(platform::ProbeFolder(), "/tmp");
    EXPECT_EQ(platform::AdminFolder(), "/usr/local");
    testsupport::TempDir probe;
    testsupport::TempDir admin;
    platform::SetFoldersForTesting(probe.path(), admin.path());
    EXPECT_EQ(platform::ProbeFolder(), probe.path());
    EXPECT_EQ(platform::AdminFolder(), admin.path());
    // Empty strings restore the defaults, so later tests see the real folders.
    platform::SetFoldersForTesting(QString(), QString());
    EXPECT_EQ(platform::ProbeFolder(), "/tmp");
    EXPECT_EQ(platform::AdminFolder(), "/usr/local");
}

TEST(Dialect, MountPoints)
{
    // /proc is expected to be its own mount on Linux, and a trailing slash must not change the
    // answer.
    EXPECT_TRUE(platform::IsMountPoint("/"));
    EXPECT_TRUE(platform::IsMountPoint("/proc"));
    EXPECT_TRUE(platform::IsMountPoint("/proc/")); // the same folder
    testsupport::TempDir dir;
    EXPECT_FALSE(platform::IsMountPoint(QFile::encodeName(dir.path())));
    EXPECT_FALSE(platform::IsMountPoint(QFile::encodeName(dir.filePath("missing"))));
    EXPECT_FALSE(platform::IsMountPoint(QFile::encodeName(dir.writeFile("file", ""))));
    EXPECT_FALSE(platform::IsMountPoint(QByteArray()));
    EXPECT_FALSE(platform::BootVolumeName().isEmpty());
}

} // namespace

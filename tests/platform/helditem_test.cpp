#include "platform/helditem.h"

#include "framework/quote.h"
#include "framework/shell.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testsupport::Native;
using testsupport::ReadBytes;


// The shell's test holds for the folder held open, and no longer once its
// path leads elsewhere (swapped for a link to another folder).
TEST(HeldItem, ShellTestFollowsTheHeldFolderNotItsPath)
{
    testsupport::TempDir dir;
    const QString folder = dir.makeDir("held");
    const QString other = dir.makeDir("other");
    const platform::HeldItem held = platform::HeldItem::AtPath(Native(folder), true);
    ASSERT_TRUE(held.IsFolder());
    const auto holds = [&](const QString& path) {
        fw::Shell sh;
        sh.Execute("cd -P " + fw::ShellQuote(path) + " && " + held.ShellTest("."));
        return sh.ErrorCode() == 0;
    };
    EXPECT_TRUE(holds(folder + "/"));
    EXPECT_FALSE(holds(other + "/"));
    ASSERT_TRUE(QFile::rename(folder, dir.filePath("moved")));
    ASSERT_TRUE(QFile::link(other, folder));
    EXPECT_FALSE(holds(folder + "/"));
    EXPECT_TRUE(holds(dir.filePath("moved") + "/"));
}

// A link held as itself is compared as the link, never as what it leads to;
// the same goes for where it is found again.
TEST(HeldItem, ALinkIsItselfUnlessFollowed)
{
    testsupport::TempDir dir;
    dir.writeFile("target", "t");
    dir.writeFile("other", "o");
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath("link")));
    const platform::HeldItem link = platform::HeldItem::AtPath(Native(dir.filePath("link")), false);
    const platform::HeldItem target = platform::HeldItem::AtPath(Native(dir.filePath("link")), true);
    ASSERT_TRUE(link.IsLink());
    ASSERT_FALSE(target.IsLink());
    EXPECT_NE(link.Identity(), target.Identity());
    EXPECT_TRUE(link.IsAt(AT_FDCWD, Native(dir.filePath("link")), false));
    EXPECT_TRUE(target.IsAt(AT_FDCWD, Native(dir.filePath("target")), false));

    const auto passes = [](const platform::HeldItem& item, const QString& path) {
        fw::Shell sh;
        sh.Execute(item.ShellTest(fw::ShellQuote(path)));
        return sh.ErrorCode() == 0;
    };
    EXPECT_TRUE(passes(link, dir.filePath("link")));
    EXPECT_FALSE(passes(link, dir.filePath("target")));
    EXPECT_TRUE(passes(target, dir.filePath("link")));
    EXPECT_TRUE(passes(target, dir.filePath("target")));
    // Another link to the same target is another item.
    ASSERT_TRUE(QFile::remove(dir.filePath("link")));
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath("link")));
    EXPECT_FALSE(passes(link, dir.filePath("link")));
    EXPECT_FALSE(link.IsAt(AT_FDCWD, Native(dir.filePath("link")), false));

    // A FIFO is held without waiting for a writer.
    ASSERT_EQ(::mkfifo(Native(dir.filePath("fifo")).constData(), 0600), 0);
    EXPECT_TRUE(platform::HeldItem::AtPath(Native(dir.filePath("fifo")), true).IsSpecial());
    EXPECT_FALSE(platform::HeldItem::AtPath(Native(dir.filePath("missing")), true).Holds());
}

// A shell object lends its commands the descriptors it is given, so a line
// acts through a folder held open wherever its path now leads.
TEST(HeldItem, LentDescriptorsReachTheHeldFolder)
{
    testsupport::TempDir dir;
    dir.makeDir("held");
    dir.makeDir("decoy");
    const platform::HeldItem held = platform::HeldItem::AtPath(Native(dir.filePath("held")), true);
    ASSERT_TRUE(QDir().rename(dir.filePath("held"), dir.filePath("held.old")));
    ASSERT_TRUE(QFile::link(dir.filePath("decoy"), dir.filePath("held")));

    fw::Shell sh;
    sh.Lend({held.Fd()});
    sh.Execute("touch " + fw::ShellQuote(platform::LentPath(0) + "/made") + " && cd -P "
               + fw::ShellQuote(platform::LentPath(0)) + " && pwd");
    EXPECT_EQ(sh.ErrorCode(), 0) << sh.ErrorText().toStdString();
    EXPECT_EQ(sh.Result(), dir.filePath("held.old") + "\n");
    EXPECT_TRUE(QFile::exists(dir.filePath("held.old/made")));
    EXPECT_FALSE(QFile::exists(dir.filePath("decoy/made")));

    // Lent again, the shell holds the new descriptors, never the old ones.
    const platform::HeldItem decoy = platform::HeldItem::AtPath(Native(dir.filePath("decoy")), true);
    sh.Lend({decoy.Fd()});
    sh.Execute("cd -P " + fw::ShellQuote(platform::LentPath(0)) + " && pwd");
    EXPECT_EQ(sh.Result(), dir.filePath("decoy") + "\n");
    sh.Lend({});
    sh.Execute("[ -e " + fw::ShellQuote(platform::LentPath(0)) + " ]");
    EXPECT_NE(sh.ErrorCode(), 0);
}

// An entry of a held folder looked at without following a link is the link,
// whatever its name ends with (a folder's row ends in "/"); followed, it is
// what the link leads to. Opened as a folder, a link is never gone through.
TEST(HeldItem, AnEntryNotFollowedIsTheLinkItself)
{
    testsupport::TempDir dir;
    dir.makeDir("in/real");
    ASSERT_TRUE(QFile::link(dir.filePath("in/real"), dir.filePath("in/lnk")));
    const platform::HeldItem in = platform::HeldItem::AtPath(Native(dir.filePath("in")), true);
    for (const char* name : {"lnk", "lnk/", "lnk//"}) {
        SCOPED_TRACE(name);
        const auto itself = in.EntryStat(name, false);
        ASSERT_TRUE(itself.has_value());
        EXPECT_TRUE(S_ISLNK(itself->st_mode));
        const auto followed = in.EntryStat(name, true);
        ASSERT_TRUE(followed.has_value());
        EXPECT_TRUE(S_ISDIR(followed->st_mode));
    }
    EXPECT_FALSE(platform::HeldItem::OpenFolder(in.Fd(), "lnk").Holds());
    const platform::HeldItem real = platform::HeldItem::OpenFolder(in.Fd(), "real");
    ASSERT_TRUE(real.IsFolder());
    EXPECT_FALSE(platform::HeldItem::OpenFolder(in.Fd(), "real", in.Identity()).Holds());
}

} // namespace

#include "commands/folderdelete.h"

#include "browser/listingrules.h"
#include "framework/shell.h"
#include "support/deeptree.h"
#include "support/processes.h"
#include "support/tempdir.h"
#include "support/walkprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using commands::ClassifyRow;
using commands::DeleteFolderTree;
using commands::EntryKind;

namespace {

using testsupport::Native;

// The folder lists' own listing, through the folder held, recording every
// folder listed and every failure, as the window's listing does (which also
// shows a message).
struct Lister {
    bool showInvisible = false;
    QStringList listed;
    QStringList failed;
    QString operator()(const QString& folder, const platform::HeldItem& held)
    {
        listed << folder;
        fw::Shell sh;
        if (held.IsFolder())
            sh.Lend({held.Fd()});
        sh.Execute(browser::ListingCommand(held.IsFolder() ? platform::LentPath(0) : folder, showInvisible));
        if (sh.ErrorCode() != 0) {
            failed << folder;
            return QString();
        }
        return sh.Result();
    }
};

int Delete(const QString& folder, Lister& lister)
{
    return DeleteFolderTree(folder, [&lister](const QString& f, const platform::HeldItem& h) { return lister(f, h); });
}

bool Exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

TEST(FolderDelete, RowsOfAListing)
{
    struct Case {
        browser::ListingRow row;
        EntryKind kind;
        QString name;
    };
    const Case cases[] = {
        {{"./", true, std::nullopt}, EntryKind::Skip, ""},          {{"../", true, std::nullopt}, EntryKind::Skip, ""},
        {{"/", true, std::nullopt}, EntryKind::Skip, ""},           {{"", false, std::nullopt}, EntryKind::Skip, ""},
        {{".", false, std::nullopt}, EntryKind::Skip, ""},          {{"..", false, std::nullopt}, EntryKind::Skip, ""},
        {{"sub/", true, std::nullopt}, EntryKind::Folder, "sub"},   {{".dotdir/", true, std::nullopt}, EntryKind::Folder, ".dotdir"},
        {{"...", false, std::nullopt}, EntryKind::File, "..."},     {{"run*", false, std::nullopt}, EntryKind::File, "run*"},
        {{"*", false, std::nullopt}, EntryKind::File, "*"},         {{"sock=", false, std::nullopt}, EntryKind::File, "sock="},
        {{".hidden", false, std::nullopt}, EntryKind::File, ".hidden"}, {{"-dash", false, std::nullopt}, EntryKind::File, "-dash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.text.toStdString());
        const commands::DeleteEntry e = ClassifyRow(c.row);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.name, c.name);
    }
    EXPECT_EQ(commands::RemoveFileLine("a b"), "cd -P \"/proc/self/fd/4\" && rm \"./a b\"");
    EXPECT_EQ(commands::RemoveFolderLine("T", "y z"), "cd -P \"/proc/self/fd/4\" && T && rmdir \"./y z\"");
    EXPECT_EQ(commands::RemoveFileLine("-$a`b`\"c\\"), "cd -P \"/proc/self/fd/4\" && rm \"./-\\$a\\`b\\`\\\"c\\\\\"");
}

TEST(FolderDelete, RootAndLinksAreRecognised)
{
    testsupport::TempDir dir;
    const QString real = dir.makeDir("real");
    QFile::link(real, dir.filePath("link"));
    for (const char* root : {"/", "//", "/.", "/tmp/..", "/tmp/../"})
        EXPECT_TRUE(commands::IsRootFolder(root)) << root;
    for (const QString& other : {real, real + "/", dir.filePath("missing"), QString()})
        EXPECT_FALSE(commands::IsRootFolder(other)) << other.toStdString();
    EXPECT_TRUE(commands::IsSymbolicLink(dir.filePath("link")));
    EXPECT_TRUE(commands::IsSymbolicLink(dir.filePath("link") + "/"));
    EXPECT_TRUE(commands::IsSymbolicLink(dir.filePath("link") + "//"));
    EXPECT_FALSE(commands::IsSymbolicLink(real + "/"));
    EXPECT_FALSE(commands::IsSymbolicLink("/"));
    EXPECT_FALSE(commands::IsSymbolicLink(dir.filePath("missing")));
}

// A whole tree of awkward names goes, invisible entries included; a link to a
// folder outside the tree is removed as a link and what it points to stays,
// as do the tree's parent and the shell's current folder.
TEST(FolderDelete, TreeWithHostileNamesAndLinksOut)
{
    testsupport::TempDir dir;
    const QString outside = dir.makeDir("outside");
    dir.writeFile("outside/keep.txt", "keep");
    dir.writeFile("sibling.txt", "stays");
    const QString cwd = dir.makeDir("cwd");
    dir.writeFile("cwd/decoy.txt", "stays");

    const QString tree = dir.makeDir("tree $(touch ran) `touch ran2` \"q\"");
    const QStringList files = {
        "plain.txt", "with blank", "double\"quote", "single'quote", "dollar$HOME", "$(touch ran3)",
        "back`touch ran4`q", "-dash", "--", "semi;touch ran5", "back\\slash", ".hidden", "accent é",
    };
    for (const QString& f : files) {
        dir.writeFile("tree $(touch ran) `touch ran2` \"q\"/" + f, "x");
        dir.writeFile("tree $(touch ran) `touch ran2` \"q\"/sub dir/deeper/" + f, "x");
    }
    const QString run = dir.writeFile("tree $(touch ran) `touch ran2` \"q\"/run.sh", "#!/bin/sh\n");
    QFile::setPermissions(run, QFile::permissions(run) | QFileDevice::ExeOwner);
    dir.makeDir("tree $(touch ran) `touch ran2` \"q\"/empty");
    dir.makeDir("tree $(touch ran) `touch ran2` \"q\"/.dotdir/in");
    QFile::link(outside, tree + "/to outside");
    QFile::link(outside + "/keep.txt", tree + "/sub dir/to keep");
    QFile::link(dir.filePath("nowhere"), tree + "/dangling");

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    Lister lister;
    lister.showInvisible = true;
    const int status = Delete(tree + "/", lister);
    QDir::setCurrent(previous);

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(lister.failed.isEmpty()) << lister.failed.join(", ").toStdString();
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFile::exists(dir.filePath("sibling.txt")));
    EXPECT_TRUE(QFile::exists(cwd + "/decoy.txt"));
    for (const char* mark : {"ran", "ran2", "ran3", "ran4", "ran5"}) {
        EXPECT_FALSE(QFile::exists(cwd + "/" + mark)) << mark;
        EXPECT_FALSE(QFile::exists(dir.filePath(mark))) << mark;
    }
    // Never into "./", "../" or a link.
    for (const QString& f : lister.listed) {
        EXPECT_FALSE(f.endsWith("./")) << f.toStdString();
        EXPECT_FALSE(f.contains("to outside")) << f.toStdString();
    }
}

// A name holding a line end lists as two lines. The pieces only ever name
// items of the folder itself; a piece that looks like a folder and is a link
// is not entered, so nothing outside the tree is touched. Such a name stays,
// and so does its folder.
TEST(FolderDelete, NamesWithLineEndsNeverReachOutside)
{
    testsupport::TempDir dir;
    const QString outside = dir.makeDir("outside");
    dir.writeFile("outside/keep.txt", "keep");
    dir.writeFile("new", "stays");
    dir.writeFile("line", "stays");
    const QString tree = dir.makeDir("tree");
    dir.writeFile("tree/new\nline", "x");
    dir.writeFile("tree/plain", "x");
    // Listed after the link "b", so the piece "b/" comes while the link is there.
    dir.makeDir("tree/z\nb");
    dir.writeFile("tree/z\nb/inner", "x");
    dir.makeDir("tree/x\n..");
    QFile::link(outside, tree + "/b");

    Lister lister;
    lister.showInvisible = true;
    const int status = Delete(tree + "/", lister);

    EXPECT_NE(status, 0);
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFile::exists(dir.filePath("new")));
    EXPECT_TRUE(QFile::exists(dir.filePath("line")));
    EXPECT_FALSE(Exists(tree + "/plain"));
    EXPECT_FALSE(Exists(tree + "/b")); // the link itself is an entry of the tree
    EXPECT_TRUE(QFile::exists(tree + "/new\nline"));
    EXPECT_TRUE(QFile::exists(tree + "/z\nb/inner"));
    EXPECT_EQ(lister.listed, QStringList{tree + "/"});
}

// Entries go from the last listed to the first, each sub-folder's content
// before the next entry; without invisible files a dot file stays, and so do
// its folder and the folders above it.
TEST(FolderDelete, OrderAndInvisibleFilesNotShown)
{
    testsupport::TempDir dir;
    const QString tree = dir.makeDir("tree");
    dir.writeFile("tree/a/one", "1");
    dir.writeFile("tree/b/c/two", "2");
    dir.writeFile("tree/b/c/.hidden", "h");
    dir.writeFile("tree/f", "3");
    dir.writeFile("tree/z", "4");

    Lister lister;
    const int status = Delete(tree + "/", lister);
    EXPECT_NE(status, 0);
    EXPECT_EQ(lister.listed, (QStringList{tree + "/", tree + "/b/", tree + "/b/c/", tree + "/a/"}));
    for (const char* gone : {"a", "b/c/two", "f", "z"})
        EXPECT_FALSE(Exists(dir.filePath(QStringLiteral("tree/") + gone))) << gone;
    EXPECT_TRUE(QFile::exists(dir.filePath("tree/b/c/.hidden")));

    // Shown, it goes too.
    lister.showInvisible = true;
    EXPECT_EQ(Delete(tree + "/", lister), 0);
    EXPECT_FALSE(Exists(tree));
}

// Refused: nothing listed, nothing run.
TEST(FolderDelete, RefusesRootLinksAndPathsWithoutFinalSlash)
{
    testsupport::TempDir dir;
    const QString outside = dir.makeDir("outside");
    dir.writeFile("outside/keep.txt", "keep");
    dir.writeFile("outside/docs/keep.txt", "keep");
    dir.makeDir("empty");
    dir.makeDir("emptyx");
    QFile::link(outside, dir.filePath("link"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(outside));

    // A relative path would name a folder of the program's working folder.
    for (const QString& path : {QString("/"), QString("/tmp/../"), dir.filePath("link") + "/", dir.filePath("link"),
                                dir.filePath("empty"), QString(), QString("."), QString("docs/"),
                                QString("./docs/"), QString("../outside/")}) {
        SCOPED_TRACE(path.toStdString());
        int calls = 0;
        EXPECT_EQ(DeleteFolderTree(path,
                                   [&calls](const QString&, const platform::HeldItem&) {
                                       ++calls;
                                       return QString("keep.txt\n");
                                   }),
                  1);
        EXPECT_EQ(calls, 0);
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFile::exists(outside + "/docs/keep.txt"));
    EXPECT_TRUE(QFileInfo(dir.filePath("link")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("empty")).isDir());
}

// An empty folder: only its rmdir runs. A folder whose listing fails keeps its
// entries and stays with its parents; its siblings still go.
TEST(FolderDelete, EmptyFolderAndFailedListing)
{
    testsupport::TempDir dir;
    Lister lister;
    EXPECT_EQ(Delete(dir.makeDir("empty") + "/", lister), 0);
    EXPECT_FALSE(Exists(dir.filePath("empty")));

    const QString tree = dir.makeDir("tree");
    dir.writeFile("tree/locked/inner", "x");
    dir.writeFile("tree/other/inner", "x");
    dir.writeFile("tree/file", "x");
    const auto failingLocked = [&lister, &tree](const QString& f, const platform::HeldItem& h) {
        return f == tree + "/locked/" ? QString() : lister(f, h);
    };
    EXPECT_NE(DeleteFolderTree(tree + "/", failingLocked), 0);
    EXPECT_TRUE(QFile::exists(tree + "/locked/inner"));
    EXPECT_FALSE(Exists(tree + "/other"));
    EXPECT_FALSE(Exists(tree + "/file"));

    // A folder that does not exist lists nothing of the current folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree));
    Lister missing;
    EXPECT_NE(Delete(dir.filePath("gone") + "/", missing), 0);
    QDir::setCurrent(previous);
    EXPECT_EQ(missing.failed, QStringList{dir.filePath("gone") + "/"});
    EXPECT_TRUE(QFile::exists(tree + "/locked/inner"));
}

// A name that itself ends in "@" or "*" keeps it, also beside a link or an
// executable named without it: every entry goes, and so does the folder.
TEST(FolderDelete, NamesEndingInAMarkAndTheirTwins)
{
    testsupport::TempDir dir;
    const QString target = dir.writeFile("target", "stays");
    const QString tree = dir.makeDir("tree");
    dir.writeFile("tree/at@", "1");
    dir.writeFile("tree/star*", "2");
    ASSERT_TRUE(QFile::link(target, tree + "/x"));
    dir.writeFile("tree/x@", "3");
    const QString y = dir.writeFile("tree/y", "#!/bin/sh\n");
    QFile::setPermissions(y, QFile::permissions(y) | QFileDevice::ExeOwner);
    dir.writeFile("tree/y*", "4");

    Lister lister;
    EXPECT_EQ(Delete(tree + "/", lister), 0);
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(QFile::exists(target));
}

// A sub-folder moved away right after it was listed, and a link to another
// folder put in its place: its lines run only inside the folder that was
// listed, wherever it stands now, so the other folder keeps every file; the
// walk cannot come back up through a folder that has left the tree, so it
// ends there and reports a failure.
TEST(FolderDelete, SubFolderSwappedForALinkAfterItsListing)
{
    testsupport::TempDir dir;
    const QString outside = dir.makeDir("outside");
    const QString tree = dir.makeDir("tree");
    const QStringList names = {"a", "b", "inner/c"};
    for (const QString& name : names) {
        dir.writeFile("outside/" + name, "keep");
        dir.writeFile("tree/sub/" + name, "x");
    }
    dir.writeFile("tree/file", "x");

    Lister lister;
    const auto swapAfterListing = [&](const QString& folder, const platform::HeldItem& held) {
        const QString listing = lister(folder, held);
        if (folder == tree + "/sub/") {
            EXPECT_TRUE(QDir().rename(tree + "/sub", dir.filePath("moved")));
            EXPECT_TRUE(QFile::link(outside, tree + "/sub"));
        }
        return listing;
    };
    EXPECT_NE(DeleteFolderTree(tree + "/", swapAfterListing), 0);
    for (const QString& name : names)
        EXPECT_TRUE(QFile::exists(outside + "/" + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(tree + "/sub").isSymLink());
    EXPECT_TRUE(QDir(dir.filePath("moved")).isEmpty());
    EXPECT_TRUE(QFile::exists(tree + "/file"));
}

// The folder the question named, or nothing: the delete acts inside the
// folder held when the user chose it, so a folder above swapped since for a
// link to another tree holding the same names changes nothing; a folder
// standing in its place is refused before anything is listed or removed,
// and so is one that appeared where nothing stood.
TEST(FolderDelete, OnlyTheFolderTheQuestionNamed)
{
    testsupport::TempDir dir;
    dir.writeFile("shared/tree/a", "mine");
    dir.writeFile("decoy/tree/a", "keep");
    const platform::HeldItem chosenIn = platform::HeldItem::AtPath(Native(dir.filePath("shared")), true);
    const platform::ItemIdentity asked = chosenIn.EntryStat("tree", false).has_value()
        ? platform::IdentityOf(*chosenIn.EntryStat("tree", false))
        : platform::ItemIdentity{};
    ASSERT_TRUE(QDir().rename(dir.filePath("shared"), dir.filePath("shared.old")));
    ASSERT_TRUE(QFile::link(dir.filePath("decoy"), dir.filePath("shared")));

    Lister lister;
    const auto read = [&lister](const QString& f, const platform::HeldItem& h) { return lister(f, h); };
    const QString path = dir.filePath("shared/tree/");
    const platform::HeldItem swappedIn = platform::HeldItem::AtPath(Native(dir.filePath("shared")), true);
    EXPECT_EQ(DeleteFolderTree(swappedIn, "tree", path, asked, read), 1);
    EXPECT_EQ(DeleteFolderTree(swappedIn, "tree", path, std::nullopt, read), 1);
    EXPECT_TRUE(lister.listed.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("decoy/tree/a")));
    EXPECT_TRUE(QFile::exists(dir.filePath("shared.old/tree/a")));

    EXPECT_EQ(DeleteFolderTree(chosenIn, "tree", path, asked, read), 0);
    EXPECT_FALSE(Exists(dir.filePath("shared.old/tree")));
    EXPECT_TRUE(QFile::exists(dir.filePath("decoy/tree/a")));
}

// A tree 120 levels deep, whose deepest path is some 17,000 bytes long (its
// names of 140 bytes), each level holding a file listed before its
// sub-folder and one listed after it, goes whole under a limit of 256
// descriptors: no path is looked up, and what the delete holds at once,
// shells and descriptors, does not grow with the depth.
TEST(FolderDelete, ATreePastThePathLimitGoesWithinFewShellsAndDescriptors)
{
    constexpr int kDepth = 120;
    constexpr int kNameLength = 140;
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::MakeDeepTree(dir.filePath("top"), kDepth, kNameLength));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = std::min<rlim_t>(256, saved.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limited), 0);

    Lister lister;
    size_t mostShells = 0;
    std::vector<size_t> descriptors;
    const auto read = [&](const QString& folder, const platform::HeldItem& held) {
        // What the delete holds while it goes down into this folder, looked
        // at every 10 levels (a look walks the whole process table).
        if (lister.listed.size() % 10 == 0 && !lister.listed.isEmpty()) {
            mostShells = std::max(mostShells, testsupport::Descendants(::getpid()).size());
            descriptors.push_back(testsupport::OpenDescriptors(::getpid()).size());
        }
        return lister(folder, held);
    };
    const size_t descriptorsBefore = testsupport::OpenDescriptors(::getpid()).size();
    const int status = DeleteFolderTree(dir.filePath("top") + "/", read);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(Exists(dir.filePath("top")));
    EXPECT_EQ(lister.listed.size(), kDepth + 1);
    EXPECT_GT(lister.listed.last().size(), 16000);
    EXPECT_TRUE(lister.failed.isEmpty());
    EXPECT_LE(mostShells, 2u);
    // At every depth the same three: the folder the walk stands in, the one
    // above it, and the hold on the folder that holds the one chosen.
    ASSERT_EQ(descriptors.size(), size_t(kDepth / 10));
    for (const size_t held : descriptors)
        EXPECT_EQ(held, descriptorsBefore + 3);
}

// An ordinary user deleting a tree that holds another user's folders they
// may not go into: each such folder's failed listing is reported, its rmdir
// still runs from the folder above (the empty one goes), and the entries
// listed before it go on.
TEST(FolderDelete, FoldersTheUserMayNotEnterAreReportedAndTheRestGoes)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::MakeTreeWithClosedFolders(dir, "t"));
    const QString t = dir.filePath("t");
    const auto run = testsupport::WalkAsNobody({"delete", t + "/"});
    if (!run)
        GTEST_SKIP() << "cannot run as nobody here";
    EXPECT_NE(run->status, 0);
    EXPECT_EQ(run->lines, (QStringList{"failed: " + t + "/m700/", "failed: " + t + "/m644/", "failed: " + t + "/e000/"}));
    EXPECT_EQ(QDir(t).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"m644", "m700"}));
    EXPECT_TRUE(QFile::exists(t + "/m644/x"));
    EXPECT_TRUE(QFile::exists(t + "/m700/x"));
}

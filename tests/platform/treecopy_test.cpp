// Copies, moves and removals by held folders: the results cp -R and mv give,
// what stands at a name replaced rather than written through, a user's file
// written into keeping its owner and mode, and trees of any depth.

#include "platform/treecopy.h"
#include "platform/treewalk.h"

#include "framework/quote.h"
#include "support/deeptree.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "support/trees.h"
#include "support/walkprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using platform::CopyItem;
using platform::HeldItem;
using platform::IdentityOf;
using platform::MoveItem;
using platform::RemoveItem;
using testsupport::Native;
using testsupport::ReadBytes;
using testsupport::Chmod;
using testsupport::Describe;
using testsupport::Held;
using testsupport::DescribeKept;
using testsupport::Description;
using testsupport::FilesIn;
using testsupport::Lstat;
using testsupport::OtherFileSystem;

// What cp -R makes of `source` as `target`.
void CopyWithCp(const QString& source, const QString& target)
{
    ASSERT_EQ(QProcess::execute("cp", {"-R", "--", source, target}), 0);
}

// A tree of every kind, in awkward modes and names.
void MakeSource(const testsupport::TempDir& dir)
{
    dir.writeFile("src/plain.txt", "plain");
    dir.writeFile("src/with blank \"$q`", "awkward");
    dir.writeFile("src/.hidden", "hidden");
    dir.writeFile("src/sub/deeper/leaf", "leaf");
    dir.makeDir("src/empty");
    for (const auto& [name, mode] : std::map<QString, mode_t>{
             {"f0644", 0644}, {"f4755", 04755}, {"f2755", 02755}, {"f1755", 01755}, {"f0600", 0600}, {"f0000", 0},
             {"f0777", 0777}}) {
        dir.writeFile("src/modes/" + name, name.toUtf8());
        Chmod(dir.filePath("src/modes/" + name), mode);
    }
    for (const auto& [name, mode] :
         std::map<QString, mode_t>{{"d0500", 0500}, {"d2775", 02775}, {"d1777", 01777}, {"d0311", 0311}}) {
        dir.writeFile("src/modes/" + name + "/in", "in");
        Chmod(dir.filePath("src/modes/" + name), mode);
    }
    ASSERT_TRUE(QFile::link("plain.txt", dir.filePath("src/relative link")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("src/dangling")));
    ASSERT_TRUE(QFile::link(dir.filePath("src/sub"), dir.filePath("src/folder link")));
    ASSERT_EQ(::mkfifo(Native(dir.filePath("src/fifo")).constData(), 0640), 0);
}

} // namespace

// The copy is the one cp -R makes: names, bytes, links as links, FIFOs made
// anew, every mode as cp gives it (no -p), a folder copied into a folder of
// the same name merging into it.
TEST(TreeCopy, MakesWhatCpMakes)
{
    testsupport::TempDir dir;
    MakeSource(dir);
    const HeldItem source = Held(dir.filePath("src"));

    CopyWithCp(dir.filePath("src"), dir.filePath("by cp"));
    ASSERT_TRUE(CopyItem(source, Held(dir.path()), "by walk", {}));
    EXPECT_EQ(Describe(dir.filePath("by walk")), Describe(dir.filePath("by cp")));

    // Again into the copies themselves: merged into what is there.
    dir.writeFile("by cp/own", "own");
    dir.writeFile("by walk/own", "own");
    CopyWithCp(dir.filePath("src/."), dir.filePath("by cp"));
    ASSERT_TRUE(CopyItem(source, Held(dir.path()), "by walk", {}));
    EXPECT_EQ(Describe(dir.filePath("by walk")), Describe(dir.filePath("by cp")));
    EXPECT_EQ(ReadBytes(dir.filePath("by walk/own")), "own");

    // A file alone, and a link and a FIFO at the top.
    for (const char* name : {"plain.txt", "relative link", "fifo"}) {
        SCOPED_TRACE(name);
        const HeldItem item = Held(dir.filePath(QString("src/") + name));
        ASSERT_TRUE(CopyItem(item, Held(dir.filePath("by walk/sub")), name, {}));
        const struct stat copied = Lstat(dir.filePath(QString("by walk/sub/") + name));
        EXPECT_EQ(copied.st_mode, Lstat(dir.filePath(QString("by cp/") + name)).st_mode);
    }
}

// A large file with holes keeps them, as cp leaves them.
TEST(TreeCopy, HolesStayHoles)
{
    testsupport::TempDir dir;
    const QString sparse = dir.writeFile("src/sparse", "head");
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(1) << 30));
        ASSERT_TRUE(file.seek((qint64(1) << 30) - 4));
        ASSERT_EQ(file.write("tail"), 4);
    }
    ASSERT_TRUE(CopyItem(Held(dir.filePath("src")), Held(dir.path()), "copy", {}));
    const struct stat copied = Lstat(dir.filePath("copy/sparse"));
    EXPECT_EQ(copied.st_size, qint64(1) << 30);
    EXPECT_LT(copied.st_blocks, 2048); // far less than the 2,097,152 blocks of a full GiB
    QFile file(dir.filePath("copy/sparse"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), "head");
    ASSERT_TRUE(file.seek((qint64(1) << 30) - 4));
    EXPECT_EQ(file.read(4), "tail");
}

// What stands at a name the copy writes: a user's file is written into and
// keeps its owner, group and permission bits (set-id bits dropped); a link,
// a FIFO and a file with other hard links are replaced, never written
// through, and a replaced file's owner, group and mode go to the new one; a
// folder in a file's place, or a file in a folder's, stays, and the copy
// says it was not whole, having copied all the rest.
TEST(TreeCopy, WhatStandsAtANameIsWrittenIntoOrReplaced)
{
    uid_t nobody = 0;
    gid_t nogroup = 0;
    ASSERT_TRUE(testsupport::AsUnprivilegedUser::Ids(nobody, nogroup));
    testsupport::TempDir dir;
    for (const char* name : {"own", "setid", "linked", "lnk", "fifo", "folder here", "plain", "file here/x"})
        dir.writeFile(QString("src/") + name, "new");
    dir.writeFile("src/sub/inner", "new");
    dir.writeFile("secret", "secret");
    dir.writeFile("other secret", "other secret");

    const QString to = dir.filePath("to/src/");
    dir.writeFile("to/src/own", "old bytes, longer than the new");
    dir.writeFile("to/src/setid", "old");
    ASSERT_EQ(::link(Native(dir.filePath("other secret")), Native(to + "linked")), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), to + "lnk"));
    ASSERT_EQ(::mkfifo(Native(to + "fifo").constData(), 0666), 0);
    dir.writeFile("to/src/folder here/mine", "mine");
    dir.writeFile("to/src/file here", "a file where a folder goes");
    dir.writeFile("to/src/sub/theirs", "theirs");
    for (const auto& [name, mode] :
         std::map<const char*, mode_t>{{"own", 0600}, {"setid", 04750}, {"other secret", 0640}}) {
        const QString path = QString(name) == "other secret" ? dir.filePath(name) : to + name;
        ASSERT_EQ(::chown(Native(path).constData(), nobody, nogroup), 0);
        Chmod(path, mode);
    }
    const ino_t ownInode = Lstat(to + "own").st_ino;

    EXPECT_FALSE(CopyItem(Held(dir.filePath("src")), Held(dir.filePath("to")), "src", {}));

    struct Expect {
        const char* name;
        uid_t uid;
        mode_t mode;
    };
    for (const Expect& e : {Expect{"own", nobody, 0600}, Expect{"setid", nobody, 0750},
                            Expect{"linked", nobody, 0640}, Expect{"lnk", 0, 0644}, Expect{"fifo", 0, 0644},
                            Expect{"plain", 0, 0644}, Expect{"sub/inner", 0, 0644}}) {
        SCOPED_TRACE(e.name);
        const struct stat st = Lstat(to + e.name);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(ReadBytes(to + e.name), "new");
        EXPECT_EQ(st.st_uid, e.uid);
        // Modes of new files come through the umask.
        const mode_t umask = ::umask(022);
        ::umask(umask);
        EXPECT_EQ(st.st_mode & 07777, e.uid ? e.mode : e.mode & ~umask);
    }
    EXPECT_EQ(Lstat(to + "own").st_ino, ownInode);
    EXPECT_EQ(ReadBytes(dir.filePath("secret")), "secret");
    EXPECT_EQ(ReadBytes(dir.filePath("other secret")), "other secret");
    EXPECT_EQ(ReadBytes(to + "folder here/mine"), "mine");
    EXPECT_EQ(ReadBytes(to + "file here"), "a file where a folder goes");
    EXPECT_EQ(ReadBytes(to + "sub/theirs"), "theirs");
}

// Copies that cp refuses: a folder into itself or a folder inside it, a
// folder merged into itself (copied under its own name into its own folder),
// a file onto itself; nothing is written, nothing is made anew.
TEST(TreeCopy, NeverIntoItselfNorOntoItself)
{
    testsupport::TempDir dir;
    dir.writeFile("src/inner/f", "f");
    ASSERT_EQ(::mkfifo(Native(dir.filePath("src/fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("inner", dir.filePath("src/lnk")));
    const auto before = Describe(dir.path());
    // Held, so that nothing made anew could take their numbers.
    const HeldItem fifo = Held(dir.filePath("src/fifo"));
    const HeldItem link = Held(dir.filePath("src/lnk"));
    EXPECT_FALSE(CopyItem(Held(dir.filePath("src")), Held(dir.filePath("src")), "src", {}));
    EXPECT_FALSE(CopyItem(Held(dir.filePath("src")), Held(dir.filePath("src/inner")), "src", {}));
    EXPECT_FALSE(CopyItem(Held(dir.filePath("src")), Held(dir.path()), "src", {}));
    EXPECT_FALSE(CopyItem(Held(dir.filePath("src/inner/f")), Held(dir.filePath("src/inner")), "f", {}));
    // Nor as a name that is a folder's own: "." or "..".
    dir.writeFile("to/into/f", "f");
    const auto into = Describe(dir.filePath("to"));
    for (const char* name : {".", ".."}) {
        EXPECT_FALSE(CopyItem(Held(dir.filePath("src")), Held(dir.filePath("to/into")), name, {}));
        EXPECT_FALSE(CopyItem(Held(dir.filePath("src/inner/f")), Held(dir.filePath("to/into")), name, {}));
    }
    EXPECT_EQ(Describe(dir.filePath("to")), into);
    QDir(dir.filePath("to")).removeRecursively();
    EXPECT_EQ(Describe(dir.path()), before);
    EXPECT_TRUE(fifo.IsAt(AT_FDCWD, Native(dir.filePath("src/fifo")), false));
    EXPECT_TRUE(link.IsAt(AT_FDCWD, Native(dir.filePath("src/lnk")), false));
}

namespace {

// The process's limit on open descriptors held lower for a scope.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
        struct rlimit lowered = saved_;
        lowered.rlim_cur = std::min(limit, saved_.rlim_max);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    struct rlimit saved_ {};
};

} // namespace

// A thousand levels whose deepest path is some 16,000 bytes long are copied,
// moved within a file system and removed whole, under a limit of 256 open
// descriptors: the walk holds the same few descriptors at any depth.
TEST(TreeCopy, DeepTreesPastThePathLimit)
{
    constexpr int kDepth = 1000;
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::MakeDeepTree(dir.filePath("deep"), kDepth));
    ASSERT_EQ(testsupport::DeepLevels(dir.filePath("deep")), kDepth);

    DescriptorLimit limit(256);
    EXPECT_TRUE(CopyItem(Held(dir.filePath("deep")), Held(dir.path()), "copy", {}));
    EXPECT_EQ(testsupport::DeepLevels(dir.filePath("copy")), kDepth);
    const HeldItem top = Held(dir.path());
    EXPECT_TRUE(MoveItem(top, "copy", Held(dir.filePath("copy")).Identity(), top, "moved"));
    EXPECT_EQ(testsupport::DeepLevels(dir.filePath("moved")), kDepth);
    for (const char* name : {"deep", "moved"}) {
        EXPECT_TRUE(RemoveItem(top, name, Held(dir.filePath(name)).Identity()));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name)));
    }
}

// A move replaces what stands at the name as a rename does, never going
// into a folder standing there; across file systems a folder is copied
// whole with its attributes and only then removed.
TEST(TreeCopy, MovesAsARename)
{
    testsupport::TempDir dir;
    dir.writeFile("m.txt", "moved");
    dir.writeFile("keep", "replaced");
    dir.writeFile("into/m.txt", "stays");
    const HeldItem top = Held(dir.path());
    ASSERT_TRUE(MoveItem(top, "m.txt", Held(dir.filePath("m.txt")).Identity(), top, "keep"));
    EXPECT_EQ(ReadBytes(dir.filePath("keep")), "moved");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("m.txt")));
    // A file onto a folder's name, or an item that is no longer the one asked for.
    EXPECT_FALSE(MoveItem(top, "keep", Held(dir.filePath("keep")).Identity(), top, "into"));
    EXPECT_FALSE(MoveItem(top, "keep", Held(dir.filePath("into")).Identity(), top, "elsewhere"));
    EXPECT_EQ(ReadBytes(dir.filePath("keep")), "moved");

    const std::unique_ptr<QTemporaryDir> other = OtherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system here";
    dir.writeFile("tree/sub/f", "f");
    dir.writeFile("tree/g", "g");
    ASSERT_TRUE(QFile::link("g", dir.filePath("tree/to g")));
    Chmod(dir.filePath("tree/sub"), 0701);
    Chmod(dir.filePath("tree/g"), 04751);
    const auto tree = Describe(dir.filePath("tree"));
    const struct stat times = Lstat(dir.filePath("tree/sub/f"));
    const HeldItem there = Held(other->path());
    // Stopped, or onto a folder that is not empty: the source stays whole.
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(MoveItem(top, "tree", Held(dir.filePath("tree")).Identity(), there, "tree", &stopped));
    EXPECT_EQ(Describe(dir.filePath("tree")), tree);
    EXPECT_TRUE(QDir(other->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    ASSERT_TRUE(QDir().mkpath(other->path() + "/tree"));
    QFile theirs(other->path() + "/tree/theirs");
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.close();
    EXPECT_FALSE(MoveItem(top, "tree", Held(dir.filePath("tree")).Identity(), there, "tree"));
    EXPECT_EQ(Describe(dir.filePath("tree")), tree);
    EXPECT_EQ(Describe(other->path()), (Description{{"tree", "40755"}, {"tree/theirs", "100644 "}}));
    QDir(other->path() + "/tree").removeRecursively();
    ASSERT_TRUE(MoveItem(top, "tree", Held(dir.filePath("tree")).Identity(), there, "tree"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));
    EXPECT_EQ(Describe(other->path() + "/tree"), tree);
    EXPECT_EQ(Lstat(other->path() + "/tree/sub/f").st_mtim.tv_sec, times.st_mtim.tv_sec);
    // A file across, onto a file of that name.
    dir.writeFile("across", "across");
    QFile(other->path() + "/across").open(QIODevice::WriteOnly);
    ASSERT_TRUE(MoveItem(top, "across", Held(dir.filePath("across")).Identity(), there, "across"));
    EXPECT_EQ(ReadBytes(other->path() + "/across"), "across");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("across")));
}

// An ordinary user among another user's folders that they may not go into
// (one empty of mode 000, one they may list but not enter, one they may not
// read): the copy makes those folders and copies everything else, as cp -R
// does; the removal removes everything else, as rm -r does. Each says that
// it was not whole. A move to another file system, whose copy cannot be
// whole, leaves its source whole and nothing of its copy, as mv keeps its
// source.
TEST(TreeCopy, FoldersTheUserMayNotEnterAreLeftAndTheRestIsDone)
{
    testsupport::TempDir dir;
    for (const char* tree : {"t", "t by rm", "t moved"})
        ASSERT_TRUE(testsupport::MakeTreeWithClosedFolders(dir, tree));
    for (const char* into : {"by walk", "by cp"})
        ASSERT_TRUE(testsupport::GiveToNobody(dir.makeDir(into)));

    const auto walked = testsupport::WalkAsNobody({"copy", dir.filePath("t"), dir.filePath("by walk"), "t"});
    if (!walked)
        GTEST_SKIP() << "cannot run as nobody here";
    const auto copied = testsupport::RunAsNobody("cp", {"-R", "--", dir.filePath("t"), dir.filePath("by cp/t")});
    ASSERT_TRUE(copied);
    EXPECT_EQ(walked->status, 1);
    EXPECT_EQ(copied->status, 1);
    const Description byCp = Describe(dir.filePath("by cp/t"));
    EXPECT_EQ(Describe(dir.filePath("by walk/t")), byCp);
    EXPECT_EQ(FilesIn(byCp).size(), 20);

    const auto removed = testsupport::WalkAsNobody({"remove", dir.path(), "t"});
    const auto byRm = testsupport::RunAsNobody("rm", {"-r", "--", dir.filePath("t by rm")});
    ASSERT_TRUE(removed && byRm);
    EXPECT_EQ(removed->status, 1);
    const Description left = Describe(dir.filePath("t by rm"));
    EXPECT_EQ(Describe(dir.filePath("t")), left);
    EXPECT_EQ(FilesIn(left), (QStringList{"m644/x", "m700/x"}));

    const std::unique_ptr<QTemporaryDir> other = OtherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system here";
    ASSERT_TRUE(testsupport::GiveToNobody(other->path()));
    const Description whole = Describe(dir.filePath("t moved"));
    const auto moved = testsupport::WalkAsNobody({"move", dir.path(), "t moved", other->path(), "t"});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 1);
    EXPECT_EQ(Describe(other->path()), Description{});
    EXPECT_EQ(Describe(dir.filePath("t moved")), whole);
}

// An ordinary user copies a folder into a folder below it, reached (as
// their working folder) through another user's folder that they may not go
// into: the copy cannot tell that it does not go into itself, so it is
// refused and nothing is made.
TEST(TreeCopy, ACopyThatCannotTellItIsNotIntoItselfIsRefused)
{
    testsupport::TempDir dir;
    testsupport::OpenForOthers(dir.path());
    dir.writeFile("g/f", "f");
    const QString x = dir.makeDir("g/closed/x");
    Chmod(x, 0777);
    Chmod(dir.filePath("g/closed"), 0700);
    const auto run = testsupport::WalkAsNobody({"copy", dir.filePath("g"), ".", "copy"}, x);
    if (!run)
        GTEST_SKIP() << "cannot run as nobody here";
    EXPECT_EQ(run->status, 1);
    EXPECT_FALSE(QFileInfo::exists(x + "/copy"));
}

namespace {

using testsupport::AccessList;
using testsupport::Capability;
using testsupport::SetAttribute;
using testsupport::kGroupObj;
using testsupport::kMask;
using testsupport::kNoId;
using testsupport::kOther;
using testsupport::kUser;
using testsupport::kUserObj;

// A tree of one file under three names, and attributes of every kind a move
// keeps: a user's own, access lists (a file's, a folder's default one and
// the one a file took from it), a file capability. False when this file
// system takes none.
bool MakeTreeWithAttributes(const testsupport::TempDir& dir, const QString& top)
{
    uid_t nobody = 0;
    gid_t nogroup = 0;
    if (!testsupport::AsUnprivilegedUser::Ids(nobody, nogroup))
        return false;
    const QString t = dir.filePath(top);
    dir.writeFile(top + "/a", "one file, three names");
    dir.makeDir(top + "/sub");
    dir.writeFile(top + "/acl", "listed");
    dir.writeFile(top + "/cap", "#!/bin/sh\n");
    ::chmod(Native(t + "/cap").constData(), 0755);
    const bool set = ::link(Native(t + "/a").constData(), Native(t + "/b").constData()) == 0
        && ::link(Native(t + "/a").constData(), Native(t + "/sub/c").constData()) == 0
        && SetAttribute(t + "/a", "user.note", "on a file") && SetAttribute(t + "/sub", "user.note", "on a folder")
        && SetAttribute(t + "/a", "user.empty", "")
        && SetAttribute(t + "/acl", "system.posix_acl_access",
                        AccessList({{kUserObj, 6, kNoId}, {kUser, 4, nobody}, {kGroupObj, 4, kNoId}, {kMask, 4, kNoId},
                                    {kOther, 0, kNoId}}))
        && SetAttribute(t + "/sub", "system.posix_acl_default",
                        AccessList({{kUserObj, 7, kNoId}, {kUser, 5, nobody}, {kGroupObj, 5, kNoId}, {kMask, 5, kNoId},
                                    {kOther, 5, kNoId}}))
        && SetAttribute(t + "/cap", "security.capability", Capability());
    dir.writeFile(top + "/sub/inherits", "took its list from its folder");
    return set;
}

} // namespace

// A move to another file system keeps what mv keeps: the names of one file
// stay one file, and extended attributes, access lists and capabilities go
// with each item.
TEST(TreeCopy, AMoveAcrossFileSystemsKeepsWhatMvKeeps)
{
    testsupport::TempDir dir;
    const std::unique_ptr<QTemporaryDir> other = OtherFileSystem(dir.path());
    if (!other)
        GTEST_SKIP() << "no second file system here";
    if (!MakeTreeWithAttributes(dir, "by mv") || !MakeTreeWithAttributes(dir, "by walk"))
        GTEST_SKIP() << "this file system keeps no such attributes";
    const Description before = DescribeKept(dir.filePath("by walk"));

    ASSERT_EQ(QProcess::execute("mv", {"--", dir.filePath("by mv"), other->path() + "/by mv"}), 0);
    const HeldItem top = Held(dir.path());
    ASSERT_TRUE(MoveItem(top, "by walk", Held(dir.filePath("by walk")).Identity(), Held(other->path()), "by walk"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("by walk")));

    const Description byWalk = DescribeKept(other->path() + "/by walk");
    EXPECT_EQ(byWalk, DescribeKept(other->path() + "/by mv"));
    EXPECT_EQ(byWalk, before);
    for (const auto& [path, part] : std::map<std::string, std::string>{{"b", "same file as a"},
                                                                       {"sub/c", "same file as a"},
                                                                       {"a", "user.note="},
                                                                       {"sub", "system.posix_acl_default="},
                                                                       {"sub/inherits", "system.posix_acl_access="},
                                                                       {"acl", "system.posix_acl_access="},
                                                                       {"cap", "security.capability="}})
        EXPECT_NE(byWalk.at(path).find(part), std::string::npos) << path << ": " << byWalk.at(path);
}

// A move removes from the source only what its copy took, standing where it
// stood and unchanged since (the same size and change time): what the
// owner wrote meanwhile stays, and the move says it was not whole.
TEST(TreeCopy, AMoveRemovesOnlyWhatItCopiedAndWhatHasNotChangedSince)
{
    struct Case {
        const char* label;
        std::function<void(const testsupport::TempDir&)> meanwhile;
        std::map<QString, QByteArray> stays;
    };
    const auto append = [](const testsupport::TempDir& d) {
        QFile file(d.filePath("tree/h"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(" and more"), 9);
    };
    // Written over at the same size: the change time tells, once the
    // clock has moved on from the file's making.
    const auto writeInPlace = [](const testsupport::TempDir& d) {
        const QString path = d.filePath("tree/sub/g");
        const struct timespec made = Lstat(path).st_ctim;
        for (int tries = 0; tries < 1000; ++tries) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write("G"), 1);
            file.close();
            const struct timespec now = Lstat(path).st_ctim;
            if (now.tv_sec != made.tv_sec || now.tv_nsec != made.tv_nsec)
                return;
            ::usleep(1000);
        }
        FAIL() << "the change time never moved";
    };
    const Case cases[] = {
        {"nothing changed", [](const testsupport::TempDir&) {}, {}},
        {"written in place at the same size", writeInPlace, {{"sub/g", "G"}}},
        {"a file added to a folder copied", [](const testsupport::TempDir& d) { d.writeFile("tree/sub/added", "new"); },
         {{"sub/added", "new"}}},
        {"a file saved anew",
         [](const testsupport::TempDir& d) {
             d.writeFile("tree/sub/f.new", "f saved");
             ASSERT_TRUE(testsupport::RenameOver(d.filePath("tree/sub/f.new"), d.filePath("tree/sub/f")));
         },
         {{"sub/f", "f saved"}}},
        {"bytes appended", append, {{"h", "h and more"}}},
        {"a sub-folder renamed aside",
         [](const testsupport::TempDir& d) {
             ASSERT_TRUE(QDir().rename(d.filePath("tree/deep"), d.filePath("tree/aside")));
         },
         {{"aside/er/i", "i"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir dir;
        const std::unique_ptr<QTemporaryDir> other = OtherFileSystem(dir.path());
        if (!other)
            GTEST_SKIP() << "no second file system here";
        for (const char* name : {"sub/f", "sub/g", "h", "deep/er/i"})
            dir.writeFile(QString("tree/") + name, QByteArray(name).split('/').last());
        const Description tree = Describe(dir.filePath("tree"));
        const HeldItem from = Held(dir.path());
        const platform::ItemIdentity id = Held(dir.filePath("tree")).Identity();

        platform::CopiedItems copied;
        ASSERT_TRUE(platform::CopyToMove(from, "tree", id, Held(other->path()), "tree", copied));
        c.meanwhile(dir);
        EXPECT_EQ(platform::RemoveCopied(from, "tree", id, copied), c.stays.empty());

        EXPECT_EQ(Describe(other->path() + "/tree"), tree);
        QStringList staying;
        for (const auto& [path, bytes] : c.stays) {
            staying << path;
            EXPECT_EQ(ReadBytes(dir.filePath("tree/" + path)), bytes) << path.toStdString();
        }
        EXPECT_EQ(FilesIn(Describe(dir.filePath("tree"))), staying);
        EXPECT_EQ(QFileInfo::exists(dir.filePath("tree")), !c.stays.empty());
    }
}

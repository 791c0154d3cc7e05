// A move to another file system lands as a rename lands: built whole where
// no other user can reach it, then renamed into place; nothing of it is
// acted on by its name where another user may rename; what the owner writes
// meanwhile stays; and what mv refuses or drops, it refuses and drops.

#include "platform/treecopy.h"

#include "support/nobodyloop.h"
#include "support/tempdir.h"
#include "support/trees.h"
#include "support/unprivileged.h"
#include "support/walkprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using platform::HeldItem;
using platform::MoveItem;
using testsupport::Describe;
using testsupport::Held;
using testsupport::DescribeKept;
using testsupport::Lstat;
using testsupport::Native;
using testsupport::ReadBytes;

bool Move(const QString& from, const QString& name, const QString& to, const QString& toName)
{
    const HeldItem folder = Held(from);
    return MoveItem(folder, Native(name), Held(from + "/" + name).Identity(), Held(to), Native(toName));
}

// The names in a folder, hidden ones too.
QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A folder on the second file system that nobody owns and every user may
// reach, inside `other`; none when there is no second file system or no
// nobody.
QString TheirFolder(const QTemporaryDir& other, const QString& name, mode_t mode = 0755)
{
    testsupport::OpenForOthers(other.path());
    const QString folder = other.path() + "/" + name;
    if (!QDir().mkpath(folder) || !testsupport::GiveToNobody(folder) || ::chmod(Native(folder).constData(), mode) != 0)
        return QString();
    return folder;
}

// A file capability, as testsupport::Capability makes it, on `path`.
bool HasCapability(const QString& path)
{
    char value[64];
    return ::lgetxattr(Native(path).constData(), "security.capability", value, sizeof value) >= 0;
}

// Moves from the tests' file system to a second one.
class CrossMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        other = testsupport::OtherFileSystem(dir.path());
        if (!other)
            GTEST_SKIP() << "no second file system here";
    }

    testsupport::TempDir dir;
    std::unique_ptr<QTemporaryDir> other;
};

} // namespace

// Root moves its items into a folder of nobody's on another file system
// while nobody, in a loop, puts a name of their own program at the landing
// name: whatever root's item carries (a capability, set-id bits, its
// owner), none of it ever lands on nobody's program.
TEST_F(CrossMove, NothingLandsOnWhatAnotherUserPutsAtTheName)
{
    const QString theirs = TheirFolder(*other, "theirs");
    if (theirs.isEmpty())
        GTEST_SKIP() << "no user nobody here";
    uid_t nobody = 0;
    gid_t nogroup = 0;
    ASSERT_TRUE(testsupport::AsUnprivilegedUser::Ids(nobody, nogroup));
    struct Source {
        const char* label;
        std::function<bool(const QString&)> make;
    };
    const Source sources[] = {
        {"a FIFO carrying a capability, set-user-id",
         [](const QString& path) {
             return ::mkfifo(Native(path).constData(), 0644) == 0 && ::chmod(Native(path).constData(), 06755) == 0
                 && testsupport::SetAttribute(path, "security.capability", testsupport::Capability());
         }},
        {"a link of a third user's",
         [](const QString& path) {
             return ::symlink("anywhere", Native(path).constData()) == 0
                 && ::lchown(Native(path).constData(), 4242, 4242) == 0;
         }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.label);
        const QString own = theirs + "/own " + source.label;
        QFile(own).open(QIODevice::WriteOnly);
        ASSERT_TRUE(testsupport::GiveToNobody(own));
        testsupport::Chmod(own, 0755);
        const QByteArray ownPath = Native(own), spare = Native(theirs + "/spare"), landing = Native(theirs + "/moved");
        {
            testsupport::NobodyLoop attacker([&] {
                ::link(ownPath.constData(), spare.constData());
                ::rename(spare.constData(), landing.constData());
            });
            ASSERT_TRUE(attacker.Running());
            for (int round = 0; round < 150; ++round) {
                ASSERT_TRUE(source.make(dir.filePath("item")));
                EXPECT_TRUE(Move(dir.path(), "item", theirs, "moved"));
                QFile::remove(dir.filePath("item"));
            }
        }
        const struct stat st = Lstat(own);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_FALSE(HasCapability(own));
    }
}

// Root moves its folder of mode 0700 onto an empty folder that nobody made
// at that name on another file system, while nobody tries to take what
// lands in it: the folder lands whole as a rename lands, root's and of its
// mode, nobody's gives way, and nothing of it ever reached nobody. Onto a
// folder that is not empty, it is refused. Either way the folder of the
// move's own is gone.
TEST_F(CrossMove, LandsWholeAsARenameLands)
{
    const QString shared = TheirFolder(*other, "shared", 01777);
    if (shared.isEmpty())
        GTEST_SKIP() << "no user nobody here";
    const QString loot = TheirFolder(*other, "loot");
    const QByteArray taken[][2] = {{Native(shared + "/tree/f"), Native(loot + "/f")},
                                   {Native(shared + "/tree/a"), Native(loot + "/a")},
                                   {Native(shared + "/tree/sub"), Native(loot + "/sub")}};
    testsupport::NobodyLoop attacker([&] {
        for (const auto& [from, to] : taken)
            ::rename(from.constData(), to.constData());
    });
    ASSERT_TRUE(attacker.Running());

    for (int round = 0; round < 40; ++round) {
        dir.writeFile("tree/f", "root's");
        dir.writeFile("tree/a", "one file, two names");
        dir.writeFile("tree/sub/g", "root's");
        ASSERT_EQ(::link(Native(dir.filePath("tree/a")), Native(dir.filePath("tree/b"))), 0);
        testsupport::Chmod(dir.filePath("tree"), 0700);
        const testsupport::Description tree = Describe(dir.filePath("tree"));
        ASSERT_TRUE(QDir().mkpath(shared + "/tree"));
        ASSERT_TRUE(testsupport::GiveToNobody(shared + "/tree"));

        ASSERT_TRUE(Move(dir.path(), "tree", shared, "tree"));
        const struct stat landed = Lstat(shared + "/tree");
        EXPECT_EQ(landed.st_uid, 0u);
        EXPECT_EQ(landed.st_mode & 07777, 0700u);
        EXPECT_EQ(Describe(shared + "/tree"), tree);
        EXPECT_EQ(Lstat(shared + "/tree/a").st_ino, Lstat(shared + "/tree/b").st_ino);
        EXPECT_EQ(Names(shared), QStringList{"tree"});
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));
        QDir(shared + "/tree").removeRecursively();
    }
    EXPECT_TRUE(Names(loot).isEmpty());

    dir.writeFile("tree/f", "root's");
    const testsupport::Description tree = Describe(dir.filePath("tree"));
    ASSERT_TRUE(QDir().mkpath(shared + "/tree"));
    QFile(shared + "/tree/theirs").open(QIODevice::WriteOnly);
    EXPECT_FALSE(Move(dir.path(), "tree", shared, "tree"));
    EXPECT_EQ(Describe(dir.filePath("tree")), tree);
    EXPECT_EQ(Names(shared + "/tree"), QStringList{"theirs"});
    EXPECT_EQ(Names(shared), QStringList{"tree"});
}

namespace {

// A move's record that appends to the file of two names once its first name
// has been copied, before the walk comes to its second.
class AppendAfterFirstName final : public platform::CopiedItems {
public:
    explicit AppendAfterFirstName(QString file) : file_(std::move(file)) {}

    void Note(const platform::ItemIdentity& folder, const QByteArray& name, const struct stat& st,
              const platform::ItemState& as) override
    {
        platform::CopiedItems::Note(folder, name, st, as);
        if (appended_ || S_ISDIR(st.st_mode) || st.st_nlink < 2)
            return;
        QFile file(file_);
        appended_ = file.open(QIODevice::Append) && file.write(" and more") == 9;
    }

private:
    QString file_;
    bool appended_ = false;
};

} // namespace

// A file of two names written to after its first name was copied: its
// second name is linked to that copy and checked against it, so the source
// keeps both names with what was written, and the move says it was not
// whole.
TEST_F(CrossMove, AFileOfTwoNamesWrittenAfterItsFirstCopyStays)
{
    dir.writeFile("tree/a", "two names");
    dir.makeDir("tree/sub");
    ASSERT_EQ(::link(Native(dir.filePath("tree/a")), Native(dir.filePath("tree/sub/b"))), 0);
    const HeldItem from = Held(dir.path());
    const platform::ItemIdentity id = Held(dir.filePath("tree")).Identity();

    AppendAfterFirstName copied(dir.filePath("tree/a"));
    ASSERT_TRUE(platform::CopyToMove(from, "tree", id, Held(other->path()), "tree", copied));
    EXPECT_FALSE(platform::RemoveCopied(from, "tree", id, copied));

    EXPECT_EQ(ReadBytes(dir.filePath("tree/a")), "two names and more");
    EXPECT_EQ(Lstat(dir.filePath("tree/a")).st_ino, Lstat(dir.filePath("tree/sub/b")).st_ino);
    EXPECT_EQ(ReadBytes(other->path() + "/tree/a"), "two names");
    EXPECT_EQ(Lstat(other->path() + "/tree/a").st_ino, Lstat(other->path() + "/tree/sub/b").st_ino);
}

namespace {

// A move's record that saves its file "f" anew (written, renamed over its
// name, as editors save) the moment the removal has found it unchanged.
class SaveOnceFound final : public platform::CopiedItems {
public:
    explicit SaveOnceFound(const testsupport::TempDir& dir) : dir_(dir) {}

    bool Unchanged(const platform::ItemIdentity& folder, const QByteArray& name, const struct stat& st) const override
    {
        const bool unchanged = platform::CopiedItems::Unchanged(folder, name, st);
        if (unchanged && name == "f" && !saved_) {
            dir_.writeFile("tree/f.new", "saved");
            saved_ = testsupport::RenameOver(dir_.filePath("tree/f.new"), dir_.filePath("tree/f"));
        }
        return unchanged;
    }

private:
    const testsupport::TempDir& dir_;
    mutable bool saved_ = false;
};

} // namespace

// An editor's save lands between the removal's check of a file and its
// removal: the save stays, and the move says it was not whole.
TEST_F(CrossMove, AnEditorsSaveDuringTheRemovalStays)
{
    for (const char* name : {"tree/b", "tree/f", "tree/h"})
        dir.writeFile(name, "as copied");
    const HeldItem from = Held(dir.path());
    const platform::ItemIdentity id = Held(dir.filePath("tree")).Identity();

    SaveOnceFound copied(dir);
    ASSERT_TRUE(platform::CopyToMove(from, "tree", id, Held(other->path()), "tree", copied));
    EXPECT_FALSE(platform::RemoveCopied(from, "tree", id, copied));

    EXPECT_EQ(Names(dir.filePath("tree")), QStringList{"f"});
    EXPECT_EQ(ReadBytes(dir.filePath("tree/f")), "saved");
    EXPECT_EQ(ReadBytes(other->path() + "/tree/f"), "as copied");
}

// Two names of one file, or an item onto its own name: mv says they are the
// same file and moves nothing; so does the move.
TEST(Move, TwoNamesOfOneFileAreRefused)
{
    testsupport::TempDir dir;
    dir.writeFile("d/a", "one file");
    ASSERT_EQ(::link(Native(dir.filePath("d/a")), Native(dir.filePath("d/b"))), 0);
    ASSERT_NE(QProcess::execute("mv", {"--", dir.filePath("d/a"), dir.filePath("d/b")}), 0);
    for (const char* to : {"b", "a"}) {
        SCOPED_TRACE(to);
        EXPECT_FALSE(Move(dir.filePath("d"), "a", dir.filePath("d"), to));
        EXPECT_EQ(Names(dir.filePath("d")), (QStringList{"a", "b"}));
    }
}

// Moved by an ordinary user, an administrator's set-id programs take that
// user as their owner and lose their set-id bits, as mv leaves them.
TEST_F(CrossMove, SetIdBitsGoWhereTheOwnerCannotBeKept)
{
    testsupport::OpenForOthers(dir.path());
    const QString to = TheirFolder(*other, "to");
    for (const char* side : {"by walk", "by mv"}) {
        for (const auto& [name, mode] : std::map<QString, mode_t>{{"suid", 04755}, {"sgid", 02755}}) {
            const QString path = dir.writeFile(QString(side) + "/" + name, "#!/bin/sh\n");
            testsupport::Chmod(path, mode);
        }
        ASSERT_TRUE(testsupport::GiveToNobody(dir.filePath(side)));
    }
    for (const char* name : {"suid", "sgid"}) {
        SCOPED_TRACE(name);
        const auto walked = testsupport::WalkAsNobody({"move", dir.filePath("by walk"), name, to, name});
        if (!walked)
            GTEST_SKIP() << "cannot run as nobody here";
        const auto byMv = testsupport::RunAsNobody(
            "mv", {"--", dir.filePath("by mv") + "/" + name, to + "/" + name + " by mv"});
        ASSERT_TRUE(byMv);
        EXPECT_EQ(walked->status, byMv->status);
        const struct stat moved = Lstat(to + "/" + name);
        const struct stat movedByMv = Lstat(to + "/" + name + " by mv");
        EXPECT_EQ(moved.st_mode, movedByMv.st_mode);
        EXPECT_EQ(moved.st_uid, movedByMv.st_uid);
        EXPECT_EQ(moved.st_mode & 07777, 0755u);
    }
}

// An ordinary user moves their folder of mode 0555 that carries an access
// list: every entry lands, and the folder takes its list and its mode once
// they are in, as mv gives them.
TEST_F(CrossMove, AFolderTakesItsAccessListOnceItsEntriesAreIn)
{
    testsupport::OpenForOthers(dir.path());
    const QString to = TheirFolder(*other, "to");
    if (to.isEmpty())
        GTEST_SKIP() << "no user nobody here";
    using namespace testsupport;
    for (const char* side : {"by walk", "by mv"}) {
        for (const char* file : {"box/f", "box/g", "box/sub/h"}) {
            dir.writeFile(QString(side) + "/" + file, file);
            ASSERT_TRUE(GiveToNobody(dir.filePath(QString(side) + "/" + file)));
        }
        for (const char* folder : {"", "/box", "/box/sub"})
            ASSERT_TRUE(GiveToNobody(dir.filePath(QString(side) + folder)));
        if (!SetAttribute(dir.filePath(QString(side) + "/box"), "system.posix_acl_access",
                          AccessList({{kUserObj, 5, kNoId}, {kUser, 5, 4242}, {kGroupObj, 5, kNoId},
                                      {kMask, 5, kNoId}, {kOther, 5, kNoId}})))
            GTEST_SKIP() << "this file system keeps no access lists";
        Chmod(dir.filePath(QString(side) + "/box"), 0555);
    }
    const Description before = DescribeKept(dir.filePath("by walk/box"));

    const auto walked = WalkAsNobody({"move", dir.filePath("by walk"), "box", to, "box"});
    if (!walked)
        GTEST_SKIP() << "cannot run as nobody here";
    const auto byMv = RunAsNobody("mv", {"--", dir.filePath("by mv/box"), to + "/box by mv"});
    ASSERT_TRUE(byMv);
    // Neither may empty a folder of mode 0555: the source stays.
    EXPECT_EQ(walked->status, 1);
    EXPECT_EQ(byMv->status, 1);
    EXPECT_EQ(DescribeKept(to + "/box"), before);
    EXPECT_EQ(DescribeKept(to + "/box"), DescribeKept(to + "/box by mv"));
    EXPECT_EQ(Lstat(to + "/box").st_mode & 07777, 0555u);
}

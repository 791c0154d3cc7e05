#include "browser/chosenitem.h"

#include "support/tempdir.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using browser::ChosenItem;
using browser::RowOrigin;
using browser::ShownAs;

namespace {

platform::ItemIdentity IdentityOf(const QString& path)
{
    return platform::IdentityAt(QFile::encodeName(path), true).value_or(platform::ItemIdentity{});
}

// Another user's moves in the fixture below: a folder above the chosen item
// goes aside for a link to a decoy holding the same names; the item itself
// is replaced; a link is made to lead elsewhere; something appears.
void SwapFolder(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(QDir().rename(dir.filePath("a"), dir.filePath("a.old")));
    ASSERT_TRUE(QFile::link(dir.filePath("b"), dir.filePath("a")));
}
void ReplaceFile(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(QFile::remove(dir.filePath("a/f")));
    ASSERT_TRUE(QFile::rename(dir.filePath("b/f"), dir.filePath("a/f")));
}
void FileBecomesLink(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(QFile::rename(dir.filePath("a/f"), dir.filePath("a/f.old")));
    ASSERT_TRUE(QFile::link(dir.filePath("a/f.old"), dir.filePath("a/f")));
}
void FolderBecomesLink(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(QDir().rename(dir.filePath("a/sub"), dir.filePath("a/sub.old")));
    ASSERT_TRUE(QFile::link(dir.filePath("a/sub.old"), dir.filePath("a/sub")));
}
void RetargetLink(const testsupport::TempDir& dir)
{
    ASSERT_TRUE(QFile::remove(dir.filePath("t")));
    ASSERT_TRUE(QFile::rename(dir.filePath("b/f"), dir.filePath("t")));
}
void Create(const testsupport::TempDir& dir)
{
    dir.writeFile("a/missing", "new");
}

// a/ and b/ hold the same names: f, sub/; a/link leads to t.
void MakeFixture(const testsupport::TempDir& dir)
{
    for (const QString& top : {QString("a"), QString("b")}) {
        dir.writeFile(top + "/f", top.toUtf8());
        dir.makeDir(top + "/sub");
    }
    dir.writeFile("t", "t");
    ASSERT_TRUE(QFile::link(dir.filePath("t"), dir.filePath("a/link")));
}

class ChosenItemTest : public ::testing::Test {
protected:
    void SetUp() override { MakeFixture(dir); }
    testsupport::TempDir dir;
};

// A path typed into a field, held when the command starts: still at its
// path only while the path leads to the same folder and the same item (or
// still to nothing there).
TEST_F(ChosenItemTest, ATypedPathStandsWhileItLeadsToWhatWasHeld)
{
    struct Case {
        QString path;
        std::function<void(const testsupport::TempDir&)> change;
        bool still;
        bool targetStill;
    };
    const auto nothing = [](const testsupport::TempDir&) {};
    const Case cases[] = {
        {"a/f", nothing, true, true},          {"a/sub/", nothing, true, true},
        {"a/f", SwapFolder, false, false},     {"a/sub/", SwapFolder, false, false},
        {"a/f", ReplaceFile, false, false},    {"a/missing", nothing, true, true},
        {"a/missing", Create, false, false},   {"a/link", RetargetLink, true, false},
        {"a/link", nothing, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        testsupport::TempDir fresh;
        MakeFixture(fresh);
        const ChosenItem chosen = ChosenItem::FromPath(fresh.filePath(c.path));
        ASSERT_TRUE(chosen.Held());
        EXPECT_EQ(chosen.FolderPath(), fresh.filePath("a") + "/");
        c.change(fresh);
        EXPECT_EQ(chosen.StillAtPath(), c.still);
        EXPECT_EQ(chosen.TargetStillAtPath(), c.targetStill);
    }
}

TEST_F(ChosenItemTest, LinksAreThemselvesAndWhatTheyLeadTo)
{
    const ChosenItem link = ChosenItem::FromPath(dir.filePath("a/link"));
    EXPECT_TRUE(link.Item().IsLink());
    EXPECT_EQ(link.Target().Identity(), IdentityOf(dir.filePath("t")));
    // After a final "/" only a folder is the item.
    EXPECT_FALSE(ChosenItem::FromPath(dir.filePath("a/f") + "/").Item().Holds());
    EXPECT_TRUE(ChosenItem::FromPath(dir.filePath("a/sub") + "/").Item().IsFolder());
    // Nothing chosen where the folder is missing.
    EXPECT_FALSE(ChosenItem::FromPath(dir.filePath("gone/f")).Held());
    const ChosenItem root = ChosenItem::FromPath("/");
    EXPECT_TRUE(root.Held());
    EXPECT_EQ(root.Item().Identity(), IdentityOf("/"));
}

// A row's item is held as its listing showed it: in the very folder listed,
// of the kind shown, a link at its name never followed. A change made before
// the click leaves nothing held; one made after, a path that no longer leads
// to what is held.
TEST_F(ChosenItemTest, ARowHoldsWhatItsListingShowed)
{
    struct Case {
        QString row;
        ShownAs shown;
        std::function<void(const testsupport::TempDir&)> before;
        bool held;
    };
    const auto nothing = [](const testsupport::TempDir&) {};
    const Case cases[] = {
        {"f", ShownAs::Other, nothing, true},
        {"sub/", ShownAs::Folder, nothing, true},
        {"link", ShownAs::Link, nothing, true},
        {"missing", ShownAs::Other, nothing, true}, // gone: the command says so
        {"f", ShownAs::Other, SwapFolder, false},
        {"sub/", ShownAs::Folder, SwapFolder, false},
        {"f", ShownAs::Other, FileBecomesLink, false},
        {"sub/", ShownAs::Folder, FolderBecomesLink, false},
        {"f", ShownAs::Link, nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        testsupport::TempDir fresh;
        MakeFixture(fresh);
        const RowOrigin origin{IdentityOf(fresh.filePath("a")), c.shown};
        c.before(fresh);
        const ChosenItem chosen = ChosenItem::FromRow(fresh.filePath("a") + "/", c.row, origin);
        EXPECT_EQ(chosen.Held(), c.held);
        EXPECT_EQ(chosen.Path(), fresh.filePath("a/") + c.row);
        // Held again when the command starts, it is the same choice until
        // the other user moves something, and then no longer stands.
        const browser::ChosenRecord record = chosen.Record();
        EXPECT_EQ(ChosenItem::Again(record).Held(), c.held);
        if (c.held && chosen.Item().Holds()) {
            SwapFolder(fresh);
            EXPECT_FALSE(chosen.StillAtPath());
            EXPECT_TRUE(ChosenItem::Again(record).Lost());
        }
    }

    // The folder a collapsed row's listing showed.
    const platform::ItemIdentity listed = IdentityOf(dir.filePath("a"));
    EXPECT_TRUE(ChosenItem::ListedFolder(dir.filePath("a") + "/", listed).Held());
    SwapFolder(dir);
    EXPECT_FALSE(ChosenItem::ListedFolder(dir.filePath("a") + "/", listed).Held());
}

// An editor saves a file by writing a new one and renaming it over the
// name: the row the user clicked is still their choice, and the command
// acts on what now stands there. Only a lone regular file of the same owner
// in place of a regular file counts; any other change of kind, a file with another name
// elsewhere, or a folder above swapped, leaves the choice lost.
TEST_F(ChosenItemTest, AFileSavedAnewIsStillTheChoice)
{
    const auto saveAnew = [](const testsupport::TempDir& d) {
        d.writeFile("a/f.new", "saved");
        ASSERT_TRUE(testsupport::RenameOver(d.filePath("a/f.new"), d.filePath("a/f")));
    };
    // In a folder others may write to, another user's own file put in its place.
    const auto theirsInItsPlace = [](const testsupport::TempDir& d) {
        uid_t nobody = 0;
        gid_t nogroup = 0;
        ASSERT_TRUE(testsupport::AsUnprivilegedUser::Ids(nobody, nogroup));
        d.writeFile("a/f.new", "theirs");
        ASSERT_EQ(::chown(QFile::encodeName(d.filePath("a/f.new")).constData(), nobody, nogroup), 0);
        ASSERT_TRUE(testsupport::RenameOver(d.filePath("a/f.new"), d.filePath("a/f")));
    };
    const auto saveWithTwoNames = [](const testsupport::TempDir& d) {
        d.writeFile("a/f.new", "saved");
        ASSERT_EQ(::link(QFile::encodeName(d.filePath("a/f.new")).constData(),
                         QFile::encodeName(d.filePath("elsewhere")).constData()),
                  0);
        ASSERT_TRUE(testsupport::RenameOver(d.filePath("a/f.new"), d.filePath("a/f")));
    };
    const auto becomesFolder = [](const testsupport::TempDir& d) {
        ASSERT_TRUE(QFile::remove(d.filePath("a/f")));
        d.makeDir("a/f");
    };
    const auto folderAnew = [](const testsupport::TempDir& d) {
        ASSERT_TRUE(QDir().rename(d.filePath("a/sub"), d.filePath("a/sub.old")));
        d.makeDir("a/sub");
    };
    struct Case {
        const char* label;
        QString row;
        ShownAs shown;
        std::function<void(const testsupport::TempDir&)> after;
        bool held;
    };
    const Case cases[] = {
        {"saved anew", "f", ShownAs::Other, saveAnew, true},
        {"replaced by another lone file", "f", ShownAs::Other, ReplaceFile, true},
        {"saved with a second name", "f", ShownAs::Other, saveWithTwoNames, false},
        {"another user's file in its place", "f", ShownAs::Other, theirsInItsPlace, false},
        {"a link in its place", "f", ShownAs::Other, FileBecomesLink, false},
        {"a folder in its place", "f", ShownAs::Other, becomesFolder, false},
        {"its folder swapped", "f", ShownAs::Other, SwapFolder, false},
        {"a folder made anew", "sub/", ShownAs::Folder, folderAnew, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir fresh;
        MakeFixture(fresh);
        const RowOrigin origin{IdentityOf(fresh.filePath("a")), c.shown};
        const browser::ChosenRecord record = ChosenItem::FromRow(fresh.filePath("a") + "/", c.row, origin).Record();
        c.after(fresh);
        const ChosenItem again = ChosenItem::Again(record);
        EXPECT_EQ(again.Held(), c.held);
        if (c.held) {
            EXPECT_TRUE(again.StillAtPath());
            EXPECT_EQ(again.Item().Identity(), IdentityOf(fresh.filePath("a/f")));
        }
    }
}

} // namespace

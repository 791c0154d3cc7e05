// The walk itself: its way back up is the folder it holds above, so a folder
// moved out of the tree while the walk is below it takes the walk no
// further up than that folder; and the probe that runs acts as another user
// fails its test, rather than skipping it, when it hangs.

#include "platform/treewalk.h"

#include "support/processes.h"
#include "support/tempdir.h"
#include "support/walkprobe.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::HeldItem;
using platform::TreePosition;
using platform::WalkEntry;
using testsupport::Native;

// Visits everything in name order and writes down where it went.
class Recorder final : public platform::WalkSteps {
public:
    QStringList visited;
    QStringList left;
    // Called once the walk stands in the folder of that path.
    std::function<void(const QString&)> entered;

    std::optional<std::vector<WalkEntry>> List(const TreePosition& at) override
    {
        std::optional<std::vector<QByteArray>> names = platform::FolderNames(at.Here());
        if (!names)
            return std::nullopt;
        std::sort(names->begin(), names->end());
        std::vector<WalkEntry> entries;
        for (const QByteArray& name : *names)
            entries.push_back(WalkEntry{name, false, std::nullopt});
        return entries;
    }

    std::optional<platform::ItemIdentity> Visit(const TreePosition& at, const WalkEntry& entry) override
    {
        visited << Path(entry.name);
        const std::optional<struct stat> st = at.Here().EntryStat(entry.name, false);
        if (st && S_ISDIR(st->st_mode))
            return platform::IdentityOf(*st);
        return std::nullopt;
    }

    void Entered(const TreePosition&, const QByteArray& name) override
    {
        path_ << QString::fromUtf8(name);
        if (entered)
            entered(path_.join('/'));
    }

    bool Left(const TreePosition&, const QByteArray& name, const platform::ItemIdentity&,
              platform::FolderVisit) override
    {
        path_.removeLast();
        left << Path(name);
        return true;
    }

private:
    QString Path(const QByteArray& name) const
    {
        return (path_.isEmpty() ? QString() : path_.join('/') + "/") + QString::fromUtf8(name);
    }
    QStringList path_;
};

} // namespace

// The folder above the walk is moved out of the tree while the walk is
// below it: the walk comes back into that folder, held, and finishes what it
// had listed there, then ends, for the way further up is gone; it never
// climbs into the folder that now holds it, nor visits the rest of the tree.
TEST(TreeWalk, AFolderMovedOutOfTheTreeTakesTheWalkNoFurtherUp)
{
    testsupport::TempDir dir;
    for (const char* file : {"top/a/b/f", "top/a/c", "top/a/z", "top/d", "outside/other"})
        dir.writeFile(file, "x");
    Recorder steps;
    steps.entered = [&](const QString& path) {
        if (path == "a/b") {
            ASSERT_TRUE(QDir().rename(dir.filePath("top/a"), dir.filePath("outside/a")));
        }
    };
    const platform::WalkEnd end = platform::WalkTree(HeldItem::OpenFolder(AT_FDCWD, Native(dir.filePath("top"))), steps);

    EXPECT_EQ(end, platform::WalkEnd::Ended);
    EXPECT_EQ(steps.visited, (QStringList{"a", "a/b", "a/b/f", "a/c", "a/z"}));
    EXPECT_EQ(steps.left, (QStringList{"a/b"}));
}

// A probe that does not end is a failure of its test, and it is ended with
// whatever it started.
TEST(TreeWalk, AProbeThatHangsFailsItsTestAndEnds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "cannot run as nobody here";
    std::optional<testsupport::ProcessRun> run;
    EXPECT_NONFATAL_FAILURE(run = testsupport::RunAsNobody("sleep", {"600"}, QString(), 500), "did not end");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, -1);
    EXPECT_TRUE(testsupport::Descendants(::getpid()).empty());
}

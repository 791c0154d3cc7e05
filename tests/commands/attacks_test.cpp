// Rename loops after the checks: another user who owns a folder on a chosen
// path renames it in a tight loop, a link to a decoy and the folder taking
// turns at its name, or swaps a chosen file for a link to a secret, from the
// moment the program's last check has passed until the command has ended.
// The command menu's steps are replayed one by one so that the loop starts
// exactly there. Each round the command acts on the items chosen or is
// refused: nothing is ever redirected.

#include "browser/chosenitem.h"
#include "browser/listingrules.h"
#include "commands/attacktrees.h"
#include "commands/commandlines.h"
#include "commands/folderdelete.h"
#include "framework/shell.h"
#include "platform/helditem.h"
#include "support/tempdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

using commands::MenuPlan;
using commands::PlanMenuCommand;

namespace {

using testsupport::Native;
using testsupport::ReadBytes;


QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> items;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        items[info.filePath().mid(folder.size())]
            = info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget())
            : info.isDir()     ? QByteArray("/")
            : file.open(QIODevice::ReadOnly) ? file.readAll()
                                             : QByteArray("unreadable");
    }
    return items;
}

// Takes turns at `name` with a link to `to` until stopped, each swap one
// atomic exchange of the two names, so that the name always stands for one
// or the other; always ends with the item back in place.
class RenameLoop {
public:
    RenameLoop(const QString& name, const QString& to)
        : name_(Native(name)), link_(Native(name + ".link"))
    {
        EXPECT_EQ(::symlink(Native(to).constData(), link_.constData()), 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~RenameLoop()
    {
        stop_ = true;
        thread_.join();
        ::unlink(link_.constData());
    }

private:
    void Run()
    {
        bool swapped = false;
        while (!stop_ || swapped) {
            if (::renameat2(AT_FDCWD, name_.constData(), AT_FDCWD, link_.constData(), RENAME_EXCHANGE) == 0)
                swapped = !swapped;
            else if (errno == ENOENT)
                break; // the item itself went (deleted, moved): nothing left to swap
        }
    }
    const QByteArray name_, link_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int Rounds()
{
    const char* asked = std::getenv("PELLUCINE_ATTACK_ROUNDS");
    return asked && std::atoi(asked) > 0 ? std::atoi(asked) : 40;
}

} // namespace

TEST(Attacks, RenameLoopsAfterTheChecksNeverRedirect)
{
    enum class Swapped { Folder, File };
    struct Loop {
        attacktrees::Attack attack;
        Swapped swapped; // "shared" with a link to the decoy, or the chosen file with a link to the secret
    };
    std::vector<Loop> loops;
    for (const attacktrees::Attack& a : attacktrees::kAttacks) {
        if (QString(a.label) != "copy out")
            loops.push_back({a, Swapped::Folder});
    }
    loops.push_back({{"copy out, source swapped", 6, "shared/f.txt", "mine/dest/"}, Swapped::File});
    const int rounds = Rounds();
    for (const Loop& l : loops) {
        const attacktrees::Attack& a = l.attack;
        const Swapped swapped = l.swapped;
        SCOPED_TRACE(a.label);
        int acted = 0;
        for (int round = 0; round < rounds; ++round) {
            testsupport::TempDir dir;
            attacktrees::Make(dir);
            const QString source = dir.filePath(a.source);
            const QString destination = *a.destination ? dir.filePath(a.destination) : QString();
            const auto decoy = Snapshot(dir.filePath("decoy"));

            // The handler's steps: the plan, the items held, the checks.
            const MenuPlan plan = PlanMenuCommand(a.row, source, destination, 2);
            ASSERT_FALSE(commands::Refused(plan));
            const browser::ChosenItem chosenSource = browser::ChosenItem::FromPath(source);
            const browser::ChosenItem chosenDestination = browser::ChosenItem::FromPath(destination);
            ASSERT_TRUE(commands::StillChosen(plan, chosenSource, chosenDestination));
            std::vector<platform::HeldItem> held;
            const commands::GuardedRun run
                = commands::GuardedRunLine(plan, chosenSource, chosenDestination, held);
            int status = 0;
            {
                // From here on, the other user renames as fast as they can.
                RenameLoop loop(swapped == Swapped::Folder ? dir.filePath("shared") : source,
                                swapped == Swapped::Folder ? dir.filePath("decoy") : dir.filePath("secret"));
                if (plan.deletesFolder) {
                    status = commands::DeleteFolderTree(source, chosenSource.Item().Identity(), [](const QString& f) {
                        fw::Shell sh;
                        sh.Execute(browser::ListingCommand(f, false));
                        return sh.ErrorCode() == 0 ? sh.Result() : QString();
                    });
                } else {
                    fw::Shell sh;
                    sh.Lend(run.lent);
                    sh.Execute(run.line);
                    status = sh.ErrorCode();
                }
            }
            ASSERT_TRUE(QFileInfo(dir.filePath("shared")).isDir() && !QFileInfo(dir.filePath("shared")).isSymLink());
            EXPECT_EQ(Snapshot(dir.filePath("decoy")), decoy) << "round " << round;
            QFile copied(dir.filePath("mine/dest/f.txt"));
            if (copied.open(QIODevice::ReadOnly)) {
                EXPECT_EQ(copied.readAll(), "shared") << "round " << round;
            }
            acted += status == 0;
        }
        std::printf("%s: %d rounds, %d acted on the chosen items, %d refused or failed, none redirected\n", a.label, rounds,
                    acted, rounds - acted);
    }
}

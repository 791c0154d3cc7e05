// Rename loops after the checks: another user who owns a folder on a chosen
// path, or a folder the command goes through or makes, renames it in a tight
// loop, a link to a decoy and the folder taking turns at its name, or swaps a
// chosen file for a link to a secret, from the moment the program's last
// check has passed until the command has ended. The command menu's steps are
// replayed one by one so that the loop starts exactly there. Each round the
// command acts on the items chosen, or on part of them and says so, or is
// refused: nothing is ever written into the decoy or read from it.

#include "browser/chosenitem.h"
#include "browser/listingrules.h"
#include "commands/attacktrees.h"
#include "commands/commandacts.h"
#include "commands/commandlines.h"
#include "commands/folderdelete.h"
#include "framework/shell.h"
#include "platform/dialect.h"
#include "platform/helditem.h"
#include "support/tempdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using attacktrees::RenameLoop;
using commands::MenuPlan;
using commands::PlanMenuCommand;

namespace {

using testsupport::Native;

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

int Rounds()
{
    const char* asked = std::getenv("PELLUCINE_ATTACK_ROUNDS");
    return asked && std::atoi(asked) > 0 ? std::atoi(asked) : 40;
}

// An item chosen as the user chooses it: typed into a path field (held when
// the command starts), or clicked in its folder's listing (held as the
// listing showed it, and held again when the command starts).
browser::ChosenItem Choose(const QString& path, bool clicked)
{
    if (!clicked || path.isEmpty())
        return browser::ChosenItem::FromPath(path);
    QString bare = path;
    while (bare.endsWith('/'))
        bare.chop(1);
    const QString folder = bare.left(bare.lastIndexOf('/') + 1);
    const QString row = path.mid(folder.size());
    struct stat listed {}, entry {};
    EXPECT_EQ(::stat(Native(folder).constData(), &listed), 0);
    EXPECT_EQ(::lstat(Native(bare).constData(), &entry), 0);
    const browser::ShownAs shownAs = row.endsWith('/') ? browser::ShownAs::Folder
        : S_ISLNK(entry.st_mode)                       ? browser::ShownAs::Link
                                                       : browser::ShownAs::Other;
    const browser::RowOrigin origin{platform::IdentityOf(listed), shownAs};
    return browser::ChosenItem::Again(browser::ChosenItem::FromRow(folder, row, origin).Record());
}

// The window's listing, through the folder held.
QString ListThrough(const QString& path, const platform::HeldItem& folder)
{
    fw::Shell sh;
    if (folder.IsFolder())
        sh.Lend({folder.Fd()});
    sh.Execute(browser::ListingCommand(folder.IsFolder() ? platform::LentPath(0) : path, false));
    return sh.ErrorCode() == 0 ? sh.Result() : QString();
}

// Runs the row's command on the chosen items as the menu does once "OUI" is
// answered; its status.
int RunChosen(const MenuPlan& plan, const QString& source, const browser::ChosenItem& chosenSource,
              const browser::ChosenItem& chosenDestination)
{
    if (plan.deletesFolder)
        return commands::DeleteFolderTree(chosenSource.Folder(), chosenSource.Name(), source,
                                          chosenSource.Item().Identity(), ListThrough);
    fw::Shell sh;
    return commands::RunGuarded(plan, chosenSource, chosenDestination, sh);
}

// Whether any file under `folder` holds the bytes `bytes` (read from the decoy).
bool HoldsBytes(const QString& folder, const QByteArray& bytes)
{
    for (const QByteArray& held : Snapshot(folder)) {
        if (held == bytes)
            return true;
    }
    return false;
}

} // namespace

TEST(Attacks, RenameLoopsAfterTheChecksNeverRedirect)
{
    struct Loop {
        attacktrees::Attack attack;
        QString loopName;           // under the trees' folder: what the other user swaps
        QString loopTo;             // and what they link in its place
        QStringList theirFolders;   // made beforehand in their folder
    };
    std::vector<Loop> loops;
    for (const attacktrees::Attack& a : attacktrees::kAttacks) {
        if (QString(a.label) != "copy out")
            loops.push_back({a, "shared", "decoy", {}});
    }
    loops.push_back({{"copy out, source swapped", 6, "shared/f.txt", "mine/dest/"}, "shared/f.txt", "secret", {}});
    // Below the chosen items: the folder the copy makes in theirs, their
    // sub-folder of a landing folder that takes the copy in, a sub-folder of
    // their folder copied into the user's, and a move onto a name of theirs.
    loops.push_back({{"copy of a folder in, the folder it makes", 6, "mine/mtree/", "shared/inbox/"},
                     "shared/inbox/mtree", "decoy", {}});
    loops.push_back({{"copy of a folder in, merged into their sub-folder", 6, "mine/mtree/", "shared/inbox/"},
                     "shared/inbox/mtree/mtree/sub", "decoy", {"shared/inbox/mtree/mtree/sub"}});
    loops.push_back({{"copy of their folder out, its sub-folder", 6, "shared/tree/", "mine/dest/"},
                     "shared/tree/sub", "decoy", {}});
    loops.push_back({{"move onto a name", 5, "mine/m.txt", "shared/inbox/keep"}, "shared/inbox/keep", "decoy", {}});

    const int rounds = Rounds();
    for (const Loop& l : loops) {
        const attacktrees::Attack& a = l.attack;
        SCOPED_TRACE(a.label);
        int acted = 0;
        for (int round = 0; round < rounds; ++round) {
            testsupport::TempDir dir;
            attacktrees::Make(dir, l.theirFolders);
            const QString source = dir.filePath(a.source);
            const QString destination = *a.destination ? dir.filePath(a.destination) : QString();
            const auto decoy = Snapshot(dir.filePath("decoy"));

            // The handler's steps: the plan, the items held, the checks;
            // rounds take turns at a typed path and a clicked row.
            const MenuPlan plan = PlanMenuCommand(a.row, source, destination, 2);
            ASSERT_FALSE(commands::Refused(plan));
            const bool clicked = round % 2 == 1;
            const browser::ChosenItem chosenSource = Choose(source, clicked);
            const browser::ChosenItem chosenDestination = Choose(destination, clicked);
            ASSERT_TRUE(commands::StillChosen(plan, chosenSource, chosenDestination));
            int status = 0;
            {
                // From here on, the other user renames as fast as they can.
                RenameLoop loop(dir.filePath(l.loopName), dir.filePath(l.loopTo));
                status = RunChosen(plan, source, chosenSource, chosenDestination);
            }
            ASSERT_TRUE(QFileInfo(dir.filePath("shared")).isDir() && !QFileInfo(dir.filePath("shared")).isSymLink());
            EXPECT_EQ(Snapshot(dir.filePath("decoy")), decoy) << "round " << round;
            EXPECT_EQ(testsupport::ReadBytes(dir.filePath("secret")), "secret") << "round " << round;
            EXPECT_FALSE(HoldsBytes(dir.filePath("mine"), "decoy")) << "round " << round;
            EXPECT_FALSE(HoldsBytes(dir.filePath("mine"), "secret")) << "round " << round;
            acted += status == 0;
        }
        // A line that refused every round would pass the checks above.
        EXPECT_GT(acted, 0);
        std::printf("%s: %d rounds, %d acted on the chosen items, %d refused or failed, none redirected\n", a.label,
                    rounds, acted, rounds - acted);
    }
}

namespace {

// Waits, on another thread, for `name` to be made in `folder`, and then
// does what the other user does at once: renames `swapped` away and puts a
// link to `to` in its place.
class SingleReaction {
public:
    SingleReaction(const QString& folder, const QByteArray& name, const QString& swapped, const QString& to)
        : folder_(Native(folder)), name_(name), swapped_(Native(swapped)), to_(Native(to)),
          fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, folder_.constData(), IN_CREATE), 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~SingleReaction()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    SingleReaction(const SingleReaction&) = delete;
    SingleReaction& operator=(const SingleReaction&) = delete;
private:
    void Run()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // The event of a name made is queued as it is made: once stopped,
            // whatever the act made is read without waiting.
            const bool stopping = stop_;
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, stopping ? 0 : 10) <= 0) {
                if (stopping)
                    return;
                continue;
            }
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || name_ != event->name)
                    continue;
                // Whether it worked is seen at the name once this thread is done.
                if (::rename(swapped_.constData(), (swapped_ + ".away").constData()) == 0)
                    (void)::symlink(to_.constData(), swapped_.constData());
                return;
            }
        }
    }
    const QByteArray folder_, name_, swapped_, to_;
    const int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

// The other user reacts once, the moment the copy makes its folder in
// theirs, or the moment the copy writes its first file into their folder
// that takes it in: the folder is renamed away and a link to the decoy put in
// its place. The copy goes on in the folder it holds, wherever that now
// stands, and never into the decoy.
TEST(Attacks, AReactionToTheCopysFoldersNeverRedirects)
{
    struct Case {
        const char* label;
        QString watched;       // the folder the other user watches
        QByteArray name;       // the name they wait for in it
        QString swapped;       // the folder they then swap for a link
        QStringList theirFolders;
    };
    const Case cases[] = {
        {"the folder it makes", "shared/inbox", "mtree", "shared/inbox/mtree", {}},
        {"their sub-folder taking the copy in", "shared/inbox/mtree/mtree/sub", "d",
         "shared/inbox/mtree/mtree/sub", {"shared/inbox/mtree/mtree/sub"}},
    };
    const int rounds = std::max(1, Rounds() / 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int reacted = 0;
        for (int round = 0; round < rounds; ++round) {
            testsupport::TempDir dir;
            attacktrees::Make(dir, c.theirFolders);
            const auto decoy = Snapshot(dir.filePath("decoy"));
            const QString source = dir.filePath("mine/mtree/");
            const QString destination = dir.filePath("shared/inbox/");
            const MenuPlan plan = PlanMenuCommand(6, source, destination, 2);
            const browser::ChosenItem chosenSource = browser::ChosenItem::FromPath(source);
            const browser::ChosenItem chosenDestination = browser::ChosenItem::FromPath(destination);
            ASSERT_TRUE(commands::StillChosen(plan, chosenSource, chosenDestination));
            {
                SingleReaction reaction(dir.filePath(c.watched), c.name, dir.filePath(c.swapped), dir.filePath("decoy"));
                RunChosen(plan, source, chosenSource, chosenDestination);
            }
            reacted += QFileInfo(dir.filePath(c.swapped)).isSymLink();
            EXPECT_EQ(Snapshot(dir.filePath("decoy")), decoy) << "round " << round;
        }
        EXPECT_EQ(reacted, rounds);
    }
}

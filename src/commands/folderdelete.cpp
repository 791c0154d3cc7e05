#include "commands/folderdelete.h"

#include "browser/listingrules.h"
#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/runningcommand.h"
#include "framework/shell.h"
#include "platform/helditem.h"
#include "platform/treewalk.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;

namespace commands {

namespace {

// The refusal's status, as rm gives for the root folder.
constexpr int kRefused = 1;

QString WithoutFinalSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

using platform::HeldItem;
using platform::ItemIdentity;
using platform::TreePosition;

// What stands under `name` in the held folder, a link not followed.
std::optional<struct stat> EntryOf(const HeldItem& folder, const QString& name)
{
    return folder.EntryStat(EncodeBytes(name), false);
}

class TreeDelete {
public:
    explicit TreeDelete(const ListingReader& read) : read_(read), stopsAtStart_(UserStopCount()) {}

    // Deletes the folder `top`, held, named `name` in the folder `at`
    // stands in; its rmdir's status, or kRefused when the walk had to end.
    int Delete(TreePosition& at, HeldItem top, const QByteArray& name, const QString& path);

    // Whether anything was left alone because it no longer checked out.
    bool leftAlone = false;

private:
    struct Step {
        DeleteEntry entry;
        std::optional<ItemIdentity> folderId; // a sub-folder that is one, not a link
    };
    // A folder being deleted: its steps run from the last.
    struct Level {
        QString path;
        QByteArray name; // in the folder above
        ItemIdentity id;
        std::vector<Step> steps;
    };
    // Lists the folder the walk has just entered.
    Level Enter(const TreePosition& at, const QString& path, const QByteArray& name) const;
    std::vector<Step> Steps(const QString& listing, const HeldItem& held) const;
    // Once the user has stopped one of its commands, the delete stops where
    // it was: what is not yet removed stays.
    bool StoppedByUser() const { return UserStopCount() != stopsAtStart_; }

    const ListingReader& read_;
    const quint64 stopsAtStart_;
};

std::vector<TreeDelete::Step> TreeDelete::Steps(const QString& listing, const HeldItem& held) const
{
    std::vector<Step> steps;
    // The row rule of the folder lists: a mark goes only where ls put it.
    const auto lookup = [&held](const QString& name) -> std::optional<unsigned> {
        const std::optional<struct stat> st = EntryOf(held, name);
        return st ? std::optional<unsigned>(unsigned(st->st_mode)) : std::nullopt;
    };
    for (const browser::ListingRow& row : browser::RowsFromListing(listing, lookup)) {
        Step step{ClassifyRow(row), std::nullopt};
        if (step.entry.kind == EntryKind::Skip)
            continue;
        if (step.entry.kind == EntryKind::Folder) {
            // Never into a link (a name cut at a line end can look like a folder).
            const std::optional<struct stat> st = EntryOf(held, step.entry.name);
            if (st && S_ISDIR(st->st_mode))
                step.folderId = platform::IdentityOf(*st);
        }
        steps.push_back(step);
    }
    return steps;
}

TreeDelete::Level TreeDelete::Enter(const TreePosition& at, const QString& path, const QByteArray& name) const
{
    return Level{path, name, at.Here().Identity(), Steps(read_(path, at.Here()), at.Here())};
}

int TreeDelete::Delete(TreePosition& at, HeldItem top, const QByteArray& name, const QString& path)
{
    at.Down(std::move(top));
    std::vector<Level> levels;
    levels.push_back(Enter(at, path, name));

    // One shell object, one shell process, runs each run of a folder's lines
    // between its sub-folders, lent that folder, and is gone before the walk
    // goes down or up: what the delete holds at once does not grow with the
    // depth.
    std::optional<Shell> run;
    const auto lines = [&run, &at]() -> Shell& {
        if (!run) {
            run.emplace();
            run->Lend({at.Fd()});
        }
        return *run;
    };
    int status = kRefused;
    while (!levels.empty()) {
        if (StoppedByUser()) {
            leftAlone = true;
            return kRefused;
        }
        Level& level = levels.back();
        if (level.steps.empty()) {
            const Level done = std::move(level);
            levels.pop_back();
            run.reset();
            if (!at.Up()) {
                leftAlone = true;
                return kRefused;
            }
            // The rmdir runs in the folder above, on the folder emptied alone.
            const HeldItem emptied = HeldItem::At(at.Fd(), done.name, false);
            if (!emptied.IsFolder() || emptied.Identity() != done.id) {
                leftAlone = true;
                status = kRefused;
                continue;
            }
            const QString inFolder = QStringLiteral("./") + DecodeBytes(done.name);
            Shell& sh = lines();
            sh.Execute(RemoveFolderLine(emptied.ShellTest(ShellQuote(inFolder)), DecodeBytes(done.name)));
            status = sh.ErrorCode();
            continue;
        }
        const Step step = level.steps.back();
        level.steps.pop_back();
        const QString& entry = step.entry.name;
        if (step.entry.kind == EntryKind::File) {
            lines().Execute(RemoveFileLine(entry));
            continue;
        }
        HeldItem sub = step.folderId ? HeldItem::OpenFolder(at.Fd(), EncodeBytes(entry), step.folderId)
                                     : HeldItem();
        if (!sub.Holds()) {
            leftAlone = true;
            continue;
        }
        const QString subPath = level.path + entry + u'/';
        run.reset();
        at.Down(std::move(sub));
        levels.push_back(Enter(at, subPath, EncodeBytes(entry)));
    }
    return status;
}

std::optional<ItemIdentity> IdOfPath(const QString& path)
{
    struct stat st {};
    const QByteArray native = EncodeBytes(path);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return platform::IdentityOf(st);
}

} // namespace

DeleteEntry ClassifyRow(const browser::ListingRow& row)
{
    DeleteEntry entry;
    QString name = row.text;
    if (row.folder)
        name.chop(1);
    // "./" would never end and "../" would empty the parent; an empty name is
    // what is left of a name cut at a line end.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return entry;
    entry.kind = row.folder ? EntryKind::Folder : EntryKind::File;
    entry.name = name;
    return entry;
}

QString RemoveFileLine(const QString& name)
{
    return QStringLiteral("cd -P ") + ShellQuote(platform::LentPath(0)) + QStringLiteral(" && rm ")
        + ShellQuote(QStringLiteral("./") + name);
}

QString RemoveFolderLine(const QString& checked, const QString& name)
{
    return QStringLiteral("cd -P ") + ShellQuote(platform::LentPath(0)) + QStringLiteral(" && ") + checked
        + QStringLiteral(" && rmdir ") + ShellQuote(QStringLiteral("./") + name);
}

bool IsSymbolicLink(const QString& path)
{
    struct stat st {};
    const QByteArray native = EncodeBytes(WithoutFinalSlashes(path));
    return !native.isEmpty() && ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRootFolder(const QString& path)
{
    const std::optional<ItemIdentity> item = platform::IdentityAt(EncodeBytes(path), true);
    return item && item == platform::IdentityAt("/", true);
}

int DeleteFolderTree(const QString& folder, const ListingReader& readListing)
{
    // A relative path would name a folder of the program's working folder;
    // without its final "/" the entries would be joined onto a sibling's name.
    if (!folder.startsWith(u'/') || !folder.endsWith(u'/') || IsRootFolder(folder) || IsSymbolicLink(folder))
        return kRefused;
    const QString bare = WithoutFinalSlashes(folder);
    const qsizetype cut = bare.lastIndexOf(u'/');
    const HeldItem parent = HeldItem::AtPath(EncodeBytes(bare.left(cut + 1)), true);
    return DeleteFolderTree(parent, EncodeBytes(bare.mid(cut + 1)), folder, IdOfPath(folder), readListing);
}

int DeleteFolderTree(const HeldItem& parent, const QByteArray& name, const QString& path,
                     const std::optional<ItemIdentity>& expected, const ListingReader& readListing)
{
    if (!path.startsWith(u'/') || !path.endsWith(u'/') || name.isEmpty() || name == "." || name == ".."
        || name.contains('/') || IsRootFolder(path))
        return kRefused;
    if (!expected || !parent.IsFolder() || !parent.EntryStat(name, false)) {
        // No such folder: its listing says why, unless something has come since.
        if (!expected && parent.IsFolder() && !parent.EntryStat(name, false))
            readListing(path, HeldItem());
        return kRefused;
    }
    // The very folder the user was asked about, never a link at its name.
    HeldItem top = HeldItem::OpenFolder(parent.Fd(), name, expected);
    if (!top.Holds())
        return kRefused;
    TreePosition at(parent.Copy());
    TreeDelete tree(readListing);
    const int status = tree.Delete(at, std::move(top), name, path);
    return status == 0 && tree.leftAlone ? kRefused : status;
}

} // namespace commands

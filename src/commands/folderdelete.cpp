#include "commands/folderdelete.h"

#include "browser/listingrules.h"
#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/runningcommand.h"
#include "framework/shell.h"
#include "platform/helditem.h"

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

// A folder held open for one step, once it is known to be the folder of that
// identity (nothing held otherwise); let go at the end of the step, so a deep
// tree holds one or two.
HeldItem HoldFolder(const QString& path, const ItemIdentity& id)
{
    HeldItem held = HeldItem::AtPath(EncodeBytes(path), true);
    if (!held.IsFolder() || held.Identity() != id)
        return HeldItem();
    return held;
}

// What stands under `name` in the held folder, a link not followed.
std::optional<struct stat> EntryOf(const HeldItem& folder, const QString& name)
{
    return folder.EntryStat(EncodeBytes(name), false);
}

// A folder's path and the identity it must still have.
struct Place {
    QString path; // ends in "/"
    ItemIdentity id;
};

class TreeDelete {
public:
    explicit TreeDelete(const ListingReader& read) : read_(read), stopsAtStart_(UserStopCount()) {}

    // Deletes `folder`, named `name` in `parent`; its rmdir's status, or
    // kRefused when it no longer checked out.
    int Delete(const Place& folder, const Place& parent, const QString& name);

    // Whether anything was left alone because it no longer checked out.
    bool leftAlone = false;

private:
    struct Step {
        DeleteEntry entry;
        std::optional<ItemIdentity> folderId; // a sub-folder that is one, not a link
    };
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

int TreeDelete::Delete(const Place& folder, const Place& parent, const QString& name)
{
    // The listing counts only when the folder is the same on both sides of it.
    const bool heldBefore = HoldFolder(folder.path, folder.id).Holds();
    const QString listing = read_(folder.path);
    std::vector<Step> steps;
    {
        const HeldItem held = HoldFolder(folder.path, folder.id);
        if (!heldBefore || !held.Holds() || StoppedByUser()) {
            leftAlone = true;
            return kRefused;
        }
        steps = Steps(listing, held);
    }

    // One shell object, one shell process, runs each run of this folder's
    // lines between its sub-folders, and is gone before the delete goes down
    // into one: what the delete holds at once does not grow with the depth.
    std::optional<Shell> run;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (StoppedByUser()) {
            leftAlone = true;
            return kRefused;
        }
        const QString& entry = step->entry.name;
        if (step->entry.kind == EntryKind::Folder) {
            run.reset();
            if (step->folderId)
                Delete(Place{folder.path + entry + u'/', *step->folderId}, folder, entry);
            else
                leftAlone = true;
            continue;
        }
        const HeldItem held = HoldFolder(folder.path, folder.id);
        if (!held.Holds()) {
            leftAlone = true;
            return kRefused;
        }
        if (!run)
            run.emplace();
        run->Execute(RemoveFileLine(folder.path, held.ShellTest(QStringLiteral(".")), entry));
    }

    const HeldItem heldParent = HoldFolder(parent.path, parent.id);
    const HeldItem held = HoldFolder(folder.path, folder.id);
    if (!heldParent.Holds() || !held.Holds() || StoppedByUser()) {
        leftAlone = true;
        return kRefused;
    }
    const QString checked = heldParent.ShellTest(QStringLiteral(".")) + QStringLiteral(" && ")
        + held.ShellTest(ShellQuote(QStringLiteral("./") + name));
    if (!run)
        run.emplace();
    run->Execute(RemoveFolderLine(parent.path, checked, name));
    return run->ErrorCode();
}

std::optional<ItemIdentity> IdOfPath(const QString& path)
{
    struct stat st {};
    const QByteArray native = EncodeBytes(path);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return platform::IdentityOf(st);
}

// The folder's path with every link resolved, without a final "/".
std::optional<QString> PhysicalPath(const QString& path)
{
    char* resolved = ::realpath(EncodeBytes(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString physical = DecodeBytes(QByteArray(resolved));
    std::free(resolved);
    return physical;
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

QString RemoveFileLine(const QString& folder, const QString& checked, const QString& name)
{
    return QStringLiteral("cd -P ") + ShellQuote(folder) + QStringLiteral(" && ") + checked + QStringLiteral(" && rm ")
        + ShellQuote(QStringLiteral("./") + name);
}

QString RemoveFolderLine(const QString& parent, const QString& checked, const QString& name)
{
    return QStringLiteral("cd -P ") + ShellQuote(parent) + QStringLiteral(" && ") + checked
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
    return DeleteFolderTree(folder, IdOfPath(folder), readListing);
}

int DeleteFolderTree(const QString& folder, const std::optional<ItemIdentity>& expected,
                     const ListingReader& readListing)
{
    // A relative path would name a folder of the program's working folder;
    // without its final "/" the entries would be joined onto a sibling's name.
    if (!folder.startsWith(u'/') || !folder.endsWith(u'/') || IsRootFolder(folder) || IsSymbolicLink(folder))
        return kRefused;

    const std::optional<ItemIdentity> id = IdOfPath(folder);
    const bool sameAsAsked = expected ? id && *id == *expected : !id;
    if (!sameAsAsked)
        return kRefused;

    // The folder's own rmdir runs in its parent, reached by physical paths.
    const std::optional<QString> physical = PhysicalPath(folder);
    const qsizetype cut = physical ? physical->lastIndexOf(u'/') : -1;
    const std::optional<ItemIdentity> parentId = cut >= 0 ? IdOfPath(physical->left(cut + 1)) : std::nullopt;
    if (!id || !parentId || !(IdOfPath(*physical) == id)) {
        // No such folder: its listing says why.
        readListing(folder);
        return kRefused;
    }
    TreeDelete tree(readListing);
    const int status = tree.Delete(Place{folder, *id}, Place{physical->left(cut + 1), *parentId}, physical->mid(cut + 1));
    return status == 0 && tree.leftAlone ? kRefused : status;
}

} // namespace commands

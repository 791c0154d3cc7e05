#include "commands/folderdelete.h"

#include "browser/listingrules.h"
#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/runningcommand.h"
#include "framework/shell.h"
#include "platform/helditem.h"
#include "platform/treewalk.h"

#include <algorithm>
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

using platform::FolderVisit;
using platform::HeldItem;
using platform::ItemIdentity;
using platform::TreePosition;
using platform::WalkEntry;

// What stands under `name` in the held folder, a link not followed.
std::optional<struct stat> EntryOf(const HeldItem& folder, const QString& name)
{
    return folder.EntryStat(EncodeBytes(name), false);
}

// The delete's steps on the walk: each folder listed through the shell, as
// the folder lists list it, its entries taken from the last listed to the
// first; a file's rm and a folder's rmdir run in a shell lent the folder
// they are in.
class TreeDelete final : public platform::WalkSteps {
public:
    TreeDelete(const ListingReader& read, const QString& path)
        : read_(read), path_(path), stopsAtStart_(UserStopCount())
    {
    }

    // Whether anything was left alone because it no longer checked out.
    bool leftAlone = false;

    // Once the user has stopped one of its commands, the delete stops where
    // it was: what is not yet removed stays.
    bool Stopped() const override { return UserStopCount() != stopsAtStart_; }

    std::optional<std::vector<WalkEntry>> List(const TreePosition& at) override
    {
        // A failed listing has shown its message, and gives no entries: the
        // folder's rmdir still runs.
        return Entries(read_(path_, at.Here()), at.Here());
    }

    std::optional<ItemIdentity> Visit(const TreePosition& at, const WalkEntry& entry) override
    {
        if (!entry.listedAsFolder) {
            Lines(at.Here()).Execute(RemoveFileLine(DecodeBytes(entry.name)));
            return std::nullopt;
        }
        if (!entry.folder)
            leftAlone = true;
        return entry.folder;
    }

    void Entered(const TreePosition&, const QByteArray& name) override
    {
        run_.reset();
        pathLengths_.push_back(path_.size());
        path_ += DecodeBytes(name) + u'/';
    }

    bool Left(const TreePosition& at, const QByteArray& name, const ItemIdentity& id, FolderVisit how) override
    {
        if (how == FolderVisit::NotEntered) {
            leftAlone = true;
            return true;
        }
        path_.truncate(pathLengths_.back());
        pathLengths_.pop_back();
        RemoveEmptied(at.Here(), name, id);
        return true;
    }

    // The rmdir of the emptied folder `name` of `folder`, run in the folder
    // above on that very folder alone; its status, or kRefused when the
    // folder no longer stands there.
    int RemoveEmptied(const HeldItem& folder, const QByteArray& name, const ItemIdentity& id)
    {
        run_.reset(); // the shell lent the folder emptied
        const HeldItem emptied = HeldItem::At(folder.Fd(), name, false);
        if (!emptied.IsFolder() || emptied.Identity() != id) {
            leftAlone = true;
            return kRefused;
        }
        const QString inFolder = QStringLiteral("./") + DecodeBytes(name);
        Shell& sh = Lines(folder);
        sh.Execute(RemoveFolderLine(emptied.ShellTest(ShellQuote(inFolder)), DecodeBytes(name)));
        return sh.ErrorCode();
    }

private:
    std::vector<WalkEntry> Entries(const QString& listing, const HeldItem& held) const;
    // One shell object, one shell process, runs each run of a folder's
    // lines between its sub-folders, lent that folder, and is gone before
    // the walk goes down or up: what the delete holds at once does not grow
    // with the depth.
    Shell& Lines(const HeldItem& folder)
    {
        if (!run_) {
            run_.emplace();
            run_->Lend({folder.Fd()});
        }
        return *run_;
    }

    const ListingReader& read_;
    QString path_; // the folder the walk stands in, as the user would name it
    std::vector<qsizetype> pathLengths_;
    std::optional<Shell> run_;
    const quint64 stopsAtStart_;
};

std::vector<WalkEntry> TreeDelete::Entries(const QString& listing, const HeldItem& held) const
{
    std::vector<WalkEntry> entries;
    // The row rule of the folder lists: a mark goes only where ls put it.
    const auto lookup = [&held](const QString& name) -> std::optional<unsigned> {
        const std::optional<struct stat> st = EntryOf(held, name);
        return st ? std::optional<unsigned>(unsigned(st->st_mode)) : std::nullopt;
    };
    for (const browser::ListingRow& row : browser::RowsFromListing(listing, lookup)) {
        const DeleteEntry kind = ClassifyRow(row);
        if (kind.kind == EntryKind::Skip)
            continue;
        WalkEntry entry{EncodeBytes(kind.name), kind.kind == EntryKind::Folder, std::nullopt};
        if (entry.listedAsFolder) {
            // Never into a link (a name cut at a line end can look like a folder).
            const std::optional<struct stat> st = EntryOf(held, kind.name);
            if (st && S_ISDIR(st->st_mode))
                entry.folder = platform::IdentityOf(*st);
        }
        entries.push_back(std::move(entry));
    }
    // From the last entry listed to the first.
    std::reverse(entries.begin(), entries.end());
    return entries;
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
    // The very folder the user was asked about, never a link at its name;
    // one the user may not read is still held, so that its listing says why.
    HeldItem top = HeldItem::FolderToWalk(parent.Fd(), name, expected);
    if (!top.Holds())
        return kRefused;
    TreeDelete tree(readListing, path);
    if (platform::WalkTree(std::move(top), tree) == platform::WalkEnd::Ended)
        return kRefused;
    const int status = tree.RemoveEmptied(parent, name, *expected);
    return status == 0 && tree.leftAlone ? kRefused : status;
}

} // namespace commands

#include "browser/chosenitem.h"

#include "framework/encoding.h"

using platform::HeldItem;

namespace browser {

ChosenItem ChosenItem::Hold(const QString& path, bool followName)
{
    ChosenItem chosen;
    chosen.path_ = path;
    chosen.namedAsFolder_ = path.endsWith(u'/');
    chosen.followName_ = followName;
    QByteArray bare = fw::EncodeBytes(path);
    while (bare.endsWith('/'))
        bare.chop(1);
    const qsizetype cut = bare.lastIndexOf('/');
    if (path.startsWith(u'/') && bare.isEmpty()) {
        // The root folder: no link can stand in its place.
        chosen.folderPath_ = "/";
        chosen.name_ = ".";
        chosen.followName_ = true;
    } else if (cut < 0) {
        chosen.folderPath_ = "./";
        chosen.name_ = bare;
    } else {
        chosen.folderPath_ = bare.left(cut + 1);
        chosen.name_ = bare.mid(cut + 1);
    }
    chosen.folder_ = HeldItem::AtPath(chosen.folderPath_, true);
    if (!chosen.folder_.IsFolder())
        return chosen;
    chosen.item_ = HeldItem::At(chosen.folder_.Fd(), chosen.name_, chosen.followName_);
    // After a final "/" only a folder is there, as for the commands (a row
    // keeps what it finds, to be compared with what its listing showed).
    if (chosen.namedAsFolder_ && chosen.followName_ && !chosen.item_.IsFolder())
        chosen.item_ = HeldItem();
    chosen.target_ = chosen.item_.IsLink() ? HeldItem::At(chosen.folder_.Fd(), chosen.name_, true)
                                           : chosen.item_.Copy();
    chosen.held_ = true;
    return chosen;
}

ChosenItem ChosenItem::FromPath(const QString& path)
{
    return Hold(path, path.endsWith(u'/'));
}

ChosenItem ChosenItem::FromRow(const QString& folderPath, const QString& rowName, const RowOrigin& origin)
{
    // The listing followed no link at the entry itself: neither does the hold.
    ChosenItem chosen = Hold(folderPath + rowName, false);
    if (!chosen.held_)
        return chosen;
    // Missing, it is simply missing: the command says so itself.
    const HeldItem& item = chosen.item_;
    const bool sameKind = !item.Holds()
        || (origin.shownAs == ShownAs::Folder ? item.IsFolder()
            : origin.shownAs == ShownAs::Link ? item.IsLink()
                                              : !item.IsFolder() && !item.IsLink());
    chosen.held_ = sameKind && chosen.folder_.Identity() == origin.folder;
    chosen.chosen_ = true;
    return chosen;
}

namespace {

std::optional<platform::ItemIdentity> IdentityOf(const HeldItem& item)
{
    return item.Holds() ? std::optional<platform::ItemIdentity>(item.Identity()) : std::nullopt;
}

} // namespace

ChosenRecord ChosenItem::Record() const
{
    return ChosenRecord{path_,          held_,          followName_,   folder_.Identity(), IdentityOf(item_),
                        item_.IsLink(), item_.IsFile(), item_.Owner(), item_.IsFolder(),  IdentityOf(target_)};
}

ChosenItem ChosenItem::Again(const ChosenRecord& record)
{
    ChosenItem chosen = Hold(record.path, record.followName);
    // Of the same kind: an item's number may be given again to what is made
    // in its place once it is gone.
    const HeldItem& item = chosen.item_;
    const bool sameKind = item.IsLink() == record.itemIsLink && item.IsFile() == record.itemIsFile
        && item.IsFolder() == record.itemIsFolder;
    // Still a lone regular file of the same owner where one was: what the
    // user chose, saved anew. Another user's file put there is not.
    const bool savedAnew = record.itemIsFile && item.IsFile() && item.Links() == 1 && item.Owner() == record.itemOwner;
    chosen.held_ = record.held && chosen.held_ && chosen.folder_.Identity() == record.folder && sameKind
        && (savedAnew || (IdentityOf(item) == record.item && IdentityOf(chosen.target_) == record.target));
    chosen.chosen_ = true;
    return chosen;
}

ChosenItem ChosenItem::ListedFolder(const QString& folderPath, const platform::ItemIdentity& listed)
{
    ChosenItem chosen = FromPath(folderPath);
    chosen.held_ = chosen.held_ && chosen.item_.IsFolder() && chosen.item_.Identity() == listed;
    chosen.chosen_ = true;
    return chosen;
}

QString ChosenItem::FolderPath() const
{
    return fw::DecodeBytes(folderPath_);
}

bool ChosenItem::StillAtPath() const
{
    if (!held_)
        return false;
    const HeldItem folder = HeldItem::AtPath(folderPath_, true);
    if (!folder.IsFolder() || folder.Identity() != folder_.Identity())
        return false;
    const HeldItem item = HeldItem::At(folder.Fd(), name_, followName_);
    if (!item_.Holds())
        return !item.Holds();
    return item.Holds() && item.Identity() == item_.Identity();
}

} // namespace browser

namespace browser {

bool ChosenItem::TargetStillAtPath() const
{
    if (!held_)
        return false;
    const HeldItem target = HeldItem::AtPath(fw::EncodeBytes(path_), true);
    if (!target_.Holds())
        return !target.Holds();
    return target.Holds() && target.Identity() == target_.Identity();
}

} // namespace browser

#pragma once

// The item the user chose in a folder pane, held from that moment.
//
// Other users may rename what they own at any time: a folder on the chosen
// path may become a link to another folder between the click and the
// command. So a row's item is held as the listing showed it (in the very
// folder that was listed, and of the kind it was listed as), a path typed
// into a path field when the command starts, and every later check compares
// with what is held, and every command acts through it.

#include "platform/helditem.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace browser {

// How a listing showed an entry: "name/", "name@", or anything else.
enum class ShownAs { Folder, Link, Other };

// What a row of a folder list keeps of the listing that made it.
struct RowOrigin {
    platform::ItemIdentity folder; // the folder that was listed
    ShownAs shownAs = ShownAs::Other;
};

// What is kept of a choice until a command starts: what was held then, by
// identity. The holds themselves go with the handler that made them (a hold
// on a folder of a removable volume would keep it from being ejected); the
// command holds the items again and compares.
struct ChosenRecord {
    QString path;
    bool held = false;
    bool followName = false;
    platform::ItemIdentity folder;
    std::optional<platform::ItemIdentity> item;
    bool itemIsLink = false;
    bool itemIsFile = false; // a regular file
    uid_t itemOwner = 0;
    bool itemIsFolder = false;
    std::optional<platform::ItemIdentity> target;
};

class ChosenItem {
public:
    // Nothing chosen.
    ChosenItem() = default;
    ChosenItem(ChosenItem&&) = default;
    ChosenItem& operator=(ChosenItem&&) = default;

    // A row's item: the entry `rowName` (column 0) of the folder `folderPath`
    // (column 1) as its listing showed them. Held only while the folder is
    // the one listed and the entry is still of the kind shown, reached
    // without following a link the listing did not follow.
    static ChosenItem FromRow(const QString& folderPath, const QString& rowName, const RowOrigin& origin);
    // The folder a listing showed (column 1 of its rows): held only while
    // `folderPath` still leads to it.
    static ChosenItem ListedFolder(const QString& folderPath, const platform::ItemIdentity& listed);
    // The item `path` names now, as the shell would find it: every folder
    // on the way followed, a final link followed only after a final "/".
    static ChosenItem FromPath(const QString& path);
    // The item of a choice made earlier, held again: held only while its
    // path still leads to the very items held then, or, where a regular file
    // was, to a regular file of the same owner with no other name in the
    // same held folder (a file an editor saved since, written anew and
    // renamed over its name).
    static ChosenItem Again(const ChosenRecord& record);
    ChosenRecord Record() const;

    // The path as it was chosen (the path field's text then).
    const QString& Path() const { return path_; }
    // Whether it is held as chosen: its folder is held and, for a row, the
    // folder and the entry are still what the listing showed.
    bool Held() const { return held_; }
    // Whether it comes from a choice (a row, a listed folder, a record) that
    // no longer stands: not held as chosen.
    bool Lost() const { return chosen_ && !held_; }
    // The folder holding the item, and the item's name in it (without a
    // final "/"; "." for the root folder).
    const platform::HeldItem& Folder() const { return folder_; }
    QString FolderPath() const;
    const QByteArray& Name() const { return name_; }
    // Whether the path ends with "/" (a folder's path).
    bool NamedAsFolder() const { return namedAsFolder_; }
    // The item itself (a link is the link, but after a final "/"); holds
    // nothing when nothing stood there.
    const platform::HeldItem& Item() const { return item_; }
    // What the item leads to: a link's target, else the item itself.
    const platform::HeldItem& Target() const { return target_; }

    // Whether Path() still leads to the held folder and the held item (or
    // still to nothing in that folder).
    bool StillAtPath() const;
    // Whether Path(), a final link followed, still leads to the held target.
    bool TargetStillAtPath() const;

private:
    // Holds the folder above the last component of `path` and the item in it.
    static ChosenItem Hold(const QString& path, bool followName);

    QString path_;
    bool held_ = false;
    bool chosen_ = false; // made from a choice rather than from a path alone
    platform::HeldItem folder_;
    QByteArray folderPath_; // as held, ending in "/"
    QByteArray name_;
    bool namedAsFolder_ = false;
    bool followName_ = false;
    platform::HeldItem item_;
    platform::HeldItem target_;
};

} // namespace browser

Q_DECLARE_METATYPE(browser::RowOrigin)

#pragma once

// An item held open for its identity alone: nothing is read and nothing
// waits, whatever the item (a FIFO, a device). Other users may rename what
// they own at any moment; a command compares with what it holds, and acts
// through it, rather than through a path looked up again.

#include "platform/process.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// An item's device and inode.
struct ItemIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const ItemIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const ItemIdentity& other) const { return !(*this == other); }
};

struct ItemIdentityHash {
    size_t operator()(const ItemIdentity& id) const
    {
        return size_t(id.inode ^ (id.device * 0x9e3779b97f4a7c15ULL));
    }
};

class HeldItem {
public:
    // Holds nothing.
    HeldItem() = default;
    // `name` in the folder held as `folderFd` (AT_FDCWD: a path); a final
    // link is the item itself unless `followLink`. Holds nothing when there
    // is nothing there.
    static HeldItem At(int folderFd, const QByteArray& name, bool followLink);
    static HeldItem AtPath(const QByteArray& path, bool followLink);
    // The folder `name` of the folder held as `folderFd`, open for reading
    // its entries and for acting inside it: never a link, never waiting;
    // holds nothing when anything else stands there, or when it is not of
    // the identity `expected`.
    static HeldItem OpenFolder(int folderFd, const QByteArray& name,
                               const std::optional<ItemIdentity>& expected = std::nullopt);
    // The same, but a folder the user may not read is still held, for its
    // identity alone: a walk can then say it could not list it, and act on
    // it from the folder above.
    static HeldItem FolderToWalk(int folderFd, const QByteArray& name,
                                 const std::optional<ItemIdentity>& expected = std::nullopt);
    // A second hold on the same item.
    HeldItem Copy() const;
    // The held item opened anew through this hold with `flags`: the same
    // item, whatever its name leads to now; holds nothing when it cannot be.
    HeldItem Reopen(int flags) const;
    // Of a held folder: a hold on it open for reading its entries, reached
    // through this hold, so no right to go into it is needed; held for its
    // identity alone when the user may not read it.
    HeldItem FolderForReading() const;

    bool Holds() const { return fd_.valid(); }
    int Fd() const { return fd_.get(); }
    ItemIdentity Identity() const { return id_; }
    bool IsFolder() const;
    bool IsLink() const;
    // A regular file.
    bool IsFile() const;
    // How many names the item had when it was held.
    quint64 Links() const { return links_; }
    // Its owner when it was held.
    uid_t Owner() const { return owner_; }
    // A FIFO, socket or device: reading or writing it may wait without end.
    bool IsSpecial() const;

    // Of a held folder: what stands under `name` in it (a single name, a
    // final "/" the only one it holds), a final link followed or not, looked
    // at without being opened (a final "/" never makes it follow a link);
    // none when nothing is there or nothing is held.
    std::optional<struct stat> EntryStat(const QByteArray& name, bool followLink) const;
    std::optional<unsigned> EntryMode(const QByteArray& name, bool followLink) const;

    // Whether `name` in `folderFd` still leads to this very item (a final
    // link followed or not, as asked).
    bool IsAt(int folderFd, const QByteArray& name, bool followLink) const;

    // A shell test that holds only while `quotedPath` (already quoted for
    // the shell) names this very item: a link is compared as the link itself,
    // anything else with a final link followed. It runs inside the shell.
    QString ShellTest(const QString& quotedPath) const;

private:
    // Holds what `fd` opened, once it can be looked at (`st` then says what).
    void Take(UniqueFd fd, struct stat& st);
    // The folder `name` of the folder `folderFd`, as OpenFolder opens it, or
    // held for its identity alone when it may not be read and `evenUnreadable`.
    static HeldItem Folder(int folderFd, const QByteArray& name, const std::optional<ItemIdentity>& expected,
                           bool evenUnreadable);

    UniqueFd fd_;
    ItemIdentity id_;
    mode_t mode_ = 0;
    quint64 links_ = 0;
    uid_t owner_ = 0;
};

// The identity a stat gave.
ItemIdentity IdentityOf(const struct stat& st);
// The identity of what `path` names, a final link followed or not.
std::optional<ItemIdentity> IdentityAt(const QByteArray& path, bool followLink);

// Whether the descriptor `fd` holds its item for its identity alone
// (O_PATH): such a hold is acted on through OwnDescriptorPath.
bool HeldForIdentityOnly(int fd);

// How this process names one of its own descriptors: opening it, or a name
// below it, reaches the item held, whatever its path leads to now.
QByteArray OwnDescriptorPath(int fd);

// How a command names the descriptor a shell object lends it (Shell::Lend):
// the shell's and its commands' own descriptor, so no later rename of any
// path component can lead it elsewhere.
QString LentPath(int index);

} // namespace platform

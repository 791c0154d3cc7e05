#pragma once

// Copying, moving and removing items, whole trees included, by held folders
// (treewalk.h): whatever another user renames meanwhile, each write lands in
// the folder held, wherever it now stands, or that part is left and the act
// says it was not whole. No path of any level is looked up again, so the
// depth of a tree and the length of its paths do not matter.

#include "platform/helditem.h"

#include <QByteArray>

#include <atomic>
#include <optional>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace platform {

struct CopyOptions {
    // A move's copy: each item keeps its owner, group, mode and times, and
    // what stands at a name is replaced, never written into. Otherwise a
    // copy as cp -R makes it: modes from the source less the umask (set-id
    // bits dropped), an existing regular file written into (keeping its
    // owner, group and permission bits, set-id bits dropped).
    bool keepAttributes = false;
    // Read between items and between pieces of a large file: once true the
    // act stops where it is.
    const std::atomic<bool>* stop = nullptr;
};

// Copies the item `source` (a folder with everything in it, a file, a link,
// a FIFO, socket or device) as `name` into the folder held as `into`. A
// folder already standing at `name` takes the copy in (its entries merged,
// as cp -R merges them). Below the top, links are copied as links, FIFOs and
// devices made anew and never opened, and whatever stands at a name the copy
// writes (a link, a FIFO, a file with other hard links) is replaced, never
// written through. A folder is never copied into itself, and `name` is
// never "." or "..". True when all of it was copied.
bool CopyItem(const HeldItem& source, const HeldItem& into, const QByteArray& name, const CopyOptions& options);

// Removes `name` from the folder held as `folder` once it is still the item
// of identity `expected`, everything in it first when it is a folder, and
// never through a link. True once it is gone.
bool RemoveItem(const HeldItem& folder, const QByteArray& name, const ItemIdentity& expected,
                const std::atomic<bool>* stop = nullptr);

// What a copy saw of an item that is no folder: enough to tell later that
// it has not changed since (a write changes the size or both times, a new
// name or a change of mode the change time).
struct ItemState {
    off_t size = 0;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;
    static ItemState Of(const struct stat& st);
};

// What a move to another file system copied: each item by identity, with
// where it stood (its folder and name: a file of several names stands in
// several places), and but for a folder, the state it was copied in. Only
// such an item, still so, is removed afterwards; a folder goes once what it
// holds has gone. Some 40 bytes an item, whatever the depth.
class CopiedItems {
public:
    virtual ~CopiedItems() = default;
    // The folder `folder` holds `count` items to copy: room for all of them.
    void Expect(const ItemIdentity& folder, size_t count);
    // `st`, standing as `name` in the folder `folder`, was copied in the
    // state `as` (for a later name of a file of several names, the state its
    // first name was copied in).
    virtual void Note(const ItemIdentity& folder, const QByteArray& name, const struct stat& st,
                      const ItemState& as);
    // The state `st`, standing as `name` in the folder `folder`, was copied
    // in there; none when it was not.
    std::optional<ItemState> Copied(const ItemIdentity& folder, const QByteArray& name, const struct stat& st) const;
    // Whether it was copied there and has not changed since (a folder:
    // whether it was copied there).
    virtual bool Unchanged(const ItemIdentity& folder, const QByteArray& name, const struct stat& st) const;
    // One name of a file of several names went with the removal: the file's
    // change time moved on with it.
    void NameRemoved(const struct stat& st);

private:
    struct Entry {
        quint64 inode = 0;
        quint64 place = 0; // its name and device, hashed
        ItemState state;
    };
    struct Folder {
        std::vector<Entry> entries;
        bool sorted = true;
    };
    const Entry* Find(const ItemIdentity& folder, const QByteArray& name, const struct stat& st) const;
    // Sorted for lookups once the copy has gone on.
    mutable std::unordered_map<ItemIdentity, Folder, ItemIdentityHash> folders_;
    std::unordered_map<ItemIdentity, qint64, ItemIdentityHash> movedOn_;
};

// The two halves of a move to another file system, as MoveItem runs them:
// the copy of `name` of the folder `from` (once it is still the item of
// identity `expected`) as `toName` into `to`, keeping its attributes and
// noting what it took; then the removal of what it took and has not changed
// since. The copy is built in a folder of its own in `to`, which no other
// user may enter, and renamed into place once whole, as a rename lands (an
// empty folder or anything but a folder at `toName` gives way); a copy that
// cannot be whole is removed again, and the source is left whole. The
// removal takes an item only when it is still the one copied, unchanged:
// whatever else stands in the source stays, and the removal says it was not
// whole.
bool CopyToMove(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
                const QByteArray& toName, CopiedItems& copied, const std::atomic<bool>* stop = nullptr);
bool RemoveCopied(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, CopiedItems& copied,
                  const std::atomic<bool>* stop = nullptr);

// Moves `name` of the folder `from`, once it is still the item of identity
// `expected`, to `toName` in the folder `to`, replacing what stands there as
// a rename does (never going into a folder put at that name); two names of
// one file are refused, as mv refuses them. Across file systems it is
// copied whole (keeping its attributes, and its names of one file one file)
// and renamed into place, and then what was copied is removed, unless it
// changed since; true only when all of it was moved.
bool MoveItem(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
              const QByteArray& toName, const std::atomic<bool>* stop = nullptr);

} // namespace platform

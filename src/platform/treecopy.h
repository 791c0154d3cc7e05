#pragma once

// Copying, moving and removing items, whole trees included, by held folders
// (treewalk.h): whatever another user renames meanwhile, each write lands in
// the folder held, wherever it now stands, or that part is left and the act
// says it was not whole. No path of any level is looked up again, so the
// depth of a tree and the length of its paths do not matter.

#include "platform/helditem.h"

#include <QByteArray>

#include <atomic>
#include <unordered_map>
#include <utility>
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
// written through. A folder is never copied into itself. True when all of
// it was copied.
bool CopyItem(const HeldItem& source, const HeldItem& into, const QByteArray& name, const CopyOptions& options);

// Removes `name` from the folder held as `folder` once it is still the item
// of identity `expected`, everything in it first when it is a folder, and
// never through a link. True once it is gone.
bool RemoveItem(const HeldItem& folder, const QByteArray& name, const ItemIdentity& expected,
                const std::atomic<bool>* stop = nullptr);

// What a move to another file system copied: each item by identity, with
// where it stood (its folder and name: several for a file of several names),
// and but for a folder, its size and its change time then. Only such an
// item, still so, is removed afterwards; a folder goes once what it holds
// has gone.
class CopiedItems {
public:
    void Note(const ItemIdentity& folder, const QByteArray& name, const struct stat& st);
    // Whether `st`, standing as `name` in the folder `folder`, is an item
    // copied there and unchanged since.
    bool Unchanged(const ItemIdentity& folder, const QByteArray& name, const struct stat& st) const;
    // A file of several names once one of them is gone: its change time
    // moved on with it.
    void Renamed(const struct stat& st);

private:
    struct Item {
        off_t size = 0;
        struct timespec changed {};
        std::vector<std::pair<ItemIdentity, QByteArray>> places;
    };
    std::unordered_map<ItemIdentity, Item, ItemIdentityHash> items_;
};

// The two halves of a move to another file system, as MoveItem runs them:
// the copy of `name` of the folder `from` (once it is still the item of
// identity `expected`) as `toName` into `to`, keeping its attributes and
// noting what it took; then the removal of what it took and has not changed
// since. Whatever else stands in the source stays, and the removal says it
// was not whole.
bool CopyToMove(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
                const QByteArray& toName, CopiedItems& copied, const std::atomic<bool>* stop = nullptr);
bool RemoveCopied(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, CopiedItems& copied,
                  const std::atomic<bool>* stop = nullptr);

// Moves `name` of the folder `from`, once it is still the item of identity
// `expected`, to `toName` in the folder `to`, replacing what stands there as
// a rename does (never going into a folder put at that name). Across file
// systems it is copied (keeping its attributes, and its names of one file
// one file), and then what was copied is removed, unless it changed since;
// true only when all of it was moved.
bool MoveItem(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
              const QByteArray& toName, const std::atomic<bool>* stop = nullptr);

} // namespace platform

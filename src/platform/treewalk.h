#pragma once

// Going through a tree by held folders: the one walk that the copy, the
// removal and the folder delete are steps on. Other users may rename what
// they own at any moment, and a tree may be deeper than any path the system
// takes: so a walk never looks a path up again. Each sub-folder is opened
// inside its held parent, never through a link, and checked to be the folder
// that was listed; each name is acted on inside the folder held. The way
// back up is the folder held above, so no right inside the folder just left
// is needed; only that folder and the one the walk stands in are held,
// whatever the depth. A folder that cannot be gone into or listed is
// reported to the steps and left, and the walk goes on with the rest.

#include "platform/helditem.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace platform {

// The names in a held folder, "." and ".." left out, in the order the folder
// gives them; none when it cannot be read (a folder held for its identity
// alone, or one the user may not read).
std::optional<std::vector<QByteArray>> FolderNames(const HeldItem& folder);

// Where a walk stands in one tree: the folder it is in, the folder above it
// (both held), and the identities of the folders above, up to where it
// started.
class TreePosition {
public:
    // Starts in `top`, a folder held.
    explicit TreePosition(HeldItem top) : here_(std::move(top)) {}

    const HeldItem& Here() const { return here_; }
    int Fd() const { return here_.Fd(); }
    size_t Depth() const { return above_.size(); }

    // Into the folder `name` here (of identity `expected` when given), open
    // for reading where the user may read it (HeldItem::FolderToWalk);
    // false, standing where it was, when no such folder stands there.
    bool Down(const QByteArray& name, const std::optional<ItemIdentity>& expected = std::nullopt);
    // Into a folder of this one already held (one a copy has just made).
    void Down(HeldItem into);
    // Back up into the folder held above. False, standing where it was, at
    // the top, or when the folder above could not be held again since (it
    // was moved out of the tree meanwhile): the walk must then end.
    bool Up();

private:
    HeldItem here_;
    HeldItem parent_; // the folder above here_, while held
    std::vector<ItemIdentity> above_;
};

// Whether `folder` is the folder of identity `ancestor` or may lie somewhere
// inside it, looked at through each ".." up to the root: true too where a
// folder on the way up cannot be looked at, so that a caller refuses what
// it cannot tell.
bool MayLieWithin(const HeldItem& folder, const ItemIdentity& ancestor);

// An entry of a folder as its listing gave it.
struct WalkEntry {
    QByteArray name;
    // Listed as a folder, and the identity it had then when it was one.
    bool listedAsFolder = false;
    std::optional<ItemIdentity> folder;
};

// How a folder the steps chose to go into was dealt with.
enum class FolderVisit {
    Listed,     // gone into and listed; every entry visited
    Unlisted,   // gone into, but its listing failed: nothing in it touched
    NotEntered, // no such folder stood there, or it could not be held
};

// What an act does at each step of a walk.
class WalkSteps {
public:
    virtual ~WalkSteps() = default;
    // Read before each step: once true the walk ends where it is.
    virtual bool Stopped() const { return false; }
    // The entries of the folder the walk has just gone into, in the order
    // they are to be visited; none when it cannot be listed.
    virtual std::optional<std::vector<WalkEntry>> List(const TreePosition& at) = 0;
    // One entry of the folder the walk stands in: dealt with here, or a
    // folder to go into, of the identity returned.
    virtual std::optional<ItemIdentity> Visit(const TreePosition& at, const WalkEntry& entry) = 0;
    // Now standing in the folder `name`, just gone into, before its listing.
    virtual void Entered(const TreePosition& at, const QByteArray& name) {}
    // Back in the folder above `name` (of identity `id`) once that folder
    // was dealt with as `how` says. False ends the walk.
    virtual bool Left(const TreePosition& at, const QByteArray& name, const ItemIdentity& id, FolderVisit how) = 0;
};

enum class WalkEnd {
    Done,        // the top was listed and everything in it visited
    TopUnlisted, // the top's listing failed: nothing in it touched
    Ended,       // stopped, or a step or the way back up ended it early
};

// Walks the tree inside the folder `top` (held): lists it, visits each entry,
// goes into each folder the steps choose, depth first, and comes back up.
WalkEnd WalkTree(HeldItem top, WalkSteps& steps);

} // namespace platform

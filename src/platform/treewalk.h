#pragma once

// Going through a tree by held folders. Other users may rename what they own
// at any moment, and a tree may be deeper than any path the system takes: so
// a walk never looks a path up again. Each sub-folder is opened inside its
// held parent, never through a link, and checked to be the folder that was
// listed or made; each name is acted on inside the folder held; the way back
// up is the folder's own "..", checked to be the folder the walk came from.
// Only the folder the walk stands in is held, whatever the depth.

#include "platform/helditem.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace platform {

// The names in a held folder, "." and ".." left out, in the order the folder
// gives them; none when it cannot be read.
std::optional<std::vector<QByteArray>> FolderNames(const HeldItem& folder);

// Where a walk stands in one tree: the folder it is in, held open for
// reading and for acting inside it, and the identities of the folders above
// it, up to where it started.
class TreePosition {
public:
    // Starts in `top`, a folder held open (HeldItem::OpenFolder).
    explicit TreePosition(HeldItem top) : here_(std::move(top)) {}

    const HeldItem& Here() const { return here_; }
    int Fd() const { return here_.Fd(); }
    size_t Depth() const { return above_.size(); }

    // Into the folder `name` here (of identity `expected` when given);
    // false, standing where it was, when no such folder stands there.
    bool Down(const QByteArray& name, const std::optional<ItemIdentity>& expected = std::nullopt);
    // Into a folder of this one already held open (one a copy has just made).
    void Down(HeldItem into);
    // Back up one level; false when the folder above is no longer the one
    // the walk came down from (the folder here was moved meanwhile), and the
    // walk must end: what stands above is then none of its business.
    bool Up();

private:
    HeldItem here_;
    std::vector<ItemIdentity> above_;
};

// Whether `folder` is the folder of identity `ancestor` or lies somewhere
// inside it, looked at through each ".." up to the root.
bool IsWithin(const HeldItem& folder, const ItemIdentity& ancestor);

} // namespace platform

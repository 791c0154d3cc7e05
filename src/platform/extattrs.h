#pragma once

// Extended attributes (access control lists and file capabilities among
// them) carried from one item to another, as mv carries them to another
// file system: read and written through held descriptors, or by one name
// inside a held folder for what cannot be opened (a link, a FIFO, a
// device). What the target refuses is left behind, as mv leaves it.

#include <QByteArray>

namespace platform {

// From the item open as `from` to the item open as `to`. An access control
// list that `from` lacks is taken from `to` too (one a new item took from
// its folder's default list).
void CopyExtendedAttributes(int from, int to);

// The same between `name` in the folder held as `fromFolder` and `toName`
// in the folder held as `toFolder`, never following a final link.
void CopyExtendedAttributesAt(int fromFolder, const QByteArray& name, int toFolder, const QByteArray& toName);

} // namespace platform

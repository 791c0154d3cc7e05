#pragma once

// Extended attributes (access control lists and file capabilities among
// them) carried from one item to another, as mv carries them to another
// file system, through descriptors held on both items: an item open for
// reading or writing, or one held for its identity alone (a link, a FIFO,
// a device), always the item itself, never what a link leads to. What the
// target refuses is left behind, as mv leaves it.

namespace platform {

// From the item held as `from` to the item held as `to`. An access control
// list that `from` lacks is taken from `to` too (one a new item took from
// its folder's default list).
void CopyExtendedAttributes(int from, int to);

// Takes any access control list off the item held as `fd`.
void RemoveAccessLists(int fd);

} // namespace platform

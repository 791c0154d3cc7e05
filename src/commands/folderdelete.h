#pragma once

// The recursive folder delete as plain functions: one `ls -F` listing per
// folder, one `rm` per file entry, one `rmdir` per folder, never a recursive
// option of rm.
//
// Safety: the delete never goes into "./", "../" or a symbolic link, passes
// every name literally, and refuses the root folder as rm does by default,
// and any path that is not absolute. It goes through the tree by held
// folders (platform/treewalk.h): each sub-folder opened inside its held
// parent, never through a link, and checked to be the one listed; each
// folder listed, and its lines run, through the shell's own descriptor of
// it, with every name given as "./name". No path is ever looked up again, so
// neither another user's rename nor the length of a deep tree's paths can
// lead a line elsewhere. A folder that no longer checks out is left alone,
// and the delete reports a failure.

#include "platform/helditem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace browser {
struct ListingRow;
} // namespace browser

namespace commands {

// What the delete does with one row of a folder's listing.
enum class EntryKind { Skip, Folder, File };

struct DeleteEntry {
    EntryKind kind = EntryKind::Skip;
    QString name; // without a folder's final "/"
};

// A row as the folder listing's row rule makes it (only the marks `ls` added
// are gone): "./", "../", an empty name (a piece of a name holding a line
// end) and "." or ".." are skipped; a folder row is a folder; any other row
// is a file.
DeleteEntry ClassifyRow(const browser::ListingRow& row);

// The lines that run in the folder the shell is lent (its descriptor at
// platform::LentPath(0)); for the rmdir, in the folder above, `checked` the
// shell test that "./{name}" is still the folder emptied.
//   cd -P "{lent}" && rm "./{name}"
//   cd -P "{lent}" && {checked} && rmdir "./{name}"
QString RemoveFileLine(const QString& name);
QString RemoveFolderLine(const QString& checked, const QString& name);

// Whether the path (final "/" ignored) is itself a symbolic link.
bool IsSymbolicLink(const QString& path);
// Whether the path names the root folder, however it is spelled.
bool IsRootFolder(const QString& path);

// Reads the `ls -F` listing of the folder held as `folder` (its path, as the
// user would name it, for what a message says); empty after a failure
// (already reported). Given a folder that holds nothing, it lists the path,
// so that a missing folder's failure is reported as any listing's.
using ListingReader = std::function<QString(const QString& path, const platform::HeldItem& folder)>;

// Deletes the folder `name` of the folder held as `parent` and everything in
// it: entries from the last listed to the first, each sub-folder before the
// next entry, then the folder. `path` names it as the user chose it (absolute,
// ending in "/"); `expected` is the identity it had when the user was asked
// (none when nothing stood there): anything else standing at `name` now is
// refused, and nothing is listed or run. Returns the exit status of the
// folder's `rmdir`, or 1 when something was left alone because it no longer
// checked out, or when the folder was refused: a relative path, a path
// without its final "/", the root folder, "." or "..", or a link.
int DeleteFolderTree(const platform::HeldItem& parent, const QByteArray& name, const QString& path,
                     const std::optional<platform::ItemIdentity>& expected, const ListingReader& readListing);
// The same for the folder `folder` names now.
int DeleteFolderTree(const QString& folder, const ListingReader& readListing);

} // namespace commands

#pragma once

// The recursive folder delete as plain functions: one `ls -F` listing per
// folder, one `rm` per file entry, one `rmdir` per folder, never a recursive
// option of rm.
//
// Safety: the delete never goes into "./", "../" or a symbolic link, acts
// only on a listing made inside the folder itself (the caller's listing joins
// `cd` and `ls` with &&), passes every name literally, and refuses the root
// folder as rm does by default, and any path that is not absolute. Each
// folder's lines run inside the folder, entered with `cd -P` and checked to
// be the very folder that was listed (device and inode), with every name
// given as "./name": a path component swapped for a link after the listing
// can never lead them elsewhere. A folder that no longer checks out is left
// alone, and the delete reports a failure.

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

// The lines that run inside `folder` once the shell stands in it: `checked`
// is the shell test that it is the folder listed (platform::HeldItem::ShellTest).
//   cd -P "{folder}" && {checked} && rm "./{name}"
//   cd -P "{parent}" && {checked} && rmdir "./{name}"
// For the rmdir, `checked` also tests "./{name}" itself.
QString RemoveFileLine(const QString& folder, const QString& checked, const QString& name);
QString RemoveFolderLine(const QString& parent, const QString& checked, const QString& name);

// Whether the path (final "/" ignored) is itself a symbolic link.
bool IsSymbolicLink(const QString& path);
// Whether the path names the root folder, however it is spelled.
bool IsRootFolder(const QString& path);

// Reads a folder's `ls -F` listing; empty after a failure (already reported).
using ListingReader = std::function<QString(const QString& folder)>;

// Deletes `folder` (absolute, ending in "/") and everything in it: entries
// from the last listed to the first, each sub-folder before the next entry,
// then the folder. Returns the exit status of the folder's `rmdir`, or 1 when
// something was left alone because it no longer checked out, or when the
// folder was refused and nothing was run: a relative path, a path without its
// final "/", the root folder, or a link.
int DeleteFolderTree(const QString& folder, const ListingReader& readListing);
// The same once `folder` still names the folder whose identity was taken
// when the user was asked (`expected`; none when nothing stood there): a
// folder put in its place since, through a link above it or in its own
// place, is refused and nothing is listed or run.
int DeleteFolderTree(const QString& folder, const std::optional<platform::ItemIdentity>& expected,
                     const ListingReader& readListing);

} // namespace commands

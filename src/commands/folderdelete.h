#pragma once

// The recursive folder delete as plain functions: one `ls -F` listing per
// folder, one `rm` per file entry, one `rmdir` per folder, never a recursive
// option of rm.
//
// Safety: the delete never goes into "./", "../" or a symbolic link, acts
// only on a listing made inside the folder itself (the caller's listing joins
// `cd` and `ls` with &&), passes every name literally, and refuses the root
// folder as rm does by default.

#include <QString>
#include <QStringList>

#include <functional>

namespace commands {

// What the delete does with one line of a folder's listing.
enum class EntryKind { Skip, Folder, File };

struct DeleteEntry {
    EntryKind kind = EntryKind::Skip;
    QString name; // a folder keeps its "/"; a file has lost one final "*" or "@"
};

// "./", "../", an empty name (a line cut from a name holding a line end) and
// "." or ".." are skipped; a line ending in "/" is a folder; any other line is
// a file once one final "*" or "@" is dropped.
DeleteEntry ClassifyListingEntry(const QString& line);

// The entries of a listing: every line before the final line end, in order.
QStringList ListingEntries(const QString& listing);

// `rm "{folder}{name}"` and `rmdir "{folder}"`, every name literal.
QString RemoveFileLine(const QString& folder, const QString& name);
QString RemoveFolderLine(const QString& folder);

// Whether the path (final "/" ignored) is itself a symbolic link.
bool IsSymbolicLink(const QString& path);
// Whether the path names the root folder, however it is spelled.
bool IsRootFolder(const QString& path);

// Reads a folder's `ls -F` listing; empty after a failure (already reported).
using ListingReader = std::function<QString(const QString& folder)>;

// Deletes `folder` (ending in "/") and everything in it: entries from the last
// listed to the first, each sub-folder before the next entry, then the folder.
// Returns the exit status of the folder's `rmdir`, or 1 when the folder was
// refused and nothing was run: a path without its final "/", the root
// folder, or a link.
int DeleteFolderTree(const QString& folder, const ListingReader& readListing);

} // namespace commands

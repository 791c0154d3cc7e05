#pragma once

// The archive listing file: a folder's recursive listing kept as Mac Roman
// text, so it can be searched by name later without walking the disk.
//
// Format, every line ended by "\n":
//   <folder path without its final "/">:
//   the output of `ls -RF` on the folder (no header for the operand itself)
//   an empty last line
// A line ending with ":" introduces the folder whose path it holds, an entry
// ending with "/" names a sub-folder, any other non-empty line a file of the
// folder last introduced.

#include <QString>

#include <optional>

namespace archive {

// The folder's own name that the archive is named after: the field before the
// one after the final "/" ("" for "/"); nothing when the path does not end in
// "/" (a file or an empty field).
std::optional<QString> FolderNameOf(const QString& sourcePath);

// name + ".txt", or "" when the name could make the file land anywhere but
// in the archives folder (a "/" or a NUL character in it).
QString ArchiveFileName(const QString& name);

// `ls -RF "S"`, the path passed as a literal name.
QString ListingCommand(const QString& sourcePath);

// The first line: the path without its last character, then ":".
QString HeaderLine(const QString& sourcePath);

// The whole archive text: the header line, then the listing (the operand's own
// header already dropped) line for line, then an empty last line.
QString ArchiveText(const QString& sourcePath, const QString& listing);

} // namespace archive

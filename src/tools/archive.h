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

#include <QByteArray>
#include <QString>

#include <functional>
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

// The archive text made as the listing comes, so that a whole volume's
// listing never sits in memory: the bytes of `ls -RF`'s standard output go
// in as they are read, and the text goes out a window at a time, each piece
// whole characters ending where the conversion to Mac Roman (composition
// included) gives the same bytes for the pieces as for the whole text. What
// comes out is the ArchiveText of the whole listing, decoded without losing
// a byte, with the operand's header dropped (platform::WithoutOperandHeader).
class ListingWriter {
public:
    // Takes one piece of the text; false when it could not be written.
    using Write = std::function<bool(const QString& text)>;
    // How many bytes of the listing are converted at a time (a line longer
    // than that waits for its end, or for a safe place to cut it).
    static constexpr qsizetype kWindow = 256 * 1024;

    // Writes the header line at once.
    ListingWriter(const QString& sourcePath, Write write, qsizetype window = kWindow);

    // The next bytes of the listing; false once a write has failed.
    bool Add(const char* bytes, qsizetype size);
    // The rest of the listing and the last line end; false when any write
    // failed. Later calls do nothing.
    bool Finish();

private:
    void Put(const QString& text);
    // Drops the operand's header once the bytes come that tell it.
    void DropOperandHeader(bool ended);
    void WriteWindows();

    QString source_;
    Write write_;
    qsizetype window_;
    qsizetype headerBytes_; // how many bytes tell whether the header is there
    bool headerDone_ = false;
    bool finished_ = false;
    bool failed_ = false;
    QByteArray pending_;
};

} // namespace archive

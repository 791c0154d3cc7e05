#pragma once

#include <QByteArray>

#include <memory>

namespace fw {

// A file written anew and put in place of the old one at the end: a temporary
// file in the same folder is written, synced and renamed over the name, so a
// crash or a full disk never leaves the old file half-written. The name
// itself is replaced, whatever stands there: a read-only file, or a link,
// which is never written through; a folder there is left alone. The new file
// takes the permission bits of a regular file it replaces (not its set-id or
// sticky bits), else those that the umask leaves of 0666.
//
// Where the folder takes no new file, a regular file at the name
// (no other name linked to it) that may be written is written in place, so
// the change is not lost; a link there, or anything else, is not written.
// What is written then waits in an unnamed file of the temporary folder and
// goes into the file only at Commit, so that a write abandoned on the way
// leaves the old file whole there too.
class FileReplacement {
public:
    // nullptr when nothing can be written at the (byte) path.
    static std::unique_ptr<FileReplacement> Begin(const QByteArray& nativePath);
    // Without Commit the temporary file goes and the old file stays.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool Write(const char* data, qsizetype size);
    // Puts the file in place; false, with the old file whole and no temporary
    // file left, when anything failed (a file written in place holds what was
    // written). Later calls do nothing.
    bool Commit();

private:
    FileReplacement(int fd, QByteArray target, QByteArray temporary);
    void abandon();
    bool copyInPlace();

    int fd_ = -1;
    int inPlace_ = -1; // the file at the name, written at Commit from fd_
    QByteArray target_;
    QByteArray temporary_;
    bool failed_ = false;
};

// The whole file replaced with bytes, as above; false when it could not be.
bool ReplaceFileAtomically(const QByteArray& nativePath, const QByteArray& bytes);

} // namespace fw

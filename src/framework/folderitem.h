#pragma once

// File items over Unix paths, with the colon-path form of the target system.
//
// Colon form: the volume's name, then the path's names separated by ":"; a
// folder's path ends in ":". The boot volume is "/" (its name is Volume(0)'s
// Name); any other volume is /Volumes/<name>. A ":" inside a Unix name travels
// as "/" in the colon form and back, so every name reaches its own item.
//
// An item keeps the exact bytes of its path (nativePath) and uses them for
// every file operation; the QString forms decode them without loss.

#include "framework/appfolder.h"
#include "framework/picture.h"
#include "framework/streams.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace fw {

class FolderItem;
using FolderItemPtr = std::shared_ptr<FolderItem>;

class FolderItem {
public:
    // An item for an absolute path (relative ones are taken from the current
    // folder). Repeated and final "/" are dropped. nullptr for an empty path.
    static FolderItemPtr FromNativePath(const QByteArray& nativePath);
    static FolderItemPtr FromUnixPath(const QString& unixPath);

    // The child of that name (a Unix name), whether it exists or not; nullptr
    // for "", ".", "..", or a name holding "/".
    FolderItemPtr Child(const QString& name) const;
    // The folder's entries, "." and ".." left out, in byte order of their
    // names; Item counts from 1 and gives nullptr out of range. Count reads
    // the folder anew; Item reads it only when Count has not.
    int Count();
    FolderItemPtr Item(int index);

    bool Exists() const;            // the entry is there (a dangling link too)
    bool Visible() const;           // its name does not begin with "."
    bool Directory() const;         // a folder, or a link to one
    QString Name() const;           // the last name; for "/" the boot volume's name
    QString DisplayName() const;    // Name for showing: undecodable bytes as U+FFFD
    QString ShellPath() const;      // the Unix path, no final "/" except for "/"
    QString AbsolutePath() const;   // colon form
    QString MacType() const;        // "disk" for a mount point, else ""

    // Deletes a file, a link (never what it points to) or an empty folder.
    bool Delete();

    // Makes a new folder inside this one, as mktemp -d does: a fresh name of
    // prefix and six random characters that nothing stood at before, open to
    // this user only (mode 0700). nullptr when it cannot be made.
    FolderItemPtr CreatePrivateFolder(const QString& prefix) const;

    // Creates (or replaces, at Close) the file; nullptr when it cannot.
    TextOutputStreamPtr CreateTextFile() const;
    // The readers open regular files only, never waiting and never opening
    // anything else (a FIFO, a device); a link standing at the item's path is
    // read through only when `link` says to follow it.
    // nullptr for a folder, a missing or unreadable file, or a device.
    TextInputStreamPtr OpenAsTextFile(FinalLink link = FinalLink::Follow) const;
    // Read-only; readWrite true is not offered and gives nullptr.
    BinaryStreamPtr OpenAsBinaryFile(bool readWrite = false, FinalLink link = FinalLink::Follow) const;
    // nullptr when the file is no picture (or one past the readers' bounds);
    // `request` may ask for a smaller size and give a stop.
    PicturePtr OpenAsPicture(FinalLink link = FinalLink::Follow, const PictureRequest& request = {}) const;

    const QByteArray& nativePath() const { return path_; }

private:
    explicit FolderItem(QByteArray normalizedPath);
    QByteArray lastName() const;

    QByteArray path_;
    std::optional<std::vector<QByteArray>> entries_;
};

// The item at a colon path (pathType 0 is the only type): "" gives the
// application's folder, and a single name without ":" the item of that name
// in it; nullptr for a path that cannot name an item (one beginning with ":").
FolderItemPtr GetFolderItem(const QString& colonPath, int pathType = 0);

// Volume 0 is the boot volume "/"; there is no other.
FolderItemPtr Volume(int index);
// The boot volume's name: the root file system's label, or "Disk".
QString BootVolumeName();

FolderItemPtr ApplicationFolder();
FolderItemPtr ResourcesFolder();

// The two directions of the colon form, without touching the disk. Each is
// the other's exact inverse: every character of a name is kept (a backslash
// too), repeated "/" and a final "/" included, so a colon path always names
// the item its Unix path names. "/Volumes/V/..." becomes "V:..." unless V is
// spelled like the boot volume or nothing follows it; a relative path becomes
// ":" + its parts, which no item answers. An empty or bare-name colon path
// gives "".
QString UnixPathToColonPath(const QString& unixPath);
QString ColonPathToUnixPath(const QString& colonPath);
// The same for a given boot volume name.
QString UnixPathToColonPath(const QString& unixPath, const QString& bootVolumeName);
QString ColonPathToUnixPath(const QString& colonPath, const QString& bootVolumeName);

} // namespace fw

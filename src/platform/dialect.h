#pragma once

// The command dialect: the few shell words and folders that differ between
// the target system (Mac OS X, BSD tools) and Linux (GNU tools). Everything
// else the program runs is the same on both.

#include <QByteArray>
#include <QString>

namespace platform {

// Options of the long listing that replace "-lTFhS" and "-alTFhS" (long, full
// time, type marks, human sizes, by size); the blanks around them are the
// caller's.
QString LongListOptions();
QString LongListAllOptions();

// The command that opens an item with its default application ("open").
QString OpenCommand();
// Whether that command may wait for the application it starts to end, as
// xdg-open does without a desktop environment (open returns once started).
bool OpenerMayWaitForApplication();
// Whether, among the processes below `openerPid` (the shell that runs the
// opener), the application has started with `item` as an argument: a process
// other than the opener's own helpers (its type lookups, the desktop
// environments' launchers, which return by themselves).
bool OpenerHasStartedApplication(qint64 openerPid, const QByteArray& item);

// Whether `ls -R` prints a header line for its operand (GNU does, BSD does not).
bool RecursiveListingHasOperandHeader();
// The output of `ls -RF "operand"` with the operand's header dropped when the
// dialect prints one, so that it reads as the BSD output. Only that exact
// header goes ("operand:" and its line end), whatever the name holds: a line
// end inside it spreads the header over several lines.
QString WithoutOperandHeader(const QString& recursiveListing, const QString& operand);

// The administrator test's folders: the probe folder anyone may write, and the
// folder that only an administrator may write.
QString ProbeFolder();
QString AdminFolder();
// Test seam: point both folders elsewhere; empty texts restore the defaults.
void SetFoldersForTesting(const QString& probeFolder, const QString& adminFolder);

// A shell test that holds only when `quotedPath` (already quoted for the
// shell), a final link followed, leads to the very item this process holds
// open as `fd`, whose device and inode are given: a path swapped since for a
// link or another item fails it. It runs inside the shell, so no other
// process is started.
QString SameItemTest(const QString& quotedPath, int fd, quint64 device, quint64 inode);

// A handle on the item `name` of the folder held open as `folderFd`, for
// SameItemTest and fstat only: nothing is read and nothing waits, whatever
// the item (a FIFO, a device). A final link is the item itself unless
// `followLink`. -1 when nothing can be held there.
int HoldItemHandle(int folderFd, const QByteArray& name, bool followLink);

// Whether the (byte) path is the root of a mounted file system.
bool IsMountPoint(const QByteArray& nativePath);
// The root file system's label, or "Disk" when it has none.
QString BootVolumeName();
// An invisible item's name begins with ".".
bool IsInvisibleName(const QString& name);

// The application's folder when nothing overrides it (the executable's
// folder, as the exact bytes of its path, whatever their encoding), and the
// name of its resources folder relative to it.
QByteArray DefaultApplicationFolder();
QString ResourcesFolderRelative();

} // namespace platform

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

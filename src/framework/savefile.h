#pragma once

#include <QByteArray>

namespace fw {

// Replaces the file at a (byte) path with new contents at once: a temporary
// file in the same folder is written, synced and renamed over the name, so a
// crash or a full disk never leaves the old file half-written. The name itself
// is replaced, whatever stands there: a read-only file, or a link, which is
// never written through; a folder there is left alone. A replaced file keeps
// its permissions. False, with the old file whole and no temporary file left,
// when the folder takes no new file or the write fails.
bool ReplaceFileAtomically(const QByteArray& nativePath, const QByteArray& bytes);

} // namespace fw

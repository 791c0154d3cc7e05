#pragma once

// Opening a file the program reads of its own accord (a picture, the bytes
// for the views, an archive) without acting on anything else that may stand
// at its name.

#include <QByteArray>

namespace platform {

// Opens `name` in the folder held as `folderFd` (AT_FDCWD for a path) for
// reading, only when it is a regular file. The item is first held without
// being opened and checked on that hold, so a FIFO is never waited on and a
// device (a watchdog, a tape, a terminal) is never opened at all; only then
// is it opened, through that very hold, never waiting (O_NONBLOCK, O_NOCTTY)
// and closed on exec. A final link is followed only when `followLink`.
// -1 for anything else (errno tells why: ELOOP for a link not followed,
// EINVAL for a regular file's impostor).
int OpenRegularFile(int folderFd, const QByteArray& name, bool followLink);

} // namespace platform

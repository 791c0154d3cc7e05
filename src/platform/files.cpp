/*
 * Opens a regular file for reading in two steps where O_PATH exists. First the name is held
 * without being opened and checked by fstat. Only a regular file is then opened through the
 * process's /proc name for that hold, and it is checked again to be the same file. Without O_PATH
 * it is opened directly, never waiting, and checked afterwards.
 */
#include "platform/files.h"

#include "platform/helditem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Closes first and sets errno afterwards, since close may change errno.
int Refuse(int fd, int error)
{
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

} // namespace

int OpenRegularFile(int folderFd, const QByteArray& name, bool followLink)
{
    if (name.isEmpty())
        return Refuse(-1, ENOENT);
#ifdef O_PATH
    const int held = ::openat(folderFd, name.constData(), O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (held < 0)
        return -1;
    struct stat st {};
    if (::fstat(held, &st) != 0)
        return Refuse(held, errno);
    // With O_NOFOLLOW an O_PATH open of a link succeeds and holds the link itself, so a link not
    // followed is caught here as ELOOP.
    if (S_ISLNK(st.st_mode))
        return Refuse(held, ELOOP);
    if (!S_ISREG(st.st_mode))
        return Refuse(held, EINVAL);
    // Reopened through the hold: the same file, whatever its name leads to now.
    const int fd = ::open(OwnDescriptorPath(held).constData(), kReadFlags);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(held);
    if (fd < 0)
        return Refuse(-1, error);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino
        || !S_ISREG(opened.st_mode))
        return Refuse(fd, EINVAL);
    return fd;
#else
    const int fd = ::openat(folderFd, name.constData(), kReadFlags | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Refuse(fd, EINVAL);
    return fd;
#endif
}

} // namespace platform

#include "framework/savefile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

bool ReplaceFileAtomically(const QByteArray& nativePath, const QByteArray& bytes)
{
    if (nativePath.isEmpty() || nativePath.endsWith('/') || nativePath.contains('\0'))
        return false;
    struct stat old {};
    const bool exists = ::lstat(nativePath.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return false;

    const qsizetype slash = nativePath.lastIndexOf('/');
    QByteArray temporary = slash < 0 ? QByteArray() : nativePath.left(slash + 1);
    temporary += ".pellucine-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    mode_t mode = 0;
    if (exists && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            ok = false;
    }
    // On the disk before the name moves over; a file system that cannot
    // sync still gets the atomic rename.
    if (ok)
        ::fsync(fd);
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), nativePath.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

} // namespace fw

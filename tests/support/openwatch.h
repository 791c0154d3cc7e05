#pragma once

// Telling whether anything opened a file, and a device of the test's own to
// watch: a reader that must never open a device or a FIFO is shown not to.

#include <QByteArray>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace testsupport {

// Whether anything opened `path` (for reading or writing) since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const QByteArray& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            watch_ = ::inotify_add_watch(fd_, path.constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Valid() const { return fd_ >= 0 && watch_ >= 0; }
    bool Opened() const
    {
        alignas(inotify_event) char buffer[4096];
        return ::read(fd_, buffer, sizeof buffer) > 0;
    }

private:
    int fd_;
    int watch_ = -1;
};

// A character device node at `path` with the null device's numbers, harmless
// if opened and opened by nobody else, so a watch on it sees only the test's
// program. Only root may make one: false otherwise (the caller then falls
// back on /dev/null itself, which every shell opens, so it cannot be watched).
inline bool MakeDeviceNode(const QByteArray& path)
{
    return ::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

} // namespace testsupport

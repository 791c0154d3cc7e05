#pragma once

// Process plumbing: descriptors we own, starting /bin/sh without copying the
// program, and waiting for children.

#include <QByteArray>

#include <utility>
#include <vector>

#include <sys/types.h>

namespace platform {

// A descriptor of ours, closed with the object.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

bool CloseOnExec(int fd);
bool NonBlocking(int fd);
// A pipe whose two ends are closed on exec.
bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd);

// Where a shell object puts the descriptors it lends its commands: the
// first at 4, after the standard three and the status descriptor.
constexpr int kFirstLentDescriptor = 4;

// A descriptor of the child: one of ours given as `target`, or /dev/null.
struct ChildFd {
    int target;
    int source; // -1: /dev/null, opened with `flags`
    int flags;
};

// Starts /bin/sh with `args` without copying this program (posix_spawn: a
// vfork-style start), in a process group of its own (a session of its own
// when asked), every signal at its default and none blocked, in the folder
// held as `startFolder` (-1: this program's working folder). The child gets
// the descriptors of `fds` and no other. -1 when it could not start.
pid_t SpawnShell(const std::vector<QByteArray>& args, const std::vector<ChildFd>& fds, bool ownSession,
                 int startFolder = -1);

// The user's home folder, held, where a terminal opens: HOME when it is an
// absolute path to a folder, else the home the password database gives, else
// "/". Invalid only when not even "/" can be held.
UniqueFd OpenHomeFolder();

// waitpid, again after a signal.
pid_t WaitFor(pid_t pid, int* status, int options);
// The status a shell reports for a child that ended this way.
int StatusOf(int waitStatus);
// A child left running is reaped soon after it ends, by the application's
// event loop, one reaper for every such child; call it on the thread of
// that loop.
void ReapLater(pid_t pid);

} // namespace platform

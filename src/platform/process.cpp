/*
 * Starts /bin/sh through posix_spawn and looks after the descriptors and children involved.
 * UniqueFd closes what it holds when reset or destroyed, and every helper here returns its
 * descriptors wrapped in one. SpawnShell first duplicates each source above the highest target,
 * then maps those copies onto their targets in the child, so the caller's descriptors are never
 * moved. A child that is not waited for is passed to ReapLater, which polls it with WNOHANG on the
 * event loop until it has ended.
 */
#include "platform/process.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the shell inherits this program's current environment.
extern char** environ;

namespace platform {

void UniqueFd::reset(int fd)
{
    // Any descriptor held before is closed first, so reset(fd) never leaks the old one.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

bool CloseOnExec(int fd)
{
    return fd >= 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

bool NonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    // Both ends are owned before close-on-exec is set, so a failure there still closes them.
    readEnd = UniqueFd(fds[0]);
    writeEnd = UniqueFd(fds[1]);
    return CloseOnExec(fds[0]) && CloseOnExec(fds[1]);
}

pid_t SpawnShell(const std::vector<QByteArray>& args, const std::vector<ChildFd>& fds, bool ownSession,
                 int startFolder)
{
    std::vector<char*> argv;
    // argv points into `args`, which therefore must outlive the spawn call.
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);

    // `top` is the highest target; every source is copied above it.
    int top = 0;
    for (const ChildFd& c : fds)
        top = std::max(top, c.target);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool ok = true;
    // First, before any dup2 can reuse its number.
    if (startFolder >= 0) {
#ifdef __GLIBC__
        // The spawn fails outright where fchdir is not available as a file action, rather than
        // starting in the wrong folder.
        ok = posix_spawn_file_actions_addfchdir_np(&actions, startFolder) == 0;
#else
        ok = false;
#endif
    }
    // Our descriptors are first moved above every target, so that no dup2
    // overwrites the source of another.
    std::vector<UniqueFd> moved;
    for (const ChildFd& c : fds) {
        if (c.source < 0) {
            ok = ok && posix_spawn_file_actions_addopen(&actions, c.target, "/dev/null", c.flags, 0) == 0;
            continue;
        }
        // A copy made with F_DUPFD_CLOEXEC at or above top + 1 can never clash with a target.
        // Targets 0..2 give top = 2, so copies land at 3 or higher. The parent closes them when
        // `moved` goes out of scope.
        moved.emplace_back(::fcntl(c.source, F_DUPFD_CLOEXEC, top + 1));
        ok = ok && moved.back().valid() && posix_spawn_file_actions_adddup2(&actions, moved.back().get(), c.target) == 0;
    }
#ifdef __GLIBC__
    // Nothing else of the program's, close-on-exec or not, reaches the child.
    ok = ok && posix_spawn_file_actions_addclosefrom_np(&actions, top + 1) == 0;
#endif

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP;
#ifdef POSIX_SPAWN_SETSID
    if (ownSession)
        flags = short((flags & ~POSIX_SPAWN_SETPGROUP) | POSIX_SPAWN_SETSID);
#else
    Q_UNUSED(ownSession);
#endif
    sigset_t every;
    sigemptyset(&every);
    for (int s = 1; s < NSIG; ++s) {
        // SIGKILL and SIGSTOP cannot have their action changed.
        if (s != SIGKILL && s != SIGSTOP)
            sigaddset(&every, s);
    }
    sigset_t none;
    sigemptyset(&none);
    ok = ok && posix_spawnattr_setflags(&attr, flags) == 0 && posix_spawnattr_setpgroup(&attr, 0) == 0
        && posix_spawnattr_setsigdefault(&attr, &every) == 0 && posix_spawnattr_setsigmask(&attr, &none) == 0;

    pid_t pid = -1;
    if (ok && posix_spawn(&pid, "/bin/sh", &actions, &attr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return ok ? pid : -1;
}

UniqueFd OpenHomeFolder()
{
    const auto hold = [](const char* path) {
        // Only an absolute HOME is used; a relative one would depend on the working folder.
        return UniqueFd(path && path[0] == '/' ? ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
    };
    if (UniqueFd home = hold(::getenv("HOME")); home.valid())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd* found = nullptr;
    // The buffer doubles on each ERANGE and stops growing at 1 MiB.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found) {
        if (UniqueFd home = hold(found->pw_dir); home.valid())
            return home;
    }
    return hold("/");
}

pid_t WaitFor(pid_t pid, int* status, int options)
{
    pid_t r;
    do {
        r = ::waitpid(pid, status, options);
    } while (r < 0 && errno == EINTR);
    return r;
}

int StatusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

namespace {

constexpr int kReapEveryMs = 250;

// Every child left running, looked at on the event loop now and then; a
// thread blocked in waitpid would wait for one child only.
class Reaper : public QObject {
public:
    Reaper()
    {
        timer_.setInterval(kReapEveryMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { ReapEnded(); });
    }

    void Add(pid_t pid)
    {
        children_.push_back(pid);
        if (!timer_.isActive())
            timer_.start();
    }

private:
    void ReapEnded()
    {
        children_.erase(std::remove_if(children_.begin(), children_.end(),
                                       [](pid_t pid) {
                                           int status = 0;
                                           // WaitFor returns nonzero both once the child is reaped
                                           // and on error (such as it no longer being our child),
                                           // so either way the entry is dropped.
                                           return WaitFor(pid, &status, WNOHANG) != 0;
                                       }),
                        children_.end());
        if (children_.empty())
            timer_.stop();
    }

    std::vector<pid_t> children_;
    QTimer timer_;
};

} // namespace

void ReapLater(pid_t pid)
{
    // Made with the application, and gone with it: the children it still
    // holds are then the system's to reap.
    static QPointer<Reaper> reaper;
    if (!reaper) {
        // The QPointer becomes null when the application deletes its child, and a new reaper is
        // made on the next call.
        reaper = new Reaper;
        reaper->setParent(QCoreApplication::instance());
    }
    reaper->Add(pid);
}

} // namespace platform

#pragma once

// Another user at work while a test's command runs: a process of its own,
// forked and turned into the user "nobody", doing one step again and again
// (renaming at a name, as an attacker would) until the object goes. The step
// runs in a child of a process with threads: only system calls in it.

#include "support/unprivileged.h"

#include <functional>

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class NobodyLoop {
public:
    explicit NobodyLoop(const std::function<void()>& step)
    {
        uid_t uid = 0;
        gid_t gid = 0;
        int ready[2];
        if (::geteuid() != 0 || !AsUnprivilegedUser::Ids(uid, gid) || ::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            // The raw calls: the child alone turns into nobody.
            if (::syscall(SYS_setgroups, 1, &gid) != 0 || ::syscall(SYS_setresgid, gid, gid, gid) != 0
                || ::syscall(SYS_setresuid, uid, uid, uid) != 0)
                ::_exit(1);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            ::close(ready[1]);
            for (;;)
                step();
        }
        ::close(ready[1]);
        char byte = 0;
        running_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~NobodyLoop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    NobodyLoop(const NobodyLoop&) = delete;
    NobodyLoop& operator=(const NobodyLoop&) = delete;

    // Whether it runs, as nobody.
    bool Running() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

} // namespace testsupport

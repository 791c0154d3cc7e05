#pragma once

// Process helpers for tests of commands that may hang or grow: a rescue that
// ends what a test started once it has had its time (so code that would wait
// for ever fails its test instead of hanging it; give it hangbound.h's
// seconds), a bound on the peak memory that allows for the checked build,
// and the descriptors a process holds.

#include <QString>

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// After `seconds`, unless it has gone first, kills (SIGKILL) every process
// below this one and those that `more` names (started by this process but
// no longer below it), and goes on doing so until it goes.
class Rescue {
public:
    explicit Rescue(int seconds, std::function<std::vector<pid_t>()> more = nullptr);
    ~Rescue();
    Rescue(const Rescue&) = delete;
    Rescue& operator=(const Rescue&) = delete;

    // Whether it had to kill anything. Read under the lock its kills are
    // made under: a command that ended by its kill is always counted.
    bool Fired() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// Every process below `ancestor`, children first.
std::vector<pid_t> Descendants(pid_t ancestor);

// A bound on this process's peak memory (peakmemory.h) for a build as
// released, in MiB; under AddressSanitizer, which keeps freed memory in
// quarantine (256 MiB by default) before reusing it, that quarantine more.
qint64 PeakMemoryBoundMiB(qint64 released);

// The open descriptors of a process, in increasing order; empty when it
// cannot be read.
std::vector<int> OpenDescriptors(pid_t pid);

} // namespace testsupport

/*
 * Finds and kills processes a test left running, and reads what a process holds, all from /proc.
 * Descendants takes one snapshot of every pid with its parent and walks it down from an ancestor.
 * Rescue's thread calls it again each round, so processes started after one snapshot are caught by
 * a later one. The thread and its object share done_ and fired_ under one mutex. Only the
 * destructor sets done_, so the thread keeps killing until the object goes.
 */
#include "support/processes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>

#include <signal.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The parent of a process, from /proc/<pid>/stat ("pid (name) state ppid").
pid_t ParentOf(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself hold spaces or ')', so the split starts after the last
    // ')'. For "12 (a) b) S 7 ...", the fields are "S", "7", and so on, and field 1 is the parent.
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return close < 0 || fields.size() < 2 ? -1 : pid_t(fields.at(1).toLongLong());
}

} // namespace

std::vector<pid_t> Descendants(pid_t ancestor)
{
    std::vector<std::pair<pid_t, pid_t>> all; // (pid, parent)
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = pid_t(name.toLongLong(&isPid));
        if (isPid)
            all.emplace_back(pid, ParentOf(name));
    }
    // Searches depth first from the ancestor over the snapshot. Each pid found is pushed to be
    // searched in turn, so every process appears after its parent. A process whose stat could not
    // be read has parent -1, so it is never found.
    std::vector<pid_t> found;
    std::vector<pid_t> pending{ancestor};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        for (const auto& [pid, p] : all) {
            if (p == parent) {
                found.push_back(pid);
                pending.push_back(pid);
            }
        }
    }
    return found;
}

Rescue::Rescue(int seconds, std::function<std::vector<pid_t>()> more)
{
    thread_ = std::thread([this, seconds, more = std::move(more)] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait releases the lock while it waits. True means the destructor came first, and
        // nothing is killed.
        if (wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; }))
            return;
        // Again and again: what hangs may start more of it.
        do {
            std::vector<pid_t> victims = Descendants(::getpid());
            if (more) {
                const std::vector<pid_t> extra = more();
                victims.insert(victims.end(), extra.begin(), extra.end());
            }
            for (const pid_t pid : victims) {
                // pid > 0 keeps kill from signalling a process group, or every process, when
                // `more` yields 0 or -1. Only a kill that succeeded counts, so a process that has
                // already ended leaves fired_ false.
                if (pid > 0 && pid != ::getpid() && ::kill(pid, SIGKILL) == 0)
                    fired_ = true;
            }
        } while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; }));
    });
}

bool Rescue::Fired() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
}

Rescue::~Rescue()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLUCINE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELLUCINE_ASAN 1
#endif

// PELLUCINE_ASAN is set by either compiler's AddressSanitizer test. Under it, a bound of 100
// becomes 356.
qint64 PeakMemoryBoundMiB(qint64 released)
{
#ifdef PELLUCINE_ASAN
    return released + 256;
#else
    return released;
#endif
}

std::vector<int> OpenDescriptors(pid_t pid)
{
    std::vector<int> fds;
    for (const QString& name : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        fds.push_back(name.toInt());
    std::sort(fds.begin(), fds.end());
    return fds;
}

} // namespace testsupport

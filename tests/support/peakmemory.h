#pragma once

// The memory this process holds, from /proc/self/status, and a mark from
// which its peak (VmHWM) counts again: enough to show that memory stays
// bounded while something large is shown. Header only, so the benchmarks
// use it too.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace testsupport {

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 where there is none.
inline long StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

// What the process holds now; its peak starts again from there. Free heap
// memory is given back first, so that memory taken again counts as taken.
inline long MarkPeakKb()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return StatusKb("VmRSS:");
}

// The most this process's memory grew to while `work` ran, in MiB.
inline long PeakGrowthMiB(const std::function<void()>& work)
{
    const long before = MarkPeakKb();
    work();
    return (StatusKb("VmHWM:") - before) / 1024;
}

} // namespace testsupport

#include "framework/backgroundwork.h"

#include "framework/runningcommand.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace fw {

namespace {

// How often the wait looks whether the user has stopped the work.
constexpr int kStopPollMs = 20;

} // namespace

bool RunWhileWindowsWait(const std::function<bool(const std::atomic<bool>& stop)>& work)
{
    std::atomic<bool> stop{false};
    if (!QCoreApplication::instance())
        return work(stop);
    bool result = false;
    const quint64 stopsBefore = UserStopCount();
    // No process to signal: a stop reaches the work through `stop`.
    RunningCommand running(0);
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(kStopPollMs);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (UserStopCount() != stopsBefore)
            stop = true;
    });
    std::thread worker([&] {
        result = work(stop);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    watch.start();
    loop.exec();
    // Ended from outside (the program quits): the work stops where it is.
    stop = true;
    worker.join();
    return result;
}

} // namespace fw

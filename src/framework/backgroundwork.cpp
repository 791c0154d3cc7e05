#include "framework/backgroundwork.h"

#include "framework/runningcommand.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <thread>

namespace fw {

bool RunWhileWindowsWait(const std::function<bool(const std::atomic<bool>& stop)>& work,
                         const std::function<bool(QWidget* pressed)>& givesWayTo)
{
    std::atomic<bool> stop{false};
    if (!QCoreApplication::instance())
        return work(stop);
    bool result = false;
    // No process to signal: a stop reaches the work through `stop`.
    RunningCommand running(0, [&stop] { stop = true; });
    running.GiveWayTo(givesWayTo);
    QEventLoop loop;
    std::thread worker([&] {
        result = work(stop);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // Ended from outside (the program quits): the work stops where it is.
    stop = true;
    worker.join();
    return result;
}

} // namespace fw

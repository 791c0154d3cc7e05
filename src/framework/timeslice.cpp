/*
 * Gives the event loop a turn, excluding user input, at most once per interval; the interval is a
 * test's override when set, else 50 ms.
 */
#include "framework/timeslice.h"

#include <QCoreApplication>

namespace fw {

namespace {

constexpr int kDefaultIntervalMs = 50;

std::optional<int>& intervalOverride()
{
    static std::optional<int> ms;
    return ms;
}

} // namespace

// The interval is read once here, so SetIntervalForTesting affects only slicers made after it.
TimeSlicer::TimeSlicer() : intervalMs_(intervalOverride().value_or(kDefaultIntervalMs))
{
    since_.start();
}

void TimeSlicer::Yield()
{
    if (since_.elapsed() < intervalMs_)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restarted after processing, so the next interval counts from when the events were handled.
    since_.restart();
}

void TimeSlicer::SetIntervalForTesting(std::optional<int> ms)
{
    intervalOverride() = ms;
}

} // namespace fw

#pragma once

// A long job on the event thread hands the event loop a turn now and then, so
// the windows keep painting and timers run; user input waits for the job.

#include <QElapsedTimer>

#include <optional>

namespace fw {

class TimeSlicer {
public:
    // Every 50 ms unless a test has set another interval.
    TimeSlicer();
    // Processes pending events (never user input) once the interval has passed.
    void Yield();

    // 0 makes every Yield process events; nullopt restores the default.
    static void SetIntervalForTesting(std::optional<int> ms);

private:
    QElapsedTimer since_;
    int intervalMs_ = 0;
};

} // namespace fw

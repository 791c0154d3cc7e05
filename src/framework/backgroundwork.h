#pragma once

// Work of the program's own that may take as long as a command (a copy of a
// whole tree) runs on a thread of its own, while the windows wait for it as
// they wait for a shell command (runningcommand.h): they keep painting, take
// no input, show the busy cursor, and Ctrl+C stops it.

#include <atomic>
#include <functional>

class QWidget;

namespace fw {

// Runs `work` to its end and returns what it returned. `stop` turns true
// once the user has stopped it; the work reads it between its steps. Work
// may give way to a left press on a widget that `givesWayTo` accepts: that
// press stops the work as Ctrl+C does, and reaches its widget once the work
// has ended.
bool RunWhileWindowsWait(const std::function<bool(const std::atomic<bool>& stop)>& work,
                         const std::function<bool(QWidget* pressed)>& givesWayTo = {});

} // namespace fw

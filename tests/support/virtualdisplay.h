#pragma once

// Tests that drive the program's windows under a real X server with a window
// manager: a virtual X server (Xvfb) with openbox, the X tools that look at
// its windows and type into them, and the run of the test's own executable,
// as a child on that display, for the part that needs it.
//
// The test itself runs in two roles:
//   if (OnVirtualDisplay(kChildVariable)) { ...the rounds on the X server...; return; }
//   if (const QString missing = MissingXTools(); !missing.isEmpty()) GTEST_SKIP() << missing;
//   ExpectRunOnVirtualDisplay(kChildVariable, "Suite.*", "what the child prints last");

#include "support/hangbound.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace fw {
class Window;
}

namespace testsupport {

// One step on the X server (a window mapped, focused, closed) that takes
// longer than the hang bound has hung; only a failure waits it out.
constexpr int kXStepMs = kHangMs;

// The tool's path, "" when it is not installed.
QString XTool(const char* name);
// What is missing of Xvfb, openbox and the X tools, as a sentence; "" when
// nothing is.
QString MissingXTools();

// Runs a small X tool to its end and gives its output, nothing when it failed.
std::optional<QString> RunXTool(const char* tool, const QStringList& args, const QProcessEnvironment& env = {});

// What the X server says of a top-level window: mapped and viewable, and
// whether it has the keyboard focus.
bool XViewable(WId id);
bool XFocused(WId id);

// One round on a window that is coming up: it must become viewable, take the
// keyboard focus, take `key` (typed through the X server) and close. Returns
// what went wrong, or "" when all did. Closes the window itself when
// something fails, so no modal loop is left waiting.
QString DriveWindowByKey(fw::Window* window, const char* key);

// Whether this process is the child that runs on the virtual display.
bool OnVirtualDisplay(const char* childVariable);

struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Starts Xvfb with openbox (a second time when the first did not start on a
// loaded machine), runs this test executable on it with `childVariable` set
// and only the tests `gtestFilter` names, and stops the display again. The
// child has hung when it says nothing for the hang bound: it says something
// at each window it drives.
ChildRun RunOnVirtualDisplay(const char* childVariable, const QString& gtestFilter);

// Runs the child so, and expects it to end by itself, pass, and print
// `lastWords` (so that a child that skipped its work does not pass).
void ExpectRunOnVirtualDisplay(const char* childVariable, const QString& gtestFilter, const QString& lastWords);

} // namespace testsupport

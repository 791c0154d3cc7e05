#pragma once

// What the program's windows do while a shell command runs. The windows that
// were up as it started keep painting but take no input: Ctrl+C pressed in any
// of them stops the command (SIGINT to its process group, SIGKILL 2 s later if
// it has not ended), and so does a request to close one of them, which then
// closes once no handler is left waiting. A window shown while the command
// runs (a message box, a question) takes its own input and closes as ever.
// After 0.3 s of running commands the pointer over the windows is the busy
// cursor, until the program has stopped running commands.
//
// While a command runs nothing else starts one: work that window events would
// start meanwhile waits for it (WhenNoCommandRuns).
//
// Ctrl+C keeps its Copy meaning while no command runs.

#include <QtGlobal>

#include <functional>
#include <memory>

#include <sys/types.h>

class QObject;
class QTimer;
class QWidget;

namespace fw {

class RunningCommand {
public:
    // `group` is the process group of the command's processes (0 for work
    // of the program's own, which `onStop` tells to stop).
    explicit RunningCommand(pid_t group, std::function<void()> onStop = {});
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    // `onStop` now; SIGINT to the group now, SIGKILL 2 s later while this
    // object lives. The caller must not have reaped the group's leader yet,
    // so the group's number cannot name anything else.
    void Stop();
    bool StopRequested() const { return stopRequested_; }

    // Work that a press may give way to (the reading of a picture the user
    // has already clicked past): a left press on a waiting window, on a
    // widget that `pressed` accepts, stops it, and reaches that widget once
    // no command runs, as if the windows had not waited.
    void GiveWayTo(std::function<bool(QWidget* pressed)> pressed) { givesWayTo_ = std::move(pressed); }
    bool GivesWayTo(QWidget* pressed) const { return givesWayTo_ && givesWayTo_(pressed); }

private:
    pid_t group_;
    std::function<void()> onStop_;
    std::function<bool(QWidget*)> givesWayTo_;
    bool stopRequested_ = false;
    std::unique_ptr<QTimer> kill_;
};

// How many times the user has stopped running commands (Ctrl+C, closing a
// window). Work made of several commands compares it before and after each,
// to stop where it was.
quint64 UserStopCount();

// Whether a command runs now (the program waits on it).
bool CommandRunning();

// Work that window events start (a resize's contact-sheet rebuild, the
// menu-enabling event as a window becomes active): done now while no
// command runs. While one runs, nothing else may start one, so the work is
// kept and done once the commands have ended, once per `owner` and `key`
// (the work kept last), in the order first asked, and not at all once
// `owner` is gone. Asked while no command runs but work is still kept (a
// command has just ended), it is done now, in its key's place among that
// work, which is done first; asked by kept work being done, it is done at
// once. Either way the work kept for its key is not done after it.
void WhenNoCommandRuns(QObject* owner, const char* key, std::function<void()> work);

} // namespace fw

#include "framework/runningcommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <signal.h>

namespace fw {
namespace {

constexpr int kKillAfterMs = 2000;
constexpr int kBusyCursorAfterMs = 300;
constexpr int kCloseRetryMs = 50;

quint64 gUserStops = 0;

bool IsStopKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return key.key() == Qt::Key_C && modifiers == Qt::ControlModifier && !key.isAutoRepeat();
}

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
        return true;
    default:
        return false;
    }
}

// The top-level window that input sent to `receiver` is meant for: its own,
// or, for a receiver outside any window (a shortcut's action), the window
// that has the keyboard.
QWindow* WindowOf(QObject* receiver)
{
    QWindow* window = nullptr;
    if (receiver->isWindowType())
        window = static_cast<QWindow*>(receiver);
    else if (receiver->isWidgetType())
        window = static_cast<QWidget*>(receiver)->window()->windowHandle();
    else
        window = QGuiApplication::focusWindow();
    while (window && window->parent())
        window = window->parent();
    return window;
}

std::vector<QPointer<QWindow>> VisibleWindows()
{
    std::vector<QPointer<QWindow>> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            windows.emplace_back(window);
    }
    return windows;
}

// Installed on the application while commands run. The windows that were up
// as a command started wait with it: their input is dropped, not kept for
// later, since a click made while the program waited must not act once it
// has ended. A window shown while the command runs (a message box, a
// question) takes its own input and closes as ever: its caller waits on it,
// and the command's wait goes on once it has closed.
class Guard : public QObject {
    struct Waiting {
        RunningCommand* command;
        // The windows that were up as it started.
        std::vector<QPointer<QWindow>> windows;
    };
    struct Kept {
        QPointer<QObject> owner;
        bool owned; // work without an owner is never dropped
        QByteArray key;
        std::function<void()> work;

        bool Matches(const QObject* o, const char* k) const
        {
            return owned == (o != nullptr) && owner == o && key == k;
        }
    };

public:
    Guard()
    {
        busy_.setSingleShot(true);
        connect(&busy_, &QTimer::timeout, this, [this] { ShowBusy(); });
        idle_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] {
            if (!running_.empty())
                return;
            EndStretch();
            DoKeptWork();
        });
        closing_.setInterval(kCloseRetryMs);
        connect(&closing_, &QTimer::timeout, this, [this] { CloseWaitingWindows(); });
    }

    void Add(RunningCommand* command)
    {
        if (running_.empty()) {
            if (!inStretch_) {
                // A run of commands with no event loop between them (a folder
                // delete) is one wait for the user.
                inStretch_ = true;
                heldAtStart_ = QGuiApplication::mouseButtons();
                busy_.start(kBusyCursorAfterMs);
            }
            if (QCoreApplication* app = QCoreApplication::instance())
                app->installEventFilter(this);
        }
        running_.push_back({command, VisibleWindows()});
    }

    void Remove(RunningCommand* command)
    {
        running_.erase(std::remove_if(running_.begin(), running_.end(),
                                      [command](const Waiting& r) { return r.command == command; }),
                       running_.end());
        if (!running_.empty())
            return;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        // Fires in the next event loop: a further command's (the stretch goes
        // on) or the one the handler returns to (it has ended).
        idle_.start(0);
    }

    bool AnyRunning() const { return !running_.empty(); }

    // Kept in the place its key was first kept in, in place of the work kept
    // there before.
    void Keep(QObject* owner, const char* key, std::function<void()> work)
    {
        for (Kept& kept : kept_) {
            if (kept.Matches(owner, key)) {
                kept.work = std::move(work);
                return;
            }
        }
        kept_.push_back({owner, owner != nullptr, key, std::move(work)});
    }

    // Asked while no command runs: done now, once the work kept before it
    // (left by a command that has just ended) is done, in its key's place
    // among that work, so each key's work is done once, the last asked, in
    // the order first asked. Asked by kept work being done, it is done now,
    // and what was kept for its key is dropped, as already done.
    void DoNow(QObject* owner, const char* key, std::function<void()> work)
    {
        if (!doingKept_ && !kept_.empty()) {
            Keep(owner, key, std::move(work));
            DoKeptWork();
            return;
        }
        kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                                   [&](const Kept& kept) { return kept.Matches(owner, key); }),
                    kept_.end());
        work();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Close && type != QEvent::ShortcutOverride && !IsInput(type))
            return false;
        if (!Waits(WindowOf(watched)))
            return false;
        if (type == QEvent::Close) {
            if (!watched->isWindowType() || !event->spontaneous())
                return false;
            // The window closes once no handler waits on the command any more.
            event->ignore();
            StopAll();
            toClose_.emplace_back(static_cast<QWindow*>(watched));
            closing_.start();
            return true;
        }
        if (type == QEvent::MouseButtonPress && GiveWay(watched, *static_cast<QMouseEvent*>(event)))
            return true;
        if (type == QEvent::ShortcutOverride) {
            // Accepted, it keeps every shortcut (Copy's Ctrl+C too) from acting.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress && IsStopKey(*static_cast<QKeyEvent*>(event)))
            StopAll();
        if (type == QEvent::MouseButtonRelease) {
            // A button pressed before the wait is let go where it was pressed;
            // the window passes it on to its widget.
            if (!watched->isWindowType())
                return false;
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (heldAtStart_ & button) {
                heldAtStart_ &= ~button;
                return false;
            }
        }
        return true;
    }

private:
    // Whether `window` was up as a running command started.
    bool Waits(const QWindow* window) const
    {
        if (!window)
            return false;
        for (const Waiting& r : running_) {
            for (const QPointer<QWindow>& w : r.windows) {
                if (w == window)
                    return true;
            }
        }
        return false;
    }

    // A left press on a widget that running work gives way to stops that
    // work; the press is kept and reaches the widget once no command runs.
    bool GiveWay(QObject* watched, const QMouseEvent& press)
    {
        if (press.button() != Qt::LeftButton)
            return false;
        QPoint at = press.position().toPoint();
        QWidget* widget = PressedWidget(watched, &at);
        if (!widget)
            return false;
        std::vector<RunningCommand*> yielding;
        for (const Waiting& r : running_) {
            if (r.command->GivesWayTo(widget))
                yielding.push_back(r.command);
        }
        if (yielding.empty())
            return false;
        ++gUserStops;
        for (RunningCommand* command : yielding)
            command->Stop();
        const QPointF global = press.globalPosition();
        const Qt::KeyboardModifiers modifiers = press.modifiers();
        Keep(widget, "press", [widget = QPointer<QWidget>(widget), at, global, modifiers] {
            if (!widget)
                return;
            QMouseEvent again(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                              modifiers);
            QCoreApplication::sendEvent(widget, &again);
        });
        return true;
    }

    // The widget a press on `watched` lands on: itself, or for a window the
    // widget under the press; `at` becomes the press's place in it.
    static QWidget* PressedWidget(QObject* watched, QPoint* at)
    {
        if (watched->isWidgetType())
            return static_cast<QWidget*>(watched);
        if (!watched->isWindowType())
            return nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != watched)
                continue;
            QWidget* child = top->childAt(*at);
            if (!child)
                return top;
            *at = child->mapFrom(top, *at);
            return child;
        }
        return nullptr;
    }

    void StopAll()
    {
        if (running_.empty())
            return;
        ++gUserStops;
        std::vector<RunningCommand*> commands;
        for (const Waiting& r : running_)
            commands.push_back(r.command);
        for (RunningCommand* command : commands)
            command->Stop();
    }

    // In the order first kept; work done here may run commands of its own
    // (and keep more work meanwhile), or wait on a window: the rest waits
    // for it rather than running inside that wait.
    void DoKeptWork()
    {
        if (doingKept_)
            return;
        doingKept_ = true;
        const auto done = qScopeGuard([this] { doingKept_ = false; });
        while (!kept_.empty() && running_.empty()) {
            Kept kept = std::move(kept_.front());
            kept_.erase(kept_.begin());
            if (kept.owner || !kept.owned)
                kept.work();
        }
    }

    void ShowBusy()
    {
        if (running_.empty() || busyShown_ || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyShown_ = true;
    }

    void EndStretch()
    {
        busy_.stop();
        inStretch_ = false;
        if (busyShown_)
            QApplication::restoreOverrideCursor();
        busyShown_ = false;
    }

    void CloseWaitingWindows()
    {
        // Only from the program's own event loop, not a nested one: a handler
        // below it may still use the window.
        if (!running_.empty() || QThread::currentThread()->loopLevel() > 1)
            return;
        closing_.stop();
        const std::vector<QPointer<QWindow>> windows = std::move(toClose_);
        toClose_.clear();
        for (const QPointer<QWindow>& window : windows) {
            if (!window)
                continue;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->windowHandle() == window)
                    widget->close();
            }
        }
    }

    std::vector<Waiting> running_;
    std::vector<Kept> kept_;
    bool doingKept_ = false;
    bool inStretch_ = false;
    Qt::MouseButtons heldAtStart_;
    bool busyShown_ = false;
    QTimer busy_;
    QTimer idle_;
    QTimer closing_;
    std::vector<QPointer<QWindow>> toClose_;
};

Guard& TheGuard()
{
    static QPointer<Guard> guard;
    if (!guard) {
        guard = new Guard;
        guard->setParent(QCoreApplication::instance());
    }
    return *guard;
}

} // namespace

RunningCommand::RunningCommand(pid_t group, std::function<void()> onStop)
    : group_(group), onStop_(std::move(onStop)), kill_(std::make_unique<QTimer>())
{
    kill_->setSingleShot(true);
    QObject::connect(kill_.get(), &QTimer::timeout, kill_.get(), [this] {
        if (group_ > 0)
            ::kill(-group_, SIGKILL);
    });
    TheGuard().Add(this);
}

RunningCommand::~RunningCommand()
{
    TheGuard().Remove(this);
}

void RunningCommand::Stop()
{
    if (stopRequested_)
        return;
    if (onStop_) {
        stopRequested_ = true;
        onStop_();
    }
    // Never 0 or less: kill(0) or kill(-1) would reach this program itself.
    if (group_ <= 0)
        return;
    stopRequested_ = true;
    ::kill(-group_, SIGINT);
    kill_->start(kKillAfterMs);
}

quint64 UserStopCount()
{
    return gUserStops;
}

bool CommandRunning()
{
    return QCoreApplication::instance() && TheGuard().AnyRunning();
}

void WhenNoCommandRuns(QObject* owner, const char* key, std::function<void()> work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    if (CommandRunning())
        TheGuard().Keep(owner, key, std::move(work));
    else
        TheGuard().DoNow(owner, key, std::move(work));
}

} // namespace fw

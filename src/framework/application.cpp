#include "framework/application.h"

#include "framework/menu.h"
#include "framework/nilobject.h"
#include "framework/window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>

#include <optional>

namespace fw {
namespace {

Application* theApplication = nullptr;

std::function<void(int)>& quitHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

// What Exec is asked to do once its loop has the turn.
struct OwnLoop {
    bool running = false;
    std::optional<int> quitAsked;
    bool lastWindowCheck = false;
};

OwnLoop& ownLoop()
{
    static OwnLoop loop;
    return loop;
}

// Called as an event loop is about to wait for events. Only the application's
// own loop, waiting with no handler below it, may end: QCoreApplication::exit
// ends every loop running and refuses every later one until Exec returns, so
// from a nested loop it would cut short the command or window that loop
// waits on, and every wait the handler goes on to.
void OnLoopIdle()
{
    OwnLoop& loop = ownLoop();
    if (!loop.running || QThread::currentThread()->loopLevel() != 1)
        return;
    if (loop.quitAsked) {
        QCoreApplication::exit(*loop.quitAsked);
        return;
    }
    if (loop.lastWindowCheck) {
        loop.lastWindowCheck = false;
        if (OpenWindows().empty())
            QCoreApplication::exit(0);
    }
}

} // namespace

Application::Application()
{
    theApplication = this;
    // Quitting follows our own windows (see noteWindowClosed), not every
    // top-level widget such as a message box.
    QApplication::setQuitOnLastWindowClosed(false);
}

Application::~Application()
{
    if (theApplication == this)
        theApplication = nullptr;
}

Application* Application::Instance()
{
    return theApplication;
}

void Application::SetMenuBar(fw::MenuBar* bar)
{
    menuBar_ = bar;
    emit menuBarChanged();
}

void Application::AddMenuHandler(const QString& itemName, std::function<bool()> handler)
{
    handlers_[itemName] = std::move(handler);
}

bool Application::HasMenuHandler(const QString& itemName) const
{
    return handlers_.count(itemName) > 0;
}

bool Application::RunMenuHandler(const QString& itemName)
{
    auto it = handlers_.find(itemName);
    if (it == handlers_.end() || !it->second)
        return false;
    std::function<bool()> handler = it->second;
    return Guarded([&] { return handler(); });
}

int Application::Exec()
{
    OwnLoop& loop = ownLoop();
    loop = OwnLoop();
    loop.running = true;
    const QMetaObject::Connection idle
        = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &OnLoopIdle);
    const int exitCode = QApplication::exec();
    QObject::disconnect(idle);
    loop = OwnLoop();
    return exitCode;
}

void Application::Quit(int exitCode)
{
    if (quitHandler()) {
        quitHandler()(exitCode);
        return;
    }
    OwnLoop& loop = ownLoop();
    if (!loop.running)
        return;
    loop.quitAsked = exitCode;
    // A modal window's loop ends as the window closes; the handler that
    // showed it then returns to the application's loop.
    for (Window* window : OpenWindows()) {
        if (window->windowModality() != Qt::NonModal && window->isVisible())
            window->Close();
    }
}

void Application::SetQuitHandlerForTesting(std::function<void(int)> handler)
{
    quitHandler() = std::move(handler);
}

void Application::noteWindowClosed()
{
    // Looked at once the application's own loop has the turn again.
    if (ownLoop().running)
        ownLoop().lastWindowCheck = true;
}

} // namespace fw

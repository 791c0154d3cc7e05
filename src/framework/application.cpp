#include "framework/application.h"

#include "framework/menu.h"
#include "framework/nilobject.h"
#include "framework/window.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace fw {
namespace {

Application* theApplication = nullptr;

std::function<void(int)>& quitHandler()
{
    static std::function<void(int)> handler;
    return handler;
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

void Application::Quit(int exitCode)
{
    if (quitHandler()) {
        quitHandler()(exitCode);
        return;
    }
    // Ends the main loop and every nested one (modal windows). With no loop
    // running there is nothing to end, and Qt would refuse every later local
    // loop instead.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
}

void Application::SetQuitHandlerForTesting(std::function<void(int)> handler)
{
    quitHandler() = std::move(handler);
}

void Application::noteWindowClosed()
{
    QTimer::singleShot(0, this, [] {
        // Only a running event loop has anything to end; code that merely
        // processes events (tests) goes on.
        if (OpenWindows().empty() && QThread::currentThread()->loopLevel() > 0)
            Quit(0);
    });
}

} // namespace fw

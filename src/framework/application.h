#pragma once

// The application object's base: the application's menu bar, menu handlers
// bound by item name, and quitting. The system derives its App from it and
// makes exactly one; Application::Instance() gives it (nullptr before).
//
// Windows that have no menu bar of their own show the application's.
// The application quits when its last window has closed.
//
// Only the application's own event loop (Exec), with no handler running
// below it, ends the application: a quit asked from inside a handler, a
// command's wait or a modal window's loop is carried out once control is back
// there, so every command runs to its end and every later wait still works.

#include <QObject>
#include <QString>

#include <functional>
#include <map>

namespace fw {

class MenuBar;
class MenuItem;

class Application : public QObject {
    Q_OBJECT
public:
    Application();
    ~Application() override;

    static Application* Instance();

    fw::MenuBar* MenuBar() const { return menuBar_; }
    // Not owned: the menu bar's shared instance lives for the whole run.
    void SetMenuBar(fw::MenuBar* bar);

    // Binds a handler to a menu item name; returning true stops the item's
    // further handling.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const QString& itemName) const;
    // Runs the bound handler (false when none is bound).
    bool RunMenuHandler(const QString& itemName);

    // Runs the application's own event loop until the application quits;
    // returns the exit code.
    static int Exec();
    // Ends the application with this exit code once its own loop has the
    // turn again; modal windows open meanwhile are closed, so that their
    // loops end. Does nothing while Exec does not run.
    static void Quit(int exitCode = 0);
    // Tests replace what Quit does (nullptr restores ending the event loop).
    static void SetQuitHandlerForTesting(std::function<void(int)> handler);

    // Called by windows as they close: the application quits when no window
    // is open once its own loop has the turn again (so a window opened by
    // the same handler keeps it running).
    void noteWindowClosed();

signals:
    void menuBarChanged();

private:
    fw::MenuBar* menuBar_ = nullptr;
    std::map<QString, std::function<bool()>> handlers_;
};

} // namespace fw

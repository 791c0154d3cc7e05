// Quitting: the application ends from its own event loop only, never from a
// loop nested in it (a command's wait, a modal window), so every command
// runs to its end and every later wait still works.

#include "framework/application.h"
#include "framework/shell.h"
#include "framework/window.h"
#include "gui_testwindow.h"
#include "support/hangbound.h"
#include "support/processes.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using testsupport::kHangMs;

struct Ran {
    int status = -1;
    QString output;
    bool operator==(const Ran& o) const { return status == o.status && output == o.output; }
};

void PrintTo(const Ran& r, std::ostream* os)
{
    *os << r.status << " \"" << r.output.toStdString() << '"';
}

guitest::TestWindow* ShownWindow()
{
    auto* window = new guitest::TestWindow;
    window->Build();
    window->Show();
    return window;
}

// Runs the application's loop with `handler` as its first event; gives the
// loop's exit code, or -1 when the application did not quit by itself.
int ExecWith(const std::function<void()>& handler)
{
    QTimer::singleShot(0, handler);
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    rescue.start(kHangMs);
    return fw::Application::Exec();
}

class ApplicationQuitTest : public ::testing::Test {
protected:
    fw::Application application;
    testsupport::Rescue processes{testsupport::kHangSeconds};
};

} // namespace

// A handler closes the last window and goes on with two commands: both run
// to their end (the quit is not carried out inside their waits), then the
// application quits.
TEST_F(ApplicationQuitTest, LastWindowClosedBeforeCommandsQuitsOnceTheHandlerHasReturned)
{
    QPointer<guitest::TestWindow> window = ShownWindow();
    std::vector<Ran> ran;
    const int code = ExecWith([&] {
        window->Close();
        fw::Shell shell;
        shell.Execute("sleep 0.3; echo first");
        ran.push_back({shell.ErrorCode(), shell.Result()});
        shell.Execute("echo second");
        ran.push_back({shell.ErrorCode(), shell.Result()});
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ran, (std::vector<Ran>{{0, "first\n"}, {0, "second\n"}}));
    EXPECT_TRUE(window.isNull());
}

// A handler closes the last window, runs a command, then opens another
// window: the program never quits in between.
TEST_F(ApplicationQuitTest, AWindowOpenedByTheSameHandlerKeepsTheApplicationRunning)
{
    QPointer<guitest::TestWindow> first = ShownWindow();
    QPointer<guitest::TestWindow> second;
    Ran ran;
    bool secondStillOpen = false;
    const int code = ExecWith([&] {
        first->Close();
        fw::Shell shell;
        shell.Execute("sleep 0.3; echo between");
        ran = {shell.ErrorCode(), shell.Result()};
        second = ShownWindow();
        QTimer::singleShot(300, [&] {
            secondStillOpen = second && !second->IsClosed();
            if (second)
                second->Close();
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ran, (Ran{0, "between\n"}));
    EXPECT_TRUE(secondStillOpen);
}

// Quit asked from inside a command's wait ends the application once the
// handler has returned, with the code asked for; the command ends normally.
TEST_F(ApplicationQuitTest, QuitAskedDuringACommandEndsTheApplicationAfterTheHandler)
{
    QPointer<guitest::TestWindow> window = ShownWindow();
    Ran ran;
    bool handlerReturned = false;
    const int code = ExecWith([&] {
        QTimer::singleShot(200, [] { fw::Application::Quit(3); });
        fw::Shell shell;
        shell.Execute("sleep 0.6; echo whole");
        ran = {shell.ErrorCode(), shell.Result()};
        handlerReturned = true;
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ran, (Ran{0, "whole\n"}));
    EXPECT_TRUE(handlerReturned);
    delete window.data();
}

// Quit asked while a modal window waits for its answer (File ▸ Quit from the
// modal window's menu bar): the window closes, its caller goes on, and the
// application ends with the code asked for.
TEST_F(ApplicationQuitTest, QuitAskedInAModalWindowClosesItAndEndsTheApplication)
{
    QPointer<guitest::TestWindow> window = ShownWindow();
    QPointer<guitest::TestWindow> modal;
    bool callerWentOn = false;
    const int code = ExecWith([&] {
        modal = new guitest::TestWindow;
        modal->Build();
        QTimer::singleShot(100, [] { fw::Application::Quit(4); });
        modal->ShowModal();
        callerWentOn = true;
    });
    EXPECT_EQ(code, 4);
    EXPECT_TRUE(callerWentOn);
    EXPECT_TRUE(modal.isNull());
    delete window.data();
}

// While a command runs: the windows that were up take no input, but a window
// shown meanwhile takes its own and closes; and what window events would
// start meanwhile waits until the command has ended, then runs once.

#include "framework/backgroundwork.h"
#include "framework/dialogs.h"
#include "framework/quote.h"
#include "framework/runningcommand.h"
#include "framework/shell.h"
#include "gui_testwindow.h"
#include "support/hangbound.h"
#include "support/messageboxes.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using testsupport::kHangMs;

// A plain window with a line field, shown, to type into as the window system does.
struct TypingWindow {
    TypingWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        line = new QLineEdit(&window);
        layout->addWidget(line);
        window.resize(200, 60);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kHangMs));
        line->setFocus();
    }
    QWidget window;
    QLineEdit* line = nullptr;
};

// A window of the program's own kind, and another one to give the
// activation to, both shown.
struct TwoWindows {
    TwoWindows()
    {
        window.Build();
        window.Show();
        other.resize(100, 100);
        other.show();
    }
    bool Exposed() { return QTest::qWaitForWindowExposed(&window, testsupport::kHangMs) && QTest::qWaitForWindowExposed(&other, testsupport::kHangMs); }
    guitest::TestWindow window;
    QWidget other;
};

// Waits until every piece of work kept so far has been done: a marker kept
// during a command of its own comes after all of it.
void DoneWithKeptWork()
{
    testsupport::TempDir dir;
    const QString flag = dir.filePath("kept");
    QObject owner;
    bool marked = false;
    QTimer::singleShot(0, [&] {
        fw::WhenNoCommandRuns(&owner, "marker", [&] { marked = true; });
        (void)QFile(flag).open(QIODevice::WriteOnly);
    });
    fw::Shell shell;
    shell.Execute("until [ -e " + fw::ShellQuote(flag) + " ]; do sleep 0.01; done");
    ASSERT_EQ(shell.ErrorCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked; }, kHangMs));
}

} // namespace

// A message box that comes up while a command runs (raised by work that did
// not wait for the command) takes its Return, its button's click and its
// close box, and closes; the window that was up still takes no input, and
// the command runs to its end.
TEST(WhileACommandRuns, AWindowShownMeanwhileTakesItsInputAndCloses)
{
    struct Case {
        const char* how;
        std::function<void(QMessageBox&)> answer;
    };
    const Case cases[] = {
        {"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }},
        {"a click on OK",
         [](QMessageBox& box) {
             QAbstractButton* ok = box.button(QMessageBox::Ok);
             ASSERT_NE(ok, nullptr);
             QTest::mouseClick(ok, Qt::LeftButton);
         }},
        {"its close box", [](QMessageBox& box) { box.windowHandle()->close(); }},
    };
    TypingWindow behind;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        bool shown = false;
        QTimer::singleShot(150, [&] {
            shown = true;
            fw::MsgBox(QStringLiteral("Erreur numéro : 2"));
        });
        testsupport::MessageBoxAnswers boxes([&](QMessageBox& box) {
            QTest::keyClicks(behind.line, QStringLiteral("abc"));
            c.answer(box);
        });

        fw::Shell shell;
        shell.Execute(QStringLiteral("sleep 0.8; echo ended"));
        EXPECT_TRUE(shown);
        EXPECT_EQ(boxes.texts().size(), 1);
        EXPECT_FALSE(boxes.rescued()) << "the box took no " << c.how;
        EXPECT_EQ(boxes.Shown(), nullptr);
        EXPECT_EQ(shell.ErrorCode(), 0);
        EXPECT_EQ(shell.Result(), QStringLiteral("ended\n"));
        EXPECT_EQ(behind.line->text(), QString()) << "the window behind took keys";
    }
}

// Size changes made while a command runs, in code and by the user, and the
// window's activation: Resized and the menu-enabling event wait until the
// command has ended, then come once, for the size the window has then.
TEST(WhileACommandRuns, ResizedAndMenuEnablingWaitForTheCommandThenComeOnce)
{
    TwoWindows shown;
    ASSERT_TRUE(shown.Exposed());
    guitest::TestWindow& window = shown.window;
    QWidget& other = shown.other;

    bool running = false;
    struct Raised {
        const char* event;
        bool duringCommand;
        int width;
    };
    std::vector<Raised> raised;
    window.Resized = [&] { raised.push_back({"Resized", running, window.Width()}); };
    window.EnableMenuItems = [&] { raised.push_back({"EnableMenuItems", running, window.Width()}); };

    QTimer::singleShot(100, [&] { window.SetWidth(450); });
    QTimer::singleShot(150, [&] { window.SetWidth(480); });
    QTimer::singleShot(200, [&] { window.resize(500, window.height()); }); // as the user drags
    QTimer::singleShot(250, [&] { other.activateWindow(); });
    QTimer::singleShot(300, [&] { window.activateWindow(); });
    running = true;
    fw::Shell shell;
    shell.Execute(QStringLiteral("sleep 0.8"));
    running = false;
    ASSERT_EQ(shell.ErrorCode(), 0);

    const auto count = [&](const char* event) {
        return std::count_if(raised.begin(), raised.end(), [&](const Raised& r) { return qstrcmp(r.event, event) == 0; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("Resized") > 0; }, kHangMs));
    QTest::qWait(400); // longer than the live resize's settling
    for (const Raised& r : raised)
        EXPECT_FALSE(r.duringCommand) << r.event << " raised while the command ran";
    EXPECT_EQ(count("Resized"), 1);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(count("EnableMenuItems"), 1);
    for (const Raised& r : raised) {
        if (qstrcmp(r.event, "Resized") == 0) {
            EXPECT_EQ(r.width, 500);
        }
    }
    EXPECT_EQ(window.Width(), 500);
}

// Work handed over while no command runs is done at once; while one runs it
// is kept, done once per owner and key (the last kept), after the command,
// and dropped with an owner gone meanwhile.
TEST(WhileACommandRuns, KeptWorkIsDoneOncePerKeyAfterTheCommand)
{
    QStringList done;
    QObject owner;
    fw::WhenNoCommandRuns(&owner, "a", [&] { done << "a now"; });
    EXPECT_EQ(done, QStringList{"a now"});
    EXPECT_FALSE(fw::CommandRunning());

    auto gone = std::make_unique<QObject>();
    bool runningSeen = false;
    QTimer::singleShot(100, [&] {
        runningSeen = fw::CommandRunning();
        fw::WhenNoCommandRuns(&owner, "a", [&] { done << "a first"; });
        fw::WhenNoCommandRuns(&owner, "b", [&] { done << "b"; });
        fw::WhenNoCommandRuns(&owner, "a", [&] { done << "a last"; });
        fw::WhenNoCommandRuns(gone.get(), "a", [&] { done << "gone"; });
        gone.reset();
    });
    fw::Shell shell;
    shell.Execute(QStringLiteral("sleep 0.4"));
    EXPECT_TRUE(runningSeen);
    EXPECT_EQ(done, QStringList{"a now"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 3; }, kHangMs));
    QTest::qWait(50);
    EXPECT_EQ(done, (QStringList{"a now", "a last", "b"}));
}

// Work kept while a command ran is done once per key, the last work kept, in
// the order first asked, and never after the same key's work has been done:
// asked again once the command has ended (before the event loop has done
// what was kept), or by kept work itself, it comes in that order, and the
// work kept for its key is dropped.
TEST(WhileACommandRuns, KeptWorkKeepsItsOrderAndNeverComesAfterTheSameWorkDone)
{
    struct Case {
        const char* what;
        const char* askedAfter; // once the command has ended, or nullptr
        const char* askedByA;   // by the work kept for a, or nullptr
        QStringList doneAtOnce; // as the request after the command returns
        QStringList done;
    };
    const Case cases[] = {
        {"a asked again", "a", nullptr, {"a now", "b kept"}, {"a now", "b kept"}},
        {"b asked again", "b", nullptr, {"a kept", "b now"}, {"a kept", "b now"}},
        {"c asked", "c", nullptr, {"a kept", "b kept", "c now"}, {"a kept", "b kept", "c now"}},
        {"b asked by a", nullptr, "b", {}, {"a kept", "b by a"}},
        {"c asked by a", nullptr, "c", {}, {"a kept", "c by a", "b kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList done;
        QObject owner;
        const auto ask = [&](const char* key, const QString& how) {
            fw::WhenNoCommandRuns(&owner, key, [&done, key, how] { done << QString::fromLatin1(key) + " " + how; });
        };
        QTimer::singleShot(0, [&] {
            fw::WhenNoCommandRuns(&owner, "a", [&] {
                done << "a kept";
                if (c.askedByA)
                    ask(c.askedByA, "by a");
            });
            ask("b", "kept");
        });
        fw::Shell shell;
        shell.Execute(QStringLiteral("sleep 0.2"));
        ASSERT_EQ(done, QStringList());
        if (c.askedAfter) {
            ask(c.askedAfter, "now");
            EXPECT_EQ(done, c.doneAtOnce);
        }
        DoneWithKeptWork();
        EXPECT_EQ(done, c.done);
    }
}

// The window's own events through the same keeping: a Deactivate and a
// Resized kept while a command ran, then a size set in code by the handler
// that ran it (so Resized is asked at once). The Deactivate comes first, as
// it was asked first, and Resized once, for the size set last.
TEST(WhileACommandRuns, KeptWindowEventsComeOnceInTheOrderFirstAsked)
{
    TwoWindows shown;
    ASSERT_TRUE(shown.Exposed());
    guitest::TestWindow& window = shown.window;
    QWidget& other = shown.other;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kHangMs));

    QStringList raised;
    window.Resized = [&] { raised << QStringLiteral("Resized %1").arg(window.Width()); };
    window.Deactivate = [&] { raised << QStringLiteral("Deactivate"); };
    QTimer::singleShot(0, [&] { other.activateWindow(); });
    QTimer::singleShot(100, [&] { window.SetWidth(450); });
    fw::Shell shell;
    shell.Execute(QStringLiteral("sleep 0.4"));
    ASSERT_EQ(shell.ErrorCode(), 0);
    ASSERT_EQ(raised, QStringList());
    window.SetWidth(480);
    EXPECT_EQ(raised, (QStringList{"Deactivate", "Resized 480"}));
    DoneWithKeptWork();
    EXPECT_EQ(raised, (QStringList{"Deactivate", "Resized 480"}));
}

// Work of the program's own on a thread of its own: the windows wait for it
// as for a command (keys typed meanwhile are dropped), Ctrl+C reaches the
// work through its stop flag, and what the work returns is returned.
TEST(WhileTheProgramWorks, TheWindowsWaitAndCtrlCStopsTheWork)
{
    TypingWindow w;
    std::atomic<bool> started{false};
    bool runningSeen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!started)
            return;
        poll.stop();
        runningSeen = fw::CommandRunning();
        QTest::keyClicks(w.line, QStringLiteral("abc"));
        QTest::keyClick(w.window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    });
    poll.start();
    const bool sawStop = fw::RunWhileWindowsWait([&](const std::atomic<bool>& stop) {
        started = true;
        QElapsedTimer since;
        since.start();
        while (!stop && since.elapsed() < kHangMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return bool(stop);
    });
    EXPECT_TRUE(sawStop) << "the work never saw Ctrl+C";
    EXPECT_TRUE(runningSeen);
    EXPECT_EQ(w.line->text(), QString()) << "the window took keys while the work ran";
    EXPECT_FALSE(fw::CommandRunning());
    EXPECT_FALSE(fw::RunWhileWindowsWait([](const std::atomic<bool>&) { return false; }));
}

namespace {

// A widget that counts the presses it gets.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    QPoint last;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        last = event->position().toPoint();
    }
};

// Two counters side by side in a shown window.
struct PressWindow {
    PressWindow()
    {
        auto* layout = new QHBoxLayout(&window);
        yields = new PressCounter(&window);
        other = new PressCounter(&window);
        for (PressCounter* w : {yields, other}) {
            w->setMinimumSize(80, 60);
            layout->addWidget(w);
        }
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kHangMs));
    }
    QWidget window;
    PressCounter* yields = nullptr;
    PressCounter* other = nullptr;
};

} // namespace

// Work that gives way to presses on one widget: a press on another widget
// is dropped and stops nothing; a press on that one stops the work, as
// Ctrl+C does, and once the work has ended it reaches the widget, at its
// place, once. Pressed through the window as the window system does, or
// on the widget itself.
TEST(WhileTheProgramWorks, APressTheWorkGivesWayToStopsItThenActs)
{
    for (const bool throughWindow : {true, false}) {
        SCOPED_TRACE(throughWindow ? "through the window" : "on the widget");
        PressWindow w;
        const QPoint at(7, 9);
        const auto press = [&](PressCounter* target) {
            if (throughWindow)
                QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&w.window, at));
            else
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
        };
        std::atomic<bool> started{false};
        std::atomic<bool> pressedElsewhere{false};
        std::atomic<bool> stopSeenEarly{false};
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!started)
                return;
            if (!pressedElsewhere) {
                press(w.other);
                QCoreApplication::processEvents();
                pressedElsewhere = true;
                return;
            }
            poll.stop();
            press(w.yields);
        });
        poll.start();
        const bool sawStop = fw::RunWhileWindowsWait(
            [&](const std::atomic<bool>& stop) {
                started = true;
                QElapsedTimer since;
                since.start();
                // Still running once the press elsewhere has come.
                while (!pressedElsewhere && since.elapsed() < kHangMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                stopSeenEarly = bool(stop);
                while (!stop && since.elapsed() < kHangMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return bool(stop);
            },
            [&](QWidget* pressed) { return pressed == w.yields; });
        EXPECT_TRUE(sawStop) << "the work never gave way";
        EXPECT_FALSE(stopSeenEarly) << "a press elsewhere stopped the work";
        EXPECT_EQ(w.yields->presses, 0) << "the press acted while the work ran";
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.yields->presses == 1; }, kHangMs));
        EXPECT_EQ(w.yields->last, at);
        QTest::qWait(20);
        EXPECT_EQ(w.yields->presses, 1);
        EXPECT_EQ(w.other->presses, 0);
        EXPECT_FALSE(fw::CommandRunning());
    }
}

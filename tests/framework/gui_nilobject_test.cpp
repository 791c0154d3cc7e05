// An empty object met in a handler ends the program with the framework's
// message and exit code 1, whatever event ran the handler; never a crash.

#include "gui_testwindow.h"

#include "framework/picture.h"
#include "framework/testing.h"
#include "support/hangbound.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// EXPECT_EXIT matches this as a regular expression against the child's stderr, so the dots are
// escaped; the scripted dialogs, echoing to stderr, are what put the message there.
const char* const kMessage = "MsgBox: An exception of class NilObjectException was not handled\\. "
                             "The application must shut down\\.";

// A window whose handlers look up a control that does not exist.
class BrokenWindow : public fw::Window {
public:
    // Each value makes Layout or CreateControls attach exactly one failing handler; for every
    // other value those handlers stay unset.
    enum class Where { ButtonAction, ControlOpen, WindowOpen, ListCellClick, MenuHandler };
    explicit BrokenWindow(Where where) : fw::Window(QStringLiteral("BrokenWindow")), where_(where) {}

protected:
    // Window-level handlers are attached here, and the controls in CreateControls; each failing
    // handler looks up "Missing", a name no control in this window has.
    void Layout() override
    {
        ApplyRecord(guitest::WindowRecord(300, 200, QStringLiteral("Broken")));
        if (where_ == Where::WindowOpen)
            Open = [this] { Ctl<fw::EditField>("Missing").SetText("x"); };
        if (where_ == Where::MenuHandler)
            AddMenuHandler("FileQuit", [this] {
                Ctl<fw::EditField>("Missing").SetText("x");
                return true;
            });
    }
    // The button and the list are built in every case so that runBroken always has something to
    // click.
    void CreateControls() override
    {
        auto* button = AddControl<fw::PushButton>("PushButton1");
        button->ApplyRecord(guitest::ControlRecord("PushButton", "PushButton1", 10, 10, 80, 20, "LT")
                                .Str("Caption", QStringLiteral("Go")));
        if (where_ == Where::ButtonAction)
            button->Action = [this] { Ctl<fw::Listbox>("Missing").AddRow("x"); };
        if (where_ == Where::ControlOpen)
            button->Open = [this] { Ctl<fw::Listbox>("Missing").AddRow("x"); };
        auto* list = AddControl<fw::Listbox>("List");
        list->ApplyRecord(guitest::ControlRecord("Listbox", "List", 10, 40, 200, 100, "LTRB")
                              .Int("ColumnCount", 1)
                              .Int("DefaultRowHeight", 16));
        list->AddRow("row");
        if (where_ == Where::ListCellClick)
            list->CellClick = [](int, int, int, int) -> bool {
                fw::PicturePtr none;
                return fw::NotNil(none)->Width() > 0;
            };
    }

private:
    Where where_;
};

// Runs in the death-test child. ControlOpen and WindowOpen fire while the window is built and
// shown, so the switch has nothing to do for them. If the error does not end the process,
// std::exit(0) is reached, and exit code 0 fails ExitedWithCode(1).
void runBroken(BrokenWindow::Where where)
{
    fw::testing::ScopedScriptedDialogs dialogs(/*echoToStderr=*/true);
    auto* window = new BrokenWindow(where);
    window->Build();
    (void)QTest::qWaitForWindowExposed(window, testsupport::kHangMs);
    switch (where) {
    case BrokenWindow::Where::ButtonAction:
        QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
        break;
    case BrokenWindow::Where::ListCellClick:
        // With rows 16 high, y = 8 falls in row 0, the list's only row.
        QTest::mouseClick(window->Ctl<fw::Listbox>("List").view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(30, 8));
        break;
    case BrokenWindow::Where::MenuHandler: {
        // The item's name matches the key "FileQuit" under which Layout registered the handler, so
        // triggering its action reaches that handler.
        fw::MenuItem quit(fw::MenuItemKind::Quit);
        quit.SetName("FileQuit");
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, testsupport::kHangMs);
        quit.action()->trigger();
        break;
    }
    default:
        break;
    }
    // Reaching here means the error was swallowed.
    std::exit(0);
}

} // namespace

TEST(NilObjectDeathTest, AnUnhandledNilObjectEndsTheProgramWithTheMessage)
{
    // The threadsafe style re-runs the test binary for each child instead of only forking, which
    // suits a process that already runs Qt.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        BrokenWindow::Where where;
    };
    const Case cases[] = {
        {"a push button's Action, clicked", BrokenWindow::Where::ButtonAction},
        {"a control's Open while the window is built", BrokenWindow::Where::ControlOpen},
        {"the window's Open", BrokenWindow::Where::WindowOpen},
        {"a list's CellClick, clicked", BrokenWindow::Where::ListCellClick},
        {"a menu handler", BrokenWindow::Where::MenuHandler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case dies in a child process of its own, so the cases cannot affect one another.
        EXPECT_EXIT(runBroken(c.where), testing::ExitedWithCode(1), kMessage);
    }
}

TEST(NilObject, GuardedPassesResultsThroughAndNotNilGivesThePointerBack)
{
    // Guarded hands back the callable's result as is, and NotNil returns its pointer, so calls can
    // be chained on it.
    EXPECT_EQ(fw::Guarded([] { return 7; }), 7);
    auto picture = fw::NewPicture(3, 2, 32);
    EXPECT_EQ(fw::NotNil(picture)->Width(), 3);
    fw::PicturePtr none;
    EXPECT_THROW(fw::NotNil(none), fw::NilObjectException);
    EXPECT_EQ(fw::UnhandledNilObjectMessage(),
              QStringLiteral("An exception of class NilObjectException was not handled. The application must shut down."));
}

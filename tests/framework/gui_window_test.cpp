// Windows built from records: finding controls, tab pages, locks on resize,
// the shared instance, modal showing, menus and their enabling event.

#include "gui_testwindow.h"

#include "framework/applier.h"
#include "framework/testing.h"
#include "support/hangbound.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using guitest::TestWindow;

namespace {

struct Geometry {
    int left, top, width, height;
    bool operator==(const Geometry& o) const
    {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

void PrintTo(const Geometry& g, std::ostream* os)
{
    *os << "(" << g.left << ", " << g.top << ", " << g.width << " x " << g.height << ")";
}

Geometry geometryOf(const fw::Control& c)
{
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

// Where the widget really is inside the window's content area.
Geometry placedAt(const fw::Window& w, const fw::Control& c)
{
    const QPoint p = c.mapTo(w.contentArea(), QPoint(0, 0));
    return {p.x(), p.y(), c.width(), c.height()};
}

// A fresh window per test; closed (and so destroyed) at the end.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::SetScreenForTesting(fw::ScreenInfo{0, 0, 1280, 1024, 0, 22, 1280, 1002});
        window = &fw::Shared<TestWindow>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testsupport::kHangMs));
    }
    void TearDown() override
    {
        if (fw::SharedIfOpen<TestWindow>())
            window->Close();
        fw::SetScreenForTesting(std::nullopt);
    }
    TestWindow* window = nullptr;
};

} // namespace

TEST_F(WindowTest, ControlsAreFoundByNameAtTheirWindowCoordinates)
{
    struct Case {
        const char* name;
        Geometry design;
    };
    const Case cases[] = {
        {"TabPanelA", {10, 10, 380, 200}}, {"FieldA", {20, 40, 200, 22}},  {"ListB", {20, 40, 360, 160}},
        {"ButtonOK", {300, 260, 80, 20}},  {"NoteC", {10, 230, 200, 20}},  {"CanvasD", {220, 230, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Control* control = window->FindControl(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(geometryOf(*control), c.design);
        // Controls on a tab page are children of the content area like the others.
        EXPECT_EQ(control->parentWidget(), window->contentArea());
        EXPECT_EQ(placedAt(*window, *control), c.design);
    }
    EXPECT_EQ(window->objectName(), QStringLiteral("TestWindow"));
    // Texts come out of their records with their accents.
    EXPECT_EQ(window->Ctl<fw::EditField>("FieldA").Text(), QStringLiteral("créer une archive"));
    EXPECT_EQ(window->Ctl<fw::StaticText>("NoteC").Text(), QStringLiteral("Editeur hexadécimal"));
    // A missing control, or one of another class, is the Nil-object error, not a crash.
    EXPECT_EQ(window->FindControl("Nowhere"), nullptr);
    EXPECT_THROW(window->Ctl<fw::Listbox>("Nowhere"), fw::NilObjectException);
    EXPECT_THROW(window->Ctl<fw::Listbox>("FieldA"), fw::NilObjectException);
}

TEST_F(WindowTest, TheWindowRecordSetsTheWindowAndItsContentSize)
{
    EXPECT_EQ(window->Title(), QStringLiteral("Test"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test"));
    EXPECT_EQ(window->Width(), 400);
    EXPECT_EQ(window->Height(), 300);
    EXPECT_EQ(window->contentArea()->size(), QSize(400, 300));
    // The menu bar (if any) lies above the content area, outside the design size.
    EXPECT_EQ(window->contentArea()->y(), window->menuBarHeight());
    EXPECT_EQ(window->height(), 300 + window->menuBarHeight());
    EXPECT_EQ(window->MinWidth(), 64);
    EXPECT_EQ(window->MaxHeight(), 32000);
    EXPECT_TRUE(window->HasBackColor());
    EXPECT_EQ(window->BackColor(), fw::Color(0x333333));
    EXPECT_EQ(window->contentArea()->palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));
    // Every entry of the window's record has a setter.
    const fw::RecordBuilder record = guitest::WindowRecord(1, 1, "x");
    for (const fw::PropEntry& e : record.entries())
        EXPECT_TRUE(fw::HasSetter("Window", e.name)) << e.name.constData();
    // Controls opened once each, then the window.
    EXPECT_EQ(window->controlOpens, 3);
    EXPECT_EQ(window->events, QStringList{"Window.Open"});
}

// The window system shows the program's name for an empty title: the window
// hands it a blank instead, so an empty title shows empty.
TEST_F(WindowTest, AnEmptyTitleShowsEmpty)
{
    for (const QString& title : {QString(), QStringLiteral("Test")}) {
        window->SetTitle(title);
        EXPECT_EQ(window->Title(), title);
        ASSERT_NE(window->windowHandle(), nullptr);
        const QString shown = window->windowHandle()->title();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.trimmed(), title);
    }
}

TEST_F(WindowTest, ATabPanelShowsExactlyTheControlsOfItsCurrentPage)
{
    fw::TabPanel& tabs = window->Ctl<fw::TabPanel>("TabPanelA");
    fw::Control& field = window->Ctl<fw::EditField>("FieldA");
    fw::Control& hidden = window->Ctl<fw::StaticText>("HiddenA");
    fw::Control& list = window->Ctl<fw::Listbox>("ListB");
    fw::Control& ok = window->Ctl<fw::PushButton>("ButtonOK");
    ASSERT_EQ(tabs.TabCount(), 2);
    EXPECT_EQ(tabs.Caption(1), QStringLiteral("Deux"));
    EXPECT_EQ(tabs.TabDefinition(), QStringLiteral("Un\rDeux"));

    EXPECT_EQ(tabs.Value(), 0);
    EXPECT_TRUE(field.isVisible());
    EXPECT_FALSE(hidden.isVisible()); // its own Visible is false
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(ok.isVisible());

    tabs.SetValue(1);
    EXPECT_FALSE(field.isVisible());
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(ok.isVisible());
    EXPECT_EQ(window->events.filter("Change"), QStringList{"TabPanelA.Change 1"});

    // Setting the same value again is no change.
    tabs.SetValue(1);
    EXPECT_EQ(window->events.filter("Change").size(), 1);

    // A click on the first tab, as the user does it.
    QTabBar* bar = tabs.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
    EXPECT_EQ(tabs.Value(), 0);
    EXPECT_TRUE(field.isVisible());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(window->events.filter("Change"), (QStringList{"TabPanelA.Change 1", "TabPanelA.Change 0"}));

    // Made visible in code, a control still shows only on its page.
    hidden.SetVisible(true);
    EXPECT_TRUE(hidden.isVisible());
    tabs.SetValue(1);
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_TRUE(hidden.Visible());

    // A hidden panel hides its pages; shown again, the current page returns.
    tabs.SetVisible(false);
    EXPECT_FALSE(list.isVisible());
    tabs.SetVisible(true);
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(field.isVisible());

    // A tab with no page (a value past the last tab) shows none of them.
    tabs.SetValue(5);
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(field.isVisible());
}

TEST_F(WindowTest, AResizeMovesAndStretchesControlsByTheirLocksBeforeResizing)
{
    std::vector<Geometry> seenInResizing;
    int resized = 0;
    window->Resizing = [&] { seenInResizing.push_back(geometryOf(window->Ctl<fw::Listbox>("ListB"))); };
    window->Resized = [&] { ++resized; };

    window->SetWidth(500);  // +100
    window->SetHeight(350); // +50
    struct Case {
        const char* name;
        Geometry after;
    };
    const Case cases[] = {
        {"TabPanelA", {10, 10, 480, 250}}, // LTRB: stretches both ways
        {"FieldA", {20, 40, 300, 22}},     // LTR: stretches sideways only
        {"ListB", {20, 40, 460, 210}},     // hidden on its page, still laid out
        {"ButtonOK", {400, 310, 80, 20}},  // RB: moves with the bottom-right corner
        {"NoteC", {10, 280, 200, 20}},     // B only: moves down
        {"CanvasD", {220, 230, 50, 50}},   // no lock: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fw::Control& control = *window->FindControl(QString::fromLatin1(c.name));
        EXPECT_EQ(geometryOf(control), c.after);
        EXPECT_EQ(placedAt(*window, control), c.after);
    }
    EXPECT_EQ(window->contentArea()->size(), QSize(500, 350));
    // The locks had acted by the time each Resizing was raised; a size set in
    // code is complete at once, so Resized has followed each.
    ASSERT_EQ(seenInResizing.size(), 2u);
    EXPECT_EQ(seenInResizing[0], (Geometry{20, 40, 460, 160}));
    EXPECT_EQ(seenInResizing[1], (Geometry{20, 40, 460, 210}));
    EXPECT_EQ(resized, 2);

    // The locks work from the geometry at the moment of the change: a control
    // moved in code keeps its new place and its locked distances from there.
    fw::PushButton& ok = window->Ctl<fw::PushButton>("ButtonOK");
    ok.SetLeft(100);
    window->SetWidth(450);
    EXPECT_EQ(ok.Left(), 50);

    // Shrinking past a control's size and growing back gives the design again.
    window->SetWidth(64);
    window->SetHeight(64);
    EXPECT_LT(window->Ctl<fw::Listbox>("ListB").Height(), 0);
    EXPECT_EQ(window->Ctl<fw::Listbox>("ListB").height(), 0);
    window->SetWidth(400);
    window->SetHeight(300);
    EXPECT_EQ(geometryOf(window->Ctl<fw::Listbox>("ListB")), (Geometry{20, 40, 360, 160}));
    EXPECT_EQ(geometryOf(window->Ctl<fw::StaticText>("NoteC")), (Geometry{10, 230, 200, 20}));
}

namespace {

// A panel of fixed width (locked left, top and bottom) beside the window's
// right edge: its page's controls follow the panel, not the window.
class FixedPanelWindow : public fw::Window {
public:
    FixedPanelWindow() : fw::Window(QStringLiteral("FixedPanelWindow")) {}

protected:
    void Layout() override { ApplyRecord(guitest::WindowRecord(400, 300, QStringLiteral("Fixed"))); }
    void CreateControls() override
    {
        AddControl<fw::TabPanel>(QStringLiteral("Panel"))
            ->ApplyRecord(guitest::ControlRecord("TabPanel", QStringLiteral("Panel"), 10, 10, 200, 200, "LTB")
                              .Str("TabDefinition", QStringLiteral("Un\rDeux"))
                              .Int("Value", 0));
        AddControl<fw::EditField>(QStringLiteral("Field"))
            ->ApplyRecord(guitest::ControlRecord("EditField", QStringLiteral("Field"), 20, 40, 180, 22, "LTR",
                                                 QStringLiteral("Panel"), 1));
        AddControl<fw::Listbox>(QStringLiteral("List"))
            ->ApplyRecord(guitest::ControlRecord("Listbox", QStringLiteral("List"), 20, 70, 180, 130, "LTRB",
                                                 QStringLiteral("Panel"), 2));
        AddControl<fw::PushButton>(QStringLiteral("Wide"))
            ->ApplyRecord(guitest::ControlRecord("PushButton", QStringLiteral("Wide"), 220, 10, 170, 20, "LTR"));
    }
};

} // namespace

TEST(WindowLocks, ControlsOnAPanelPageKeepTheirDistancesToThePanel)
{
    FixedPanelWindow& window = fw::Shared<FixedPanelWindow>();
    window.SetWidth(600);  // +200
    window.SetHeight(400); // +100
    struct Case {
        const char* name;
        Geometry after;
    };
    const Case cases[] = {
        {"Panel", {10, 10, 200, 300}}, // fixed width, stretches down
        {"Field", {20, 40, 180, 22}},  // LTR inside a panel that kept its width
        {"List", {20, 70, 180, 230}},  // LTRB: follows the panel's height only
        {"Wide", {220, 10, 370, 20}},  // on the window: follows the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geometryOf(*window.FindControl(QString::fromLatin1(c.name))), c.after);
    }
    window.Close();
}

// A panel moved or resized in code (as a splitter does) takes its pages'
// controls along by their locks, and shows only what lies on it.
TEST(WindowLocks, ControlsOnAPanelPageFollowThePanelMovedInCode)
{
    FixedPanelWindow& window = fw::Shared<FixedPanelWindow>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kHangMs));
    fw::Control& panel = *window.FindControl("Panel");
    fw::Control& field = *window.FindControl("Field");
    panel.SetLeft(110);  // both edges 100 right
    panel.SetWidth(100); // the right edge back where it was
    EXPECT_EQ(geometryOf(field), (Geometry{120, 40, 80, 22})); // LTR: left edge with the panel's
    EXPECT_EQ(geometryOf(*window.FindControl("List")), (Geometry{120, 70, 80, 130}));
    panel.SetTop(60); // LTB panel: its top goes down, its bottom stays
    EXPECT_EQ(geometryOf(field), (Geometry{120, 90, 80, 22}));

    // Narrower than its page's controls: what lies beyond its edge can be
    // neither seen nor clicked.
    panel.SetWidth(60); // right edge at 170
    EXPECT_EQ(geometryOf(field), (Geometry{120, 90, 40, 22}));
    field.SetWidth(80); // reaching 200
    auto controlAt = [&](int x, int y) -> fw::Control* {
        for (QWidget* w = window.contentArea()->childAt(x, y); w; w = w->parentWidget())
            if (auto* c = qobject_cast<fw::Control*>(w))
                return c;
        return nullptr;
    };
    EXPECT_EQ(controlAt(150, 100), &field);
    EXPECT_NE(controlAt(185, 100), &field);
    // Wholly outside it, nothing shows.
    field.SetLeft(300);
    EXPECT_FALSE(field.isVisible());
    field.SetLeft(120);
    EXPECT_TRUE(field.isVisible());
    window.Close();
}

// A window with its frame (menu bar, title bar, borders) reaching past the
// available area is moved in and made smaller, and only then.
TEST(WindowFrame, FitFrameInArea)
{
    const QMargins frame(1, 39, 1, 5);
    const QRect screen(0, 22, 1024, 746);
    struct Case { const char* what; QRect content; QRect area; QRect fitted; };
    const Case cases[] = {
        {"inside already", {10, 80, 300, 200}, screen, {10, 80, 300, 200}},
        {"frame exactly on the area's edges", {1, 61, 1022, 702}, screen, {1, 61, 1022, 702}},
        {"title bar above the area", {0, 44, 1024, 724}, screen, {1, 61, 1022, 702}},
        {"past the right edge", {900, 100, 300, 200}, screen, {723, 100, 300, 200}},
        {"past the bottom edge", {50, 600, 300, 200}, screen, {50, 563, 300, 200}},
        {"larger than the area", {-50, -50, 5000, 5000}, screen, {1, 61, 1022, 702}},
        {"an area too small for any content", {0, 0, 100, 100}, {0, 0, 10, 10}, {1, 39, 8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fw::FitFrameInArea(c.content, frame, c.area), c.fitted);
    }
}

TEST_F(WindowTest, AUserResizeRaisesResizingAtEachStepAndResizedOnceItSettles)
{
    int resizing = 0;
    int resized = 0;
    window->Resizing = [&] { ++resizing; };
    window->Resized = [&] { ++resized; };
    // Through the window system, as a drag of the window's corner does.
    window->resize(450, 300 + window->menuBarHeight());
    window->resize(520, 340 + window->menuBarHeight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return resized > 0; }, testsupport::kHangMs));
    EXPECT_GE(resizing, 1);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(window->Width(), 520);
    EXPECT_EQ(window->Height(), 340);
    EXPECT_EQ(geometryOf(window->Ctl<fw::PushButton>("ButtonOK")), (Geometry{420, 300, 80, 20}));
}

TEST_F(WindowTest, SizeLimitsHoldForCodeAndScreenPlacementIsContentBased)
{
    window->SetWidth(10);
    EXPECT_EQ(window->Width(), 64);
    window->SetWidth(40000);
    EXPECT_EQ(window->Width(), 32000);
    window->SetWidth(400);
    window->SetLeft(fw::Screen(0).AvailableLeft);
    window->SetTop(fw::Screen(0).AvailableTop + 22);
    EXPECT_EQ(window->Left(), 0);
    EXPECT_EQ(window->Top(), 44);
    EXPECT_EQ(fw::Screen(0).AvailableHeight, 1002);
}

TEST_F(WindowTest, TheSharedInstanceIsRebuiltAfterClose)
{
    const int builds = TestWindow::builds;
    EXPECT_EQ(&fw::Shared<TestWindow>(), window);
    EXPECT_EQ(TestWindow::builds, builds); // asking again builds nothing

    QPointer<TestWindow> old(window);
    window->Close();
    EXPECT_EQ(fw::SharedIfOpen<TestWindow>(), nullptr);
    TestWindow& fresh = fw::Shared<TestWindow>();
    EXPECT_NE(&fresh, old.data());
    EXPECT_EQ(TestWindow::builds, builds + 1);
    EXPECT_EQ(fresh.events, QStringList{"Window.Open"});
    EXPECT_EQ(fresh.Ctl<fw::TabPanel>("TabPanelA").Value(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, testsupport::kHangMs)); // the closed one is destroyed
    window = &fresh;
}

TEST_F(WindowTest, ShowModalReturnsOnlyOnceTheWindowHasClosed)
{
    bool closedBeforeReturn = false;
    window->Ctl<fw::PushButton>("ButtonOK").Action = [&] {
        window->events << "ok";
        window->Close();
    };
    QPointer<TestWindow> w(window);
    QObject::connect(window, &fw::Window::closed, [&] { closedBeforeReturn = true; });
    fw::testing::ModalAnswerer answer(QStringLiteral("OK"));
    window->ShowModal();
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(answer.windowName(), QStringLiteral("TestWindow"));
    EXPECT_TRUE(closedBeforeReturn);
    EXPECT_TRUE(w.isNull() || w->IsClosed());
    EXPECT_EQ(fw::SharedIfOpen<TestWindow>(), nullptr);
}

TEST_F(WindowTest, ReturnPressesTheDefaultButton)
{
    fw::EditField& field = window->Ctl<fw::EditField>("FieldA");
    window->activateWindow();
    field.lineEdit()->setFocus();
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->events.filter("ButtonOK"), QStringList{"ButtonOK.Action"});
}

// A default button given the controls it takes Return from is pressed by a
// Return in those only; elsewhere Return stays with the focused control.
TEST_F(WindowTest, ADefaultButtonTakesReturnOnlyFromItsControls)
{
    fw::EditField& field = window->Ctl<fw::EditField>("FieldA");
    fw::PushButton& ok = window->Ctl<fw::PushButton>("ButtonOK");
    ok.SetDefaultKeyFrom({&field});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kHangMs));

    window->Ctl<fw::TabPanel>("TabPanelA").SetValue(1);
    QWidget* list = window->Ctl<fw::Listbox>("ListB").focusProxy();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(window->events.filter("ButtonOK"), QStringList());

    window->Ctl<fw::TabPanel>("TabPanelA").SetValue(0);
    field.lineEdit()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field.lineEdit());
    // Later than the last release, as a hand types: a press at that very
    // instant counts as a repeat.
    QTest::qWait(5);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(window->events.filter("ButtonOK"), QStringList{"ButtonOK.Action"});
}

namespace {

// Event times, always later than the one before.
quint64 Now()
{
    static quint64 now = 1000;
    return now += 100;
}

void SendKey(QWidget* to, QEvent::Type type, Qt::Key key, const QString& text, bool autoRepeat,
             quint64 time = 0)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    event.setTimestamp(time ? time : Now());
    QApplication::sendEvent(to, &event);
}

// How a held key's repeats arrive: flagged as auto-repeats, or (X11 without
// detectable auto-repeat) as a release and a press at one same instant.
enum class Repeats { Flagged, ReleaseAndPress };

void SendRepeat(QWidget* to, Qt::Key key, const QString& text, Repeats repeats)
{
    if (repeats == Repeats::Flagged) {
        SendKey(to, QEvent::KeyPress, key, text, true);
        return;
    }
    const quint64 time = Now();
    SendKey(to, QEvent::KeyRelease, key, text, false, time);
    SendKey(to, QEvent::KeyPress, key, text, false, time);
}

// A key held down: its press, a few repeats, then its release.
void HoldKey(QWidget* to, Qt::Key key, Repeats repeats)
{
    SendKey(to, QEvent::KeyPress, key, QString(), false);
    for (int i = 0; i < 3; ++i)
        SendRepeat(to, key, QString(), repeats);
    SendKey(to, QEvent::KeyRelease, key, QString(), false);
}

} // namespace

// A default or cancel button acts once per fresh press, whether the key
// reaches the window through a field or the focused button itself.
TEST_F(WindowTest, DefaultAndCancelButtonsIgnoreAutoRepeat)
{
    fw::PushButton& ok = window->Ctl<fw::PushButton>("ButtonOK");
    ok.SetCancel(true);
    QLineEdit* field = window->Ctl<fw::EditField>("FieldA").lineEdit();
    QPushButton* button = ok.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    struct Case {
        QWidget* to;
        Qt::Key key;
    };
    const Case cases[] = {
        {field, Qt::Key_Return}, {field, Qt::Key_Enter}, {field, Qt::Key_Escape},
        {button, Qt::Key_Return}, {button, Qt::Key_Escape},
    };
    int expected = 0;
    for (Repeats repeats : {Repeats::Flagged, Repeats::ReleaseAndPress}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            HoldKey(c.to, c.key, repeats);
            EXPECT_EQ(window->events.filter("ButtonOK").size(), ++expected);
        }
    }
}

// A key that went down in a modal window, which closed on it: its
// auto-repeats and its release never type or press anything in the window
// below; the next fresh press there acts as usual.
TEST_F(WindowTest, KeysBegunInAModalWindowNeverActInTheWindowBelow)
{
    fw::EditField& field = window->Ctl<fw::EditField>("FieldA");
    const QString before = field.Text();
    field.lineEdit()->end(false);
    auto* modal = new fw::Window(QStringLiteral("ModalWindow"));
    modal->ApplyRecord(guitest::WindowRecord(200, 100, QStringLiteral("Modal"), false));
    modal->Build();
    QTimer::singleShot(0, modal, [modal] {
        SendKey(modal, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"), false);
        SendKey(modal, QEvent::KeyPress, Qt::Key_Y, QStringLiteral("y"), false);
        modal->Close();
    });
    modal->ShowModal();

    for (Repeats repeats : {Repeats::Flagged, Repeats::ReleaseAndPress}) {
        for (int i = 0; i < 3; ++i) {
            SendRepeat(field.lineEdit(), Qt::Key_Return, QStringLiteral("\r"), repeats);
            SendRepeat(field.lineEdit(), Qt::Key_Y, QStringLiteral("y"), repeats);
        }
    }
    SendKey(field.lineEdit(), QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"), false);
    SendKey(field.lineEdit(), QEvent::KeyRelease, Qt::Key_Y, QStringLiteral("y"), false);
    EXPECT_EQ(field.Text(), before);
    EXPECT_TRUE(window->events.filter("ButtonOK").isEmpty());

    SendKey(field.lineEdit(), QEvent::KeyPress, Qt::Key_Y, QStringLiteral("y"), false);
    EXPECT_EQ(field.Text(), before + "y");
}

// --- menus ---------------------------------------------------------------------

namespace {

// File (Quit Cmd+Q) and Edit (a plain item Cmd+K) on the application's bar.
struct MenuFixture {
    MenuFixture()
    {
        bar = new fw::MenuBar;
        auto* file = new fw::MenuItem;
        file->SetName("FileMenu");
        file->SetText("&File");
        bar->Append(file);
        auto* quit = new fw::QuitMenuItem;
        quit->SetName("FileQuit");
        quit->SetText("&Quit");
        quit->SetKeyboardShortcut("Cmd+Q");
        bar->Child("FileMenu")->Append(quit);
        auto* edit = new fw::MenuItem;
        edit->SetName("EditMenu");
        edit->SetText("&Edit");
        bar->Append(edit);
        auto* item = new fw::MenuItem;
        item->SetName("EditThing");
        item->SetText("Thing");
        item->SetKeyboardShortcut("Cmd+K");
        bar->Child("EditMenu")->Append(item);
        app.SetMenuBar(bar);
        fw::Application::SetQuitHandlerForTesting([this](int code) { quits.push_back(code); });
    }
    ~MenuFixture()
    {
        fw::Application::SetQuitHandlerForTesting(nullptr);
        app.SetMenuBar(nullptr);
        delete bar;
    }
    fw::Application app;
    fw::MenuBar* bar = nullptr;
    std::vector<int> quits;
};

} // namespace

TEST(WindowMenus, MenusComeFromTheSharedBarAndHandlersAreBoundByName)
{
    MenuFixture menus;
    TestWindow& w = fw::Shared<TestWindow>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    ASSERT_NE(w.menuBarWidget(), nullptr);
    EXPECT_GT(w.menuBarHeight(), 0);
    // The content area keeps its design size below the bar.
    EXPECT_EQ(w.contentArea()->geometry(), QRect(0, w.menuBarHeight(), 400, 300));
    EXPECT_EQ(menus.bar->FindItem("FileQuit")->action()->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(menus.bar->FindItem("FileQuit")->Kind(), fw::MenuItemKind::Quit);

    QStringList calls;
    w.AddMenuHandler("FileQuit", [&] {
        calls << "window";
        return false; // the framework goes on with quitting
    });
    menus.app.AddMenuHandler("FileQuit", [&] {
        calls << "app";
        return false;
    });
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fw::Window::MenuTarget() == &w; }, testsupport::kHangMs));
    menus.bar->FindItem("FileQuit")->action()->trigger();
    EXPECT_EQ(calls, (QStringList{"window", "app"}));
    EXPECT_EQ(menus.quits, std::vector<int>{0});

    // A handler returning true ends the item's handling.
    calls.clear();
    w.AddMenuHandler("FileQuit", [&] {
        calls << "window";
        return true;
    });
    menus.bar->FindItem("FileQuit")->action()->trigger();
    EXPECT_EQ(calls, QStringList{"window"});
    EXPECT_EQ(menus.quits.size(), 1u);

    // A caption changed on the shared item shows in the window's menu.
    menus.bar->FindItem("EditThing")->SetText("Autre");
    QMenu* edit = w.menuBarWidget()->findChild<QMenu*>("EditMenu");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->actions().at(0)->text(), QStringLiteral("Autre"));
    w.Close();
}

TEST(WindowMenus, EnableMenuItemsComesBeforeAMenuOpensAndBeforeAShortcutActs)
{
    MenuFixture menus;
    TestWindow& w = fw::Shared<TestWindow>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    QStringList order;
    w.EnableMenuItems = [&] {
        order << "enable";
        menus.bar->FindItem("EditThing")->SetEnabled(true);
    };
    w.AddMenuHandler("EditThing", [&] {
        order << "handler";
        return true;
    });

    // Becoming active (again, after another window had the focus).
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, testsupport::kHangMs));
    order.clear();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, testsupport::kHangMs));
    EXPECT_EQ(order, QStringList{"enable"});

    // Opening a menu.
    order.clear();
    QMenu* edit = w.menuBarWidget()->findChild<QMenu*>("EditMenu");
    ASSERT_NE(edit, nullptr);
    edit->popup(QPoint(0, 0));
    EXPECT_EQ(order, QStringList{"enable"});
    edit->hide();

    // A shortcut: the enabling event first, then the handler.
    order.clear();
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(order, (QStringList{"enable", "handler"}));

    // An item disabled by the enabling event does not act.
    order.clear();
    w.EnableMenuItems = [&] {
        order << "enable";
        menus.bar->FindItem("EditThing")->SetEnabled(false);
    };
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(order, QStringList{"enable"});
    w.Close();
}

TEST(Applier, EveryEntryARecordCarriesHasASetterAndOrderDecides)
{
    // What each class's records carry; every name is applied or knowingly ignored.
    const QStringList common = {"Name", "Index", "Left", "Top", "Width", "Height", "LockLeft", "LockTop",
                                "LockRight", "LockBottom", "TabPanelIndex", "Visible", "HelpTag",
                                "AutoDeactivate", "Enabled", "InitialParent", "TabIndex", "TabStop"};
    const QStringList text = {"TextFont", "TextSize", "Bold", "Italic", "Underline"};
    const std::vector<std::pair<QByteArray, QStringList>> classes = {
        {"TabPanel", text + QStringList{"TabDefinition", "SmallTabs", "Value"}},
        {"EditField", text + QStringList{"Border", "Multiline", "ScrollbarHorizontal", "ScrollbarVertical", "Styled",
                                         "Password", "UseFocusRing", "TextColor", "BackColor", "Format", "Text",
                                         "Mask", "ReadOnly", "LimitText", "AcceptTabs", "Alignment", "DataSource",
                                         "DataField"}},
        {"BevelButton", text + QStringList{"Caption", "CaptionAlign", "CaptionPlacement", "CaptionDelta", "IconAlign",
                                           "IconDX", "IconDY", "Bevel", "HasMenu", "Value", "MenuValue",
                                           "ButtonType", "AcceptFocus"}},
        {"Canvas", {"UseFocusRing", "AcceptFocus", "AcceptTabs", "EraseBackground"}},
        {"ScrollBar", {"Minimum", "Value", "Maximum", "LineStep", "PageStep", "LiveScroll", "AcceptFocus"}},
        {"Rectangle", {"FillColor", "BorderWidth", "TopLeftColor", "BottomRightColor"}},
        {"PushButton", text + QStringList{"Caption", "Default", "Cancel"}},
        {"StaticText", text + QStringList{"Text", "TextAlign", "TextColor", "Multiline", "DataSource", "DataField"}},
        {"Listbox", text + QStringList{"Border", "ColumnCount", "ColumnWidths", "HasHeading", "UseFocusRing",
                                       "InitialValue", "HeadingIndex", "ScrollbarHorizontal", "ScrollBarVertical",
                                       "GridLinesHorizontal", "GridLinesVertical", "DefaultRowHeight",
                                       "_ScrollWidth", "_ScrollOffset", "Hierarchical", "EnableDrag",
                                       "EnableDragReorder", "RequiresSelection", "SelectionType",
                                       "ColumnsResizable", "AutoHideScrollbars", "DataSource", "DataField"}},
        {"PopupMenu", text + QStringList{"InitialValue", "ListIndex", "DataSource", "DataField"}},
        {"CheckBox", text + QStringList{"Caption", "Value", "DataSource", "DataField"}},
        {"RadioButton", text + QStringList{"Caption", "Value"}},
    };
    for (const auto& [className, own] : classes) {
        for (const QString& name : common + own)
            EXPECT_TRUE(fw::HasSetter(className, name.toLatin1())) << className.constData() << "." << name.toStdString();
    }
    EXPECT_FALSE(fw::HasSetter("Rectangle", "Caption"));

    // Entries apply in record order: a later InitialValue replaces the rows
    // and with them the row chosen before it.
    fw::Window window(QStringLiteral("OrderWindow"));
    auto* popup = window.AddControl<fw::PopupMenu>("P");
    popup->ApplyRecord(fw::RecordBuilder("PopupMenu").Str("InitialValue", "a\rb").Int("ListIndex", 1));
    EXPECT_EQ(popup->Text(), QStringLiteral("b"));
    popup->ApplyRecord(fw::RecordBuilder("PopupMenu").Int("ListIndex", 1).Str("InitialValue", "c\rd"));
    EXPECT_EQ(popup->ListIndex(), -1);
    EXPECT_EQ(popup->List(1), QStringLiteral("d"));
    // Tab captions travel in the byte form separated by carriage returns.
    auto* tabs = window.AddControl<fw::TabPanel>("T");
    tabs->ApplyRecord(fw::RecordBuilder("TabPanel").Str("TabDefinition", "HD\rArchives").Int("Value", 1));
    EXPECT_EQ(tabs->TabCount(), 2);
    EXPECT_EQ(tabs->Value(), 1);
}

TEST(WindowKeyboard, TabMovesThroughTheControlsByTabIndex)
{
    auto* w = new fw::Window(QStringLiteral("TabOrderWindow"));
    w->ApplyRecord(guitest::WindowRecord(300, 120, QStringLiteral("Order")));
    // Made in the opposite of their keyboard order.
    const int tabIndex[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("Field%1").arg(i);
        w->AddControl<fw::EditField>(name)->ApplyRecord(
            guitest::ControlRecord("EditField", name, 10, 10 + 30 * i, 100, 22, "LT").Int("TabIndex", tabIndex[i]));
    }
    w->Build();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, testsupport::kHangMs));
    auto editor = [&](int i) { return w->Ctl<fw::EditField>(QStringLiteral("Field%1").arg(i)).lineEdit(); };
    editor(2)->setFocus();
    QStringList visited;
    for (int step = 0; step < 3; ++step) {
        visited << QApplication::focusWidget()->parentWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QStringList{"Field2", "Field1", "Field0"}));
    w->Close();
}

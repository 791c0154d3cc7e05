/*
 * Checks the application object against the real menu bar and windows: its menu handlers, the
 * settings file kept in the application folder, fitting a picture into a canvas or into another
 * picture's size, and the About and Preferences windows. Every test takes the one shared
 * application from testapp::TheTestApp(), so values in Globals and windows left open carry over
 * from one test to the next. The tests that touch files or windows make a testapp::AppFolder
 * before they take the application. Windows opened along the way are closed before each test ends.
 */
#include "app/app.h"
#include "app/menubar1.h"
#include "app/preferences.h"
#include "app/testapp.h"
#include "dialogs/wabout.h"
#include "dialogs/wpreferences.h"
#include "framework/canvas.h"
#include "framework/menu.h"
#include "framework/nilobject.h"
#include "framework/testing.h"
#include "framework/window.h"
#include "support/hangbound.h"

#include <QAction>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The grey that fitting leaves around a picture; it is the application's GrisMoyen, 0x575757,
// checked in the first test.
const QColor kGrey(0x57, 0x57, 0x57);

// A 32-bit picture of one colour, so that a probe tells a picture pixel from the grey by its
// colour alone.
fw::PicturePtr Filled(int w, int h, QColor color)
{
    fw::PicturePtr p = fw::NewPicture(w, h, 32);
    p->image().fill(color);
    return p;
}

// A window with one canvas, for fitting into.
class CanvasHost : public fw::Window {
public:
    CanvasHost() : fw::Window(QStringLiteral("CanvasHost")) {}
    fw::Canvas* canvas = nullptr;

protected:
    void CreateControls() override
    {
        // 200 x 200 is the square the worked cases below are measured against; later steps resize
        // it.
        canvas = AddControl<fw::Canvas>(QStringLiteral("Canvas1"));
        canvas->SetBounds(0, 0, 200, 200);
    }
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AppObject, StartsWithItsMenuBarAndHandlers)
{
    App& app = testapp::TheTestApp();
    EXPECT_EQ(&TheApp(), &app);
    EXPECT_EQ(app.MenuBar(), &MenuBar1::Shared());
    EXPECT_EQ(app.GrisMoyen.rgb, 0x575757u);
    EXPECT_EQ(app.ImageOuverte, nullptr);
    EXPECT_TRUE(app.HasMenuHandler("EditPreferences"));
    EXPECT_TRUE(app.HasMenuHandler("AppleAboutApplication"));
    // The Quit item has no application handler of its own.
    EXPECT_FALSE(app.HasMenuHandler("FileQuit"));
}

TEST(MenuBar, MenusAndItemsInOrder)
{
    MenuBar1& bar = MenuBar1::Shared();
    EXPECT_EQ(&bar, &MenuBar1::Shared());
    // A File menu and an Edit menu, in that order; the tables below give each one's items from top
    // to bottom.
    ASSERT_EQ(bar.Count(), 2);
    struct Row { const char* name; const char* text; const char* shortcut; fw::MenuItemKind kind; };
    const std::vector<Row> file = {{"FileQuit", "&Quit", "Cmd+Q", fw::MenuItemKind::Quit}};
    const std::vector<Row> edit = {
        {"EditUndo", "&Undo", "Cmd+Z", fw::MenuItemKind::Normal},
        {"UntitledMenu1", "-", "", fw::MenuItemKind::Normal},
        {"EditCut", "Cu&t", "Cmd+X", fw::MenuItemKind::Normal},
        {"EditCopy", "&Copy", "Cmd+C", fw::MenuItemKind::Normal},
        {"EditPaste", "&Paste", "Cmd+V", fw::MenuItemKind::Normal},
        {"EditClear", "&Delete", "", fw::MenuItemKind::Normal},
        {"UntitledMenu0", "-", "", fw::MenuItemKind::Normal},
        {"EditSelectAll", "Select &All", "Cmd+A", fw::MenuItemKind::Normal},
        {"UntitledSeparator", "-", "", fw::MenuItemKind::Normal},
        {"EditPreferences", "Preferences", "", fw::MenuItemKind::Preferences},
        {"AppleAboutApplication", "About", "", fw::MenuItemKind::About},
    };
    struct Menu { const char* name; const char* text; const std::vector<Row>* rows; };
    const Menu menus[] = {{"FileMenu", "&File", &file}, {"EditMenu", "&Edit", &edit}};
    for (int m = 0; m < 2; ++m) {
        fw::MenuItem* menu = bar.Item(m);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Name(), menus[m].name);
        EXPECT_EQ(menu->Text(), menus[m].text);
        ASSERT_EQ(menu->Count(), int(menus[m].rows->size()));
        for (int i = 0; i < menu->Count(); ++i) {
            const Row& row = (*menus[m].rows)[std::size_t(i)];
            fw::MenuItem* item = menu->Item(i);
            // Names the item in any failure, since the rows are all checked by one loop.
            SCOPED_TRACE(row.name);
            EXPECT_EQ(item->Name(), row.name);
            EXPECT_EQ(item->Text(), row.text);
            EXPECT_EQ(item->KeyboardShortcut(), row.shortcut);
            EXPECT_EQ(item->Kind(), row.kind);
            EXPECT_TRUE(item->AutoEnable());
        }
    }
}

TEST(AppObject, PreferencesFileInTheApplicationFolder)
{
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();

    // No file: nothing changes.
    Globals::TaillePolice = 21;
    // With no settings file, a read leaves the values in memory as they were and creates no file.
    app.LecturePreferences();
    EXPECT_EQ(Globals::TaillePolice, 21);
    EXPECT_FALSE(QFile::exists(folder.preferencesPath()));

    // The first write creates it from the values in memory...
    Globals::LangueCompilation = "english";
    Globals::LargeurHauteurMiniatures = 128;
    Globals::TaillePolice = 9;
    app.EnregistrerPreferences();
    // The file holds exactly the encoding of the values in memory at the time of the write.
    EXPECT_EQ(ReadAll(folder.preferencesPath()), preferences::Encode(preferences::FromGlobals()));

    // ...and a read gives them back, replacing what memory holds.
    Globals::LangueCompilation = "french";
    Globals::CouleurMotif = fw::Color(0x123456);
    app.LecturePreferences();
    EXPECT_EQ(Globals::LangueCompilation, "english");
    // The colour set after the write is replaced by the one the file holds.
    EXPECT_EQ(Globals::CouleurMotif.rgb, 0xFF0000u);
    EXPECT_EQ(Globals::LargeurHauteurMiniatures, 128);
}

TEST(PictureFitting, IntoACanvas)
{
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();
    CanvasHost& host = fw::Shared<CanvasHost>();
    const QColor red(255, 0, 0);

    struct Probe { int x, y; bool grey; };
    struct Case { int pW, pH; std::vector<Probe> probes; };
    // Worked cases for 200 x 200: 400 x 300 halves to 200 x 150, so picture rows 25 to 174 with 25
    // grey rows above and below. 300 x 400 gives columns 25 to 174 in the same way. 50 x 25 grows
    // fourfold to 200 x 100, rows 50 to 149. 400 x 400 fills the canvas. 301 x 400 gives a picture
    // 151 columns wide, so its 49 grey columns are split 25 on the left and 24 on the right.
    const std::vector<Case> cases = {
        {400, 300, {{100, 24, true}, {100, 25, false}, {100, 174, false}, {100, 175, true}, {0, 100, false}}},
        {300, 400, {{24, 100, true}, {25, 100, false}, {174, 100, false}, {175, 100, true}}},
        {50, 25, {{100, 49, true}, {100, 50, false}, {100, 149, false}, {100, 150, true}}},
        {400, 400, {{0, 0, false}, {199, 199, false}}},
        // 25 grey columns on the left, 24 on the right.
        {301, 400, {{24, 100, true}, {25, 100, false}, {175, 100, false}, {176, 100, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pW << "x" << c.pH);
        const fw::PicturePtr source = Filled(c.pW, c.pH, red);
        app.AjusterImagePleinEcranCanvas(source, host.canvas);
        const fw::PicturePtr backdrop = host.canvas->Backdrop();
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->Width(), 200);
        EXPECT_EQ(backdrop->Height(), 200);
        for (const Probe& p : c.probes)
            EXPECT_EQ(backdrop->image().pixelColor(p.x, p.y), p.grey ? kGrey : red) << p.x << "," << p.y;
        EXPECT_EQ(source->Width(), c.pW); // the source is left as it was
        EXPECT_FALSE(source->HasMask());
    }

    // 3 x 1 in 10 x 10: four grey rows above, two below.
    host.canvas->SetBounds(0, 0, 10, 10);
    app.AjusterImagePleinEcranCanvas(Filled(3, 1, red), host.canvas);
    const QImage small = host.canvas->Backdrop()->image();
    // Column 5 crosses the picture: red in rows 4 to 7, grey elsewhere.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(small.pixelColor(5, y), (y >= 4 && y < 8) ? red : kGrey) << y;

    // 7 x 7 in 29 x 29 is scaled one pixel too large: no grey anywhere.
    host.canvas->SetBounds(0, 0, 29, 29);
    app.AjusterImagePleinEcranCanvas(Filled(7, 7, red), host.canvas);
    // Both corners are red, so the scaled picture covers the whole canvas.
    EXPECT_EQ(host.canvas->Backdrop()->image().pixelColor(28, 28), red);
    EXPECT_EQ(host.canvas->Backdrop()->image().pixelColor(0, 0), red);

    // Nothing to fit: the canvas keeps its backdrop.
    const fw::PicturePtr before = host.canvas->Backdrop();
    // A zero-width canvas leaves nothing to draw into.
    host.canvas->SetBounds(0, 0, 0, 29); // squeezed to nothing by its window
    app.AjusterImagePleinEcranCanvas(Filled(7, 7, red), host.canvas);
    EXPECT_EQ(host.canvas->Backdrop(), before);
    // A null picture or a null canvas throws, and neither call touches the backdrop.
    EXPECT_THROW(app.AjusterImagePleinEcranCanvas(nullptr, host.canvas), fw::NilObjectException);
    EXPECT_THROW(app.AjusterImagePleinEcranCanvas(Filled(2, 2, red), nullptr), fw::NilObjectException);
    EXPECT_EQ(host.canvas->Backdrop(), before);
    // Closes the shared host window once all the cases are done.
    host.Close();
}

TEST(PictureFitting, IntoAnotherPicturesSizeWithTheMask)
{
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();
    // 640 x 480 into 64 x 64 scales by a tenth to 64 x 48, centred: it covers rows 8 to 55 and
    // leaves eight rows above and below.
    const fw::PicturePtr picture1 = Filled(640, 480, QColor(0, 0, 255));
    // A mid-grey mask: half transparent wherever the picture lands.
    picture1->Mask(true)->image().fill(QColor(128, 128, 128));
    const fw::PicturePtr picture2 = Filled(64, 64, QColor(0, 255, 0));

    const fw::PicturePtr result = app.AjusterImage1DansImage2(picture1, picture2);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Width(), 64);
    EXPECT_EQ(result->Height(), 64);
    ASSERT_TRUE(result->HasMask());
    const QImage mask = result->Mask(false)->image();
    // A new picture's mask gives the value that rows outside the fitted picture must keep.
    const QImage fresh = fw::NewPicture(64, 64, 32)->Mask(true)->image();
    for (int y : {0, 7, 56, 63})
        EXPECT_EQ(mask.pixelColor(32, y), fresh.pixelColor(32, y)) << y; // rows outside keep a new mask's value
    for (int y : {8, 32, 55})
        EXPECT_NEAR(mask.pixelColor(32, y).red(), 128, 2) << y;
    // Picture 2 is only measured.
    EXPECT_EQ(picture2->image().pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_FALSE(picture2->HasMask());

    // A picture 1 without a mask has one afterwards.
    const fw::PicturePtr plain = Filled(10, 5, Qt::red);
    ASSERT_FALSE(plain->HasMask());
    app.AjusterImage1DansImage2(plain, picture2);
    // Fitting gives picture 1 a mask as a side effect.
    EXPECT_TRUE(plain->HasMask());

    EXPECT_THROW(app.AjusterImage1DansImage2(nullptr, picture2), fw::NilObjectException);
    EXPECT_THROW(app.AjusterImage1DansImage2(plain, nullptr), fw::NilObjectException);
}

TEST(AppObject, PreferencesAndAboutWorkBeforeTheMainWindow)
{
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();

    // About shows the same window again rather than a second one.
    EXPECT_FALSE(app._AppleAboutApplication_Action());
    WAbout* about = fw::SharedIfOpen<WAbout>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(app.RunMenuHandler("AppleAboutApplication"));
    EXPECT_EQ(fw::SharedIfOpen<WAbout>(), about);
    about->Close();

    // Preferences is modal: the handler returns once the window has closed.
    fw::testing::ModalAnswerer answer(QStringLiteral("OK"));
    EXPECT_FALSE(app.RunMenuHandler("EditPreferences"));
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(answer.windowName(), "WPreferences");
    // Once it has been answered, the Preferences window is no longer open.
    EXPECT_EQ(fw::SharedIfOpen<WPreferences>(), nullptr);
    EXPECT_TRUE(QFile::exists(folder.preferencesPath())); // its OK saved the settings
}

TEST(AppObject, MenuItemsReachTheApplicationHandlers)
{
    testapp::AppFolder folder;
    testapp::TheTestApp();
    fw::MenuItem* about = MenuBar1::Shared().FindItem("AppleAboutApplication");
    ASSERT_NE(about, nullptr);
    ASSERT_NE(about->action(), nullptr);
    // The handler runs through the menu item's QAction, so the window is waited for rather than
    // expected at once.
    about->action()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return fw::SharedIfOpen<WAbout>() != nullptr; }, testsupport::kHangMs));
    WAbout* window = fw::SharedIfOpen<WAbout>();
    about->action()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isVisible(); }, testsupport::kHangMs));
    // A second trigger only has to make the same window visible again.
    EXPECT_EQ(fw::SharedIfOpen<WAbout>(), window); // no second About window
    window->Close();
}

namespace {

// Which windows the application holds blocked behind a modal one.
class BlockWatch : public QObject {
public:
    // Watches the events of every object in the application, not just those of one window.
    BlockWatch() { qApp->installEventFilter(this); }
    // A window never blocked or unblocked counts as not blocked.
    bool blocked(const QObject* window) const { return blocked_.value(window); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked_[watched] = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked_[watched] = false;
        // Returning false passes every event on, so watching changes nothing.
        return false;
    }

private:
    QHash<const QObject*, bool> blocked_;
};

} // namespace

// Chosen from the modal Preferences window's own Edit menu, About comes up in
// front of it and takes input, whether it was open already or not; it stays
// open once Preferences has closed.
TEST(AppObject, AboutFromTheModalPreferencesComesUpUsable)
{
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();
    BlockWatch watch;
    // The same steps run once with About closed beforehand and once with it already open.
    for (bool alreadyOpen : {false, true}) {
        SCOPED_TRACE(alreadyOpen ? "About open before" : "About not open");
        if (alreadyOpen)
            app._AppleAboutApplication_Action();
        bool chosen = false;
        // A zero timer fires only inside the modal run that RunMenuHandler starts, while
        // Preferences is showing.
        QTimer::singleShot(0, [&] {
            WPreferences* prefs = fw::SharedIfOpen<WPreferences>();
            ASSERT_NE(prefs, nullptr);
            MenuBar1::Shared().FindItem("AppleAboutApplication")->action()->trigger();
            chosen = true;
            WAbout* about = fw::SharedIfOpen<WAbout>();
            ASSERT_NE(about, nullptr);
            EXPECT_TRUE(about->isVisible());
            EXPECT_FALSE(watch.blocked(about));
            // The window system keeps a window in front of the one it belongs to.
            ASSERT_NE(about->windowHandle(), nullptr);
            // About belongs to the Preferences window, which keeps it in front of the modal
            // window.
            EXPECT_EQ(about->windowHandle()->transientParent(), prefs->windowHandle());
            // Closing Preferences ends the modal run, so the handler call below returns.
            prefs->Close();
        });
        app.RunMenuHandler("EditPreferences");
        // Proves that the timer ran and that About was chosen while Preferences was modal.
        EXPECT_TRUE(chosen);
        WAbout* about = fw::SharedIfOpen<WAbout>();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible());
        EXPECT_FALSE(watch.blocked(about));
        about->Close();
    }
}

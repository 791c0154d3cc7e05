/*
 * Drives the real main window through the MainWindowTest fixture: opening geometry, the sixty
 * controls built from the design, localisation and font sizes, saved preferences, the archives
 * list, splitter layout and drags, and the drawn contrast of the tabs. Helpers read the
 * preferences file back, snapshot each control's box, find the control a point in the content area
 * reaches, and scan for page controls reachable outside their panel. Many tests write a settings
 * file into appFolder before Open, so the window reads it while opening. A test that opens the
 * window several times closes it before the next pass. Tab colours come from a grab of the tab
 * bar, compared by relative-luminance contrast.
 */
#include "mainwindow/windowtest.h"

#include "app/menubar1.h"
#include "app/preferences.h"
#include "app/resources.h"
#include "app/traduction.h"
#include "controls/canvasavecimage.h"
#include "controls/classseparateurvertical.h"
#include "framework/records.h"
#include "mainwindow/design.h"
#include "mainwindow/layoutmath.h"
#include "support/hangbound.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

using namespace windowtest;

namespace {

preferences::SavedSettings ReadSavedSettings(const QString& folder)
{
    preferences::SavedSettings s;
    // -99 names no tab, so a file without the tab entry, or one that fails to read, leaves a value
    // the tab comparisons reject; ReadFile's result is not checked.
    s.onglet = -99;
    preferences::ReadFile(folder + "/" + preferences::FileName(), s);
    return s;
}

int ControlTop(fw::Control& c) { return c.Top(); }

std::map<QString, mainwindow::Box> LayoutOf(const WindowPrincipale& w)
{
    // Keyed by name, so two controls sharing a name would leave only the last box.
    std::map<QString, mainwindow::Box> boxes;
    for (const QPointer<fw::Control>& c : w.Controls())
        boxes[c->Name()] = {c->Left(), c->Top(), c->Width(), c->Height()};
    return boxes;
}

// The control that a click at a point of the content area reaches.
fw::Control* ControlAt(const WindowPrincipale& w, const QPoint& p)
{
    // childAt returns the deepest widget under the point; walking up its parents finds the nearest
    // enclosing Control, so a click on a control's inner widget counts as that control. Bare
    // background gives null.
    for (QWidget* wd = w.contentArea()->childAt(p); wd; wd = wd->parentWidget())
        if (auto* c = qobject_cast<fw::Control*>(wd))
            return c;
    return nullptr;
}

// Names of the page controls that can be seen or clicked outside their panel.
std::string PageControlsOutsideTheirPanels(const WindowPrincipale& w)
{
    QStringList outside;
    const QSize area = w.contentArea()->size();
    // Samples every second pixel in both directions, so a region narrower than two pixels can fall
    // between samples.
    for (int y = 0; y < area.height(); y += 2) {
        for (int x = 0; x < area.width(); x += 2) {
            fw::Control* c = ControlAt(w, QPoint(x, y));
            const fw::TabPanel* panel = c ? c->ParentPanel() : nullptr;
            // Only controls with a parent panel count, and only at points outside that panel's
            // rectangle; controls on no panel are ignored, and each name is listed once.
            if (panel && !QRect(panel->Left(), panel->Top(), panel->Width(), panel->Height()).contains(x, y)
                && !outside.contains(c->Name()))
                outside << c->Name();
        }
    }
    // Names are joined with spaces, so an empty string means every control stayed inside, and a
    // failure lists the offenders.
    return outside.join(' ').toStdString();
}

// WCAG contrast ratio of two colours (1 to 21).
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Turns an sRGB channel into linear light: a straight division at or below 0.04045, the
        // power curve above it.
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 added to both sides keeps the ratio finite for black: white on black gives 1.05 /
    // 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A tab as drawn: its colour is the commonest inside its border, its
// caption's contrast that of the pixel there that stands out most from it.
struct DrawnTab {
    QColor colour;
    double captionContrast = 0;
};

DrawnTab Drawn(QTabBar& bar, int index)
{
    // Renders the bar as it is now, so each call must come after the panel's value changes.
    const QImage image = bar.grab().toImage();
    // The three-pixel inset keeps the tab's border out of the counts; clipping to the image makes
    // a tab off the image an empty rectangle.
    const QRect inside = bar.tabRect(index).adjusted(3, 3, -3, -3) & image.rect();
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    // An empty region gives a default DrawnTab with an invalid colour and contrast 0, which fails
    // the 4.5 check.
    if (counts.empty())
        return {};
    // The commonest pixel is taken as the tab's fill; on a tie, max_element keeps the first in
    // QRgb key order.
    const QRgb tab = std::max_element(counts.begin(), counts.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    // Starts at 1, a colour's contrast with itself, so a tab drawn in one colour only scores 1.
    double best = 1;
    for (const auto& [pixel, count] : counts)
        best = std::max(best, Contrast(QColor(pixel), QColor(tab)));
    return {QColor(tab), best};
}

} // namespace

TEST_F(MainWindowTest, OpensOverTheAvailableAreaBelowTheMenuBar)
{
    WindowPrincipale& w = Open();
    // These match OpeningFrame for the test screen's area: 0, 22, 1024 by 746 becomes 0, 44, 1024
    // by 724, with 22 more pixels taken at the top for the menu bar.
    EXPECT_EQ(w.Left(), 0);
    EXPECT_EQ(w.Top(), 44);
    EXPECT_EQ(w.Width(), 1024);
    EXPECT_EQ(w.Height(), 724);
    EXPECT_EQ(w.Title(), QStringLiteral("Pellucine"));
    EXPECT_EQ(w.BackColor(), fw::Color(0x333333));
    // Both lists show the root folder and both path fields hold "/".
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisiSource").Text(), QStringLiteral("/"));
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisidestination").Text(), QStringLiteral("/"));
    const int rows = C<fw::Listbox>("ListBoxListingDossier").ListCount();
    EXPECT_GT(rows, 0);
    // Both lists show the root folder, so the destination list has the source list's row count.
    EXPECT_EQ(C<fw::Listbox>("ListBoxListingDossier2").ListCount(), rows);
    // Opening must post no message.
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// With a window manager's title bar and borders around it (as the window
// system reports them once the window shows), the whole window, our menu bar
// and the title bar included, opens inside the available area.
TEST_F(MainWindowTest, OpensWithItsWholeFrameInsideTheAvailableArea)
{
    struct Case { const char* what; QMargins frame; };
    const Case cases[] = {
        {"title bar and borders", QMargins(2, 20, 2, 5)},
        {"a tall title bar", QMargins(4, 40, 4, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before Open, so the window takes the reported frame into account when it places
        // itself.
        fw::SetSystemFrameForTesting(c.frame);
        WindowPrincipale& w = Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
        // The window's Left and Top exclude the system frame and our menu bar, so both are added
        // as margins to get the whole outer rectangle.
        const QRect outer = QRect(w.Left(), w.Top(), w.Width(), w.Height())
                                .marginsAdded(c.frame + QMargins(0, w.menuBarHeight(), 0, 0));
        const fw::ScreenInfo s = TestScreen();
        EXPECT_TRUE(QRect(s.AvailableLeft, s.AvailableTop, s.AvailableWidth, s.AvailableHeight).contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << " x " << outer.height();
        // As large as the area allows.
        EXPECT_EQ(outer.top(), s.AvailableTop);
        EXPECT_EQ(outer.width(), s.AvailableWidth);
        // QRect::bottom is top + height - 1, so the frame must end on the area's last row.
        EXPECT_EQ(outer.bottom(), s.AvailableTop + s.AvailableHeight - 1);
        // The controls followed the new size.
        EXPECT_EQ(C<fw::Control>("TabPanel1").Left() + C<fw::Control>("TabPanel1").Width(), w.Width() - 12);
        // Closed, so the next case opens a fresh window under its own frame.
        w.Close();
    }
}

TEST_F(MainWindowTest, BuiltOnceWithItsSixtyControls)
{
    WindowPrincipale& w = Open();
    // Shared and Instance must both return the object Open returned.
    EXPECT_EQ(&fw::Shared<WindowPrincipale>(), &w);
    EXPECT_EQ(&WindowPrincipale::Instance(), &w);
    ASSERT_EQ(w.ControlCount(), mainwindow::kControlCount);
    const auto& designs = mainwindow::ControlDesigns();
    for (int i = 0; i < w.ControlCount(); ++i) {
        fw::Control* c = w.Controls()[size_t(i)];
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Name(), designs[size_t(i)].name);
        // The design's Visible entry decides both the Visible property and whether the widget is
        // on screen; a control hidden in the design must not be shown at all.
        const bool designVisible = fw::FindEntry(designs[size_t(i)].record, "Visible")->b;
        EXPECT_EQ(c->Visible(), designVisible) << c->Name().toStdString();
        if (!designVisible) {
            EXPECT_FALSE(c->isVisible()) << c->Name().toStdString();
        }
    }
    // These two canvases must be built as their own subclasses, which qobject_cast checks.
    EXPECT_NE(qobject_cast<CanvasAvecImage*>(w.FindControl("CanvasPlancheContact")), nullptr);
    EXPECT_NE(qobject_cast<ClassSeparateurVertical*>(w.FindControl("CanvasSeparateur1")), nullptr);
    EXPECT_EQ(w.MenuBar(), &MenuBar1::Shared());
    EXPECT_TRUE(C<fw::RadioButton>("RadioButtonSource").Value());
}

TEST_F(MainWindowTest, ToolIconsAndOneSharedSplitterPicture)
{
    // Small pictures of our own in the resources folder.
    QDir().mkpath(appFolder.filePath("Resources"));
    // Solid red 24 by 24 pictures, so the window loads these files and not any built-in picture.
    QImage img(24, 24, QImage::Format_ARGB32);
    img.fill(Qt::red);
    for (const char* name : {"BoutonRotationGauche", "BoutonRotationDroite", "BoutonFlipAxeH", "BoutonFlipAxeV"})
        ASSERT_TRUE(img.save(appFolder.filePath(QString("Resources/%1.png").arg(name))));
    // The splitter picture is scaled to 6 by 25, the splitters' own size.
    ASSERT_TRUE(img.scaled(6, 25).save(appFolder.filePath("Resources/" + Resources::ControleurVFileName()), "PNG"));
    // Clearing the cache before Open makes the window read the new files; clearing it again at the
    // end keeps these pictures from later tests.
    Resources::ClearCacheForTesting();

    Open();
    EXPECT_EQ(C<fw::BevelButton>("BevelButton3").Icon(), Resources::BoutonRotationGauche());
    EXPECT_NE(C<fw::BevelButton>("BevelButton3").Icon(), nullptr);
    EXPECT_EQ(C<fw::BevelButton>("BevelButton3").Caption(), QString());
    EXPECT_EQ(C<fw::BevelButton>("BevelButton6").Icon(), Resources::BoutonFlipAxeV());
    const fw::PicturePtr grip = C<fw::Canvas>("CanvasSeparateur1").Backdrop();
    ASSERT_NE(grip, nullptr);
    // All three splitters must hold the same picture object, compared by pointer.
    EXPECT_EQ(C<fw::Canvas>("CanvasSeparateur2").Backdrop(), grip);
    EXPECT_EQ(C<fw::Canvas>("CanvasSeparateur3").Backdrop(), grip);
    Resources::ClearCacheForTesting();
}

// The contact-sheet page shows exactly its own controls, and the covered
// "32" button gets only its one free row.
TEST_F(MainWindowTest, ContactSheetPageAndTheCoveredButton)
{
    WindowPrincipale& w = Open();
    // Value 2 shows the page whose controls carry TabPanelIndex 3: a page's value is one less than
    // its TabPanelIndex.
    C<fw::TabPanel>("TabPanel1").SetValue(2);
    for (const mainwindow::ControlDesign& d : mainwindow::ControlDesigns()) {
        fw::Control* c = w.FindControl(d.name);
        if (c->InitialParent() == QLatin1String("TabPanel1")) {
            EXPECT_EQ(c->isVisible(), c->TabPanelIndex() == 3) << d.name.toStdString();
        }
    }
    // Content coordinates are window coordinates; the design has not moved
    // these buttons (no locks).
    QWidget* content = w.contentArea();
    auto ownerAt = [content](int x, int y) {
        for (QWidget* wd = content->childAt(x, y); wd; wd = wd->parentWidget())
            if (qobject_cast<fw::Control*>(wd))
                return wd->objectName();
        return QString();
    };
    // Row 139 is button 9's only uncovered row, so a point there reaches button 9, while rows 130
    // and 145 reach buttons 10 and 11 lying over it.
    EXPECT_EQ(ownerAt(452, 139), QStringLiteral("BevelButton9"));
    EXPECT_EQ(ownerAt(452, 130), QStringLiteral("BevelButton10"));
    EXPECT_EQ(ownerAt(452, 145), QStringLiteral("BevelButton11"));
}

TEST_F(MainWindowTest, LocalisationFillsCaptionsAndMenusAnyNumberOfTimes)
{
    WindowPrincipale& w = Open();
    // Each language, the empty one included, is applied twice in a row, so a second fill must
    // replace the rows and not append to them.
    for (const char* language : {"english", "french", ""}) {
        SCOPED_TRACE(language);
        for (int run = 0; run < 2; ++run) {
            Globals::LangueCompilation = QString::fromUtf8(language);
            w.Event_EnableMenuItems();
            // The word list has 32 entries at fixed indices: 8 is the command button's caption, 9
            // to 15 its seven rows, 18 to 21 the right panel's tabs, 25 and 29 pop-up rows, 30 the
            // search button.
            const QStringList W = Traduction::WordsLocalisazion;
            ASSERT_EQ(W.size(), 32);
            fw::BevelButton& commands = C<fw::BevelButton>("BevelButton1");
            ASSERT_EQ(commands.RowCount(), 7);
            for (int row = 0; row < 7; ++row)
                EXPECT_EQ(commands.List(row), W[9 + row]);
            EXPECT_EQ(commands.Caption(), W[8]);
            fw::PopupMenu& scope = C<fw::PopupMenu>("PopupMenuRechercher");
            fw::PopupMenu& match = C<fw::PopupMenu>("PopupMenuOptions");
            ASSERT_EQ(scope.ListCount(), 2);
            ASSERT_EQ(match.ListCount(), 3);
            EXPECT_EQ(scope.List(1), W[25]);
            EXPECT_EQ(match.List(2), W[29]);
            // After a refill neither pop-up has a row selected.
            EXPECT_EQ(scope.ListIndex(), -1);
            EXPECT_EQ(match.ListIndex(), -1);
            for (int tab = 0; tab < 4; ++tab)
                EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Caption(tab), W[18 + tab]);
            EXPECT_EQ(C<fw::StaticText>("StaticTextSource").Text(), W[0]);
            EXPECT_EQ(C<fw::StaticText>("StaticTextDestination1").Text(), W[1]);
            EXPECT_EQ(C<fw::StaticText>("StaticText1").Text(), W[6]);
            EXPECT_EQ(C<fw::PushButton>("PushButtonChoixDossierDestination").Caption(), W[7]);
            EXPECT_EQ(C<fw::CheckBox>("CheckBoxFichiersInvisibles").Caption(), W[16]);
            EXPECT_EQ(C<fw::PushButton>("PushButtonLancerRecherche").Caption(), W[30]);
            EXPECT_EQ(MenuBar1::Shared().FindItem("AppleAboutApplication")->Text(), W[5]);
            // Never localised.
            EXPECT_EQ(C<fw::StaticText>("StaticTextLigneDeCommande").Text(), QStringLiteral("Ligne de commande"));
            EXPECT_EQ(C<fw::PushButton>("PushButton2").Caption(), QStringLiteral("Execute"));
            EXPECT_EQ(C<fw::TabPanel>("TabPanel2").Caption(1), QStringLiteral("Archives"));
        }
    }
    // The words themselves, for two languages.
    Globals::LangueCompilation = "english";
    w.Event_EnableMenuItems();
    EXPECT_EQ(C<fw::BevelButton>("BevelButton1").List(0), QStringLiteral("Open the file or folder <Source>"));
    EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Caption(2), QStringLiteral("Contact sheet "));
    Globals::LangueCompilation = "";
    w.Event_EnableMenuItems();
    // With an empty language the words are empty strings.
    EXPECT_EQ(C<fw::BevelButton>("BevelButton1").List(6), QString());
    EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Caption(0), QString());
}

TEST_F(MainWindowTest, LocalisationAppliesTheFontSize)
{
    WindowPrincipale& w = Open();
    const int commandLineSize = C<fw::EditField>("EditFieldELigneDeCommande").TextSize();
    // The command line opens at size 9 and keeps it whatever TaillePolice is.
    EXPECT_EQ(commandLineSize, 9);
    for (int size : {12, 0}) {
        Globals::TaillePolice = size;
        w.Event_EnableMenuItems();
        for (const char* name : {"ListBoxListingDossier", "ListBoxListingDossier1", "ListBoxListingDossier2"}) {
            EXPECT_EQ(C<fw::Listbox>(name).TextSize(), size) << name;
            // Row height is the text size plus 4: size 12 gives 16, size 0 gives 4.
            EXPECT_EQ(C<fw::Listbox>(name).DefaultRowHeight(), size + 4) << name;
        }
        EXPECT_EQ(C<fw::EditField>("EditFieldterminal").TextSize(), size);
        EXPECT_EQ(C<CanvasAvecImage>("CanvasPlancheContact").Graphics().TextSize(), size);
        EXPECT_EQ(C<fw::EditField>("EditFieldELigneDeCommande").TextSize(), commandLineSize);
    }
}

// A hand-edited size of any value opens the main window: the setting keeps
// its value, the row height and the row icons' size stay drawable.
TEST_F(MainWindowTest, AnyFontSizeInTheFileOpensTheMainWindow)
{
    // Includes both ends of the int range, where size + 4 overflows at the top. The exact row
    // height is checked only between -4 and 1000, exclusive; any other size only needs a row
    // height from 1 to 4095.
    for (int size : {-2147483647 - 1, -10, -4, 0, 9, 200, 2147483647}) {
        SCOPED_TRACE(size);
        preferences::SavedSettings saved;
        saved.langue = "english";
        saved.taillePolice = size;
        ASSERT_TRUE(preferences::WriteFile(appFolder.filePath(preferences::FileName()), saved));
        WindowPrincipale& w = Open();
        w.Event_EnableMenuItems();
        EXPECT_TRUE(w.isVisible());
        // The setting keeps its raw value even when the row height cannot follow it.
        EXPECT_EQ(Globals::TaillePolice, size);
        fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
        const int row = source.DefaultRowHeight();
        EXPECT_GE(row, 1);
        EXPECT_LT(row, 4096);
        if (size > -4 && size < 1000) {
            EXPECT_EQ(row, size + 4);
        }
        EXPECT_LT(C<fw::EditField>("EditFieldterminal").TextSize(), 4096);
        EXPECT_LT(C<fw::EditField>("EditFieldELigneDeCommande").TextSize(), 4096);
        // The root folder's rows carry icons of the row height.
        int withIcon = 0;
        for (int r = 0; r < source.ListCount(); ++r) {
            if (const fw::PicturePtr icon = source.RowPicture(r)) {
                // Each row icon is square, its side the row height.
                EXPECT_EQ(icon->Width(), row);
                EXPECT_EQ(icon->Height(), row);
                ++withIcon;
            }
        }
        EXPECT_GT(withIcon, 0);
        EXPECT_TRUE(Messages().messages.isEmpty());
        w.Close();
    }
}

TEST_F(MainWindowTest, OpeningAppliesTheSavedColoursAndTab)
{
    preferences::SavedSettings saved;
    saved.langue = "french";
    // Tab 2 opens the right panel on its third page, where the contact sheet shows and the
    // terminal is hidden.
    saved.onglet = 2;
    saved.taillePolice = 14;
    saved.fondTerminal = fw::Color(0x102030);
    saved.policeTerminal = fw::Color(0xA0B0C0);
    ASSERT_TRUE(preferences::WriteFile(appFolder.filePath(preferences::FileName()), saved));

    Open();
    EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Value(), 2);
    EXPECT_TRUE(C<CanvasAvecImage>("CanvasPlancheContact").isVisible());
    EXPECT_FALSE(C<fw::EditField>("EditFieldterminal").isVisible());
    // Nothing was built while the source field was still empty.
    EXPECT_EQ(C<CanvasAvecImage>("CanvasPlancheContact").ImageFond, nullptr);
    EXPECT_EQ(C<fw::TabPanel>("TabPanel2").Value(), 0);
    EXPECT_EQ(C<fw::EditField>("EditFieldterminal").TextColor(), fw::Color(0xA0B0C0));
    EXPECT_EQ(C<fw::EditField>("EditFieldterminal").BackColor(), fw::Color(0x102030));
    EXPECT_EQ(C<fw::EditField>("EditFieldELigneDeCommande").TextColor(), fw::Color(0xA0B0C0));
    EXPECT_EQ(C<fw::EditField>("EditFieldELigneDeCommande").BackColor(), fw::Color(0x102030));
    EXPECT_EQ(C<fw::EditField>("EditFieldELigneDeCommande").TextSize(), 14);
    EXPECT_EQ(C<fw::Rectangle>("RectangleCouleurPoliceTerminal").FillColor(), fw::Color(0xA0B0C0));
    EXPECT_EQ(C<fw::Rectangle>("RectangleCouleurFondTerminal").FillColor(), fw::Color(0x102030));
    // The pattern colour swatch shows the global CouleurMotif, which this settings file does not
    // set.
    EXPECT_EQ(C<fw::Rectangle>("RectangleCouleurMotif").FillColor(), Globals::CouleurMotif);
}

// Only 0 to 3 name a tab; any other saved value leaves the first tab showing.
TEST_F(MainWindowTest, SavedTabOutsideTheRangeOpensOnTheFirstTab)
{
    // Includes both ends of the int range.
    for (int bad : {4, -1, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(bad);
        preferences::SavedSettings saved;
        saved.onglet = bad;
        ASSERT_TRUE(preferences::WriteFile(appFolder.filePath(preferences::FileName()), saved));
        Open();
        EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Value(), 0);
        EXPECT_TRUE(C<fw::EditField>("EditFieldterminal").isVisible());
        // Closed, so the next pass opens again and reads the new file.
        fw::Shared<WindowPrincipale>().Close();
    }
}

TEST_F(MainWindowTest, EveryRightHandTabChangeWritesThePreferences)
{
    Open();
    const QString file = appFolder.filePath(preferences::FileName());
    QFile::remove(file);
    fw::TabPanel& right = C<fw::TabPanel>("TabPanel1");
    for (int tab : {3, 1, 0, 2}) {
        // Deleting the file before each change shows that the change itself writes it.
        QFile::remove(file);
        right.SetValue(tab);
        EXPECT_EQ(Globals::OngletChoisi, tab);
        ASSERT_TRUE(QFile::exists(file));
        // Read back through ReadSavedSettings, whose -99 would show if the tab had not been
        // written.
        EXPECT_EQ(ReadSavedSettings(appFolder.path()).onglet, tab);
    }
    // Quitting saves them too, and lets the quit go on.
    QFile::remove(file);
    // FileQuit's handler returns false, which the fixture reads as not stopping the quit.
    EXPECT_FALSE(fw::Shared<WindowPrincipale>().RunMenuHandler("FileQuit"));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(MainWindowTest, LeftTabChangeListsTheArchivesFolder)
{
    // The archives folder is made under appFolder, holding one file, before the window opens.
    const QString archives = appFolder.makeDir("Pellucine Archives");
    appFolder.writeFile("Pellucine Archives/Documents.txt", "x");
    Open();
    fw::Listbox& archiveList = C<fw::Listbox>("ListBoxListingDossier1");
    fw::TabPanel& left = C<fw::TabPanel>("TabPanel2");
    left.SetValue(1);
    ASSERT_EQ(archiveList.ListCount(), 1);
    EXPECT_EQ(archiveList.Cell(0, 0), QStringLiteral("Documents.txt"));
    // The second column holds the folder's path with a trailing slash, and the destination field
    // shows that same path.
    EXPECT_EQ(archiveList.Cell(0, 1), archives + "/");
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisidestination").Text(), archives + "/");
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisiSource").Text(), QStringLiteral("/"));
    // Back to "HD" lists it again.
    appFolder.writeFile("Pellucine Archives/Photos.txt", "y");
    // Page 0 relists the archives folder, so the file written since appears as a second row.
    left.SetValue(0);
    EXPECT_EQ(archiveList.ListCount(), 2);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(MainWindowTest, MissingArchivesFolderIsReportedAndKeepsTheRows)
{
    Open();
    fw::Listbox& archiveList = C<fw::Listbox>("ListBoxListingDossier1");
    // A row added beforehand shows that a failed listing leaves the list as it was.
    archiveList.AddRow("kept");
    C<fw::TabPanel>("TabPanel2").SetValue(1);
    ASSERT_EQ(Messages().messages.size(), 1);
    EXPECT_TRUE(Messages().messages[0].startsWith(QStringLiteral("Erreur numéro : ")));
    // The message must carry a non-zero error number.
    EXPECT_NE(Messages().messages[0], QStringLiteral("Erreur numéro : 0"));
    ASSERT_EQ(archiveList.ListCount(), 1);
    EXPECT_EQ(archiveList.Cell(0, 0), QStringLiteral("kept"));
    // No "/" for an item that is no folder.
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisidestination").Text(),
              appFolder.filePath("Pellucine Archives"));
}

// The splitters' Open handlers, driven on the real controls from the
// design's geometry.
TEST_F(MainWindowTest, SplittersSnapTheirNeighbours)
{
    WindowPrincipale& w = Open();
    auto place = [&](const char* name, int left, int top, int width, int height) {
        C<fw::Control>(name).SetBounds(left, top, width, height);
    };
    place("TabPanel2", 9, 32, 395, 477);
    place("TabPanel1", 434, 32, 426, 477);
    place("CanvasSeparateur1", 416, 243, 6, 25);
    // The main splitter at 416, 6 wide: the left panel grows to 416 - 9 = 407, and the right panel
    // starts at 422 while keeping its right edge 434 + 426 = 860, so it is 438 wide.
    w.CanvasSeparateur1_Open();
    EXPECT_EQ(C<fw::Control>("TabPanel2").Width(), 407);
    EXPECT_EQ(C<fw::Control>("TabPanel1").Left(), 422);
    EXPECT_EQ(C<fw::Control>("TabPanel1").Width(), 438);
    EXPECT_EQ(C<fw::Control>("CanvasSeparateur1").Left(), 416);

    place("EditFieldHexadecimal", 503, 65, 170, 439);
    place("EditFieldTexte", 712, 65, 137, 439);
    place("CanvasSeparateur2", 685, 203, 6, 25);
    // The hex view widens to 685 - 503 = 182; the character view starts at 691 and keeps its right
    // edge 849, so it is 158 wide.
    w.CanvasSeparateur2_Open();
    EXPECT_EQ(C<fw::Control>("EditFieldHexadecimal").Width(), 182);
    EXPECT_EQ(C<fw::Control>("EditFieldTexte").Left(), 691);
    EXPECT_EQ(C<fw::Control>("EditFieldTexte").Width(), 158);

    place("TabPanel2", 9, 32, 406, 477);
    place("ListBoxListingDossier", 14, 114, 190, 387);
    place("ListBoxListingDossier2", 220, 114, 190, 387);
    place("CanvasSeparateur3", 209, 226, 6, 25);
    // This handler ignores where the splitter is: for a panel of 406 both lists get ListWidth 193,
    // the destination list starts at 14 + 193 + 10 = 217, and the splitter stays at 209.
    w.CanvasSeparateur3_Open();
    EXPECT_EQ(C<fw::Control>("ListBoxListingDossier").Width(), 193);
    EXPECT_EQ(C<fw::Control>("ListBoxListingDossier2").Left(), 217);
    EXPECT_EQ(C<fw::Control>("ListBoxListingDossier2").Width(), 193);
    EXPECT_EQ(C<fw::Control>("CanvasSeparateur3").Left(), 209);
    // Spreading closes the gap to the splitter's width: the splitter moves to 14 + 193 = 207 and
    // the destination list to 207 + 6 = 213.
    w.RepartitionListesDossier();
    EXPECT_EQ(C<fw::Control>("ListBoxListingDossier2").Left(), 213);
    EXPECT_EQ(C<fw::Control>("CanvasSeparateur3").Left(), 207);
    // The title and the button over each list take that list's left edge and width.
    for (const char* name : {"StaticTextSource", "PushButtonChoixDossierSource"}) {
        EXPECT_EQ(C<fw::Control>(name).Left(), 14) << name;
        EXPECT_EQ(C<fw::Control>(name).Width(), 193) << name;
    }
    for (const char* name : {"StaticTextDestination", "PushButtonChoixDossierDestination"}) {
        EXPECT_EQ(C<fw::Control>(name).Left(), 213) << name;
        EXPECT_EQ(C<fw::Control>(name).Width(), 193) << name;
    }
}

TEST_F(MainWindowTest, SplittersCentredOnTheirLeftControls)
{
    WindowPrincipale& w = Open();
    C<fw::Control>("TabPanel2").SetBounds(9, 32, 395, 477);
    C<fw::Control>("EditFieldHexadecimal").SetBounds(503, 65, 170, 439);
    C<fw::Control>("ListBoxListingDossier").SetBounds(14, 114, 190, 387);
    w.CentrageSeparateur("CanvasSeparateur1");
    w.CentrageSeparateur("CanvasSeparateur2");
    w.CentrageSeparateur("CanvasSeparateur3");
    // Each top is the left control's middle less half the splitter's 25: 32 + 238.5 - 12.5 = 258,
    // 65 + 219.5 - 12.5 = 272, 114 + 193.5 - 12.5 = 295.
    EXPECT_EQ(C<fw::Control>("CanvasSeparateur1").Top(), 258);
    EXPECT_EQ(C<fw::Control>("CanvasSeparateur2").Top(), 272);
    EXPECT_EQ(C<fw::Control>("CanvasSeparateur3").Top(), 295);
    C<fw::Control>("TabPanel2").SetHeight(478);
    w.CentrageSeparateur("CanvasSeparateur1");
    // With height 478 the centre is 258.5, and the conversion toward zero gives 258 again.
    EXPECT_EQ(C<fw::Control>("CanvasSeparateur1").Top(), 258);
}

// After any resize the lists are equal and the splitters centred, and running
// the handlers again changes nothing.
TEST_F(MainWindowTest, ResizingKeepsThePanesInOrder)
{
    WindowPrincipale& w = Open();
    // A user's uneven split of the lists gives way at the next resize.
    C<fw::Control>("ListBoxListingDossier").SetWidth(250);
    for (const auto& [width, height] : {std::pair{900, 600}, std::pair{1200, 700}, std::pair{700, 450}}) {
        w.SetWidth(width);
        w.SetHeight(height);
        // The resize handlers must have run before any box is read.
        w.FlushResized();
        fw::Control& panel = C<fw::Control>("TabPanel2");
        fw::Control& src = C<fw::Control>("ListBoxListingDossier");
        fw::Control& dst = C<fw::Control>("ListBoxListingDossier2");
        fw::Control& s3 = C<fw::Control>("CanvasSeparateur3");
        EXPECT_EQ(src.Width(), mainwindow::ListWidth(panel.Width()));
        EXPECT_EQ(dst.Width(), src.Width());
        EXPECT_EQ(s3.Left(), src.Left() + src.Width());
        EXPECT_EQ(dst.Left(), s3.Left() + s3.Width());
        EXPECT_EQ(C<fw::Control>("PushButtonChoixDossierDestination").Left(), dst.Left());
        const auto box = [](fw::Control& c) { return mainwindow::Box{c.Left(), c.Top(), c.Width(), c.Height()}; };
        EXPECT_EQ(ControlTop(C<fw::Control>("CanvasSeparateur1")), mainwindow::CentredSplitterTop(box(panel), 25));
        EXPECT_EQ(ControlTop(s3), mainwindow::CentredSplitterTop(box(src), 25));
        EXPECT_EQ(ControlTop(C<fw::Control>("CanvasSeparateur2")),
                  mainwindow::CentredSplitterTop(box(C<fw::Control>("EditFieldHexadecimal")), 25));
        // The right-hand panel keeps its left edge and follows the window's right edge.
        EXPECT_EQ(C<fw::Control>("TabPanel1").Left(), 422);
        EXPECT_EQ(C<fw::Control>("TabPanel1").Left() + C<fw::Control>("TabPanel1").Width(), w.Width() - 12);
        const mainwindow::Box before = box(dst);
        // Running the handlers once more must leave the destination list's box unchanged.
        w.Event_Resizing();
        w.Event_Resized();
        EXPECT_EQ(box(dst), before);
    }
}

// The captions come from the language in memory; the settings are read from
// the file only afterwards, so an unsaved choice shows once.
TEST_F(MainWindowTest, MenuEnablingLocalisesThenRereadsTheSettings)
{
    preferences::SavedSettings saved;
    saved.langue = "french";
    ASSERT_TRUE(preferences::WriteFile(appFolder.filePath(preferences::FileName()), saved));
    WindowPrincipale& w = Open();
    Globals::LangueCompilation = "english";
    // The first raise localises with the language in memory and then rereads the file, which sets
    // the language back to french; only the second raise shows french.
    w.RaiseEnableMenuItems();
    EXPECT_EQ(C<fw::BevelButton>("BevelButton1").Caption(), QStringLiteral("Commands"));
    EXPECT_EQ(Globals::LangueCompilation, QStringLiteral("french"));
    w.RaiseEnableMenuItems();
    EXPECT_EQ(C<fw::BevelButton>("BevelButton1").Caption(), QStringLiteral("Commandes"));
}

// Dragging the list splitter moves the titles with the lists; dragging the
// main splitter spreads the lists evenly again.
TEST_F(MainWindowTest, SplitterDragsKeepTheListsInOrder)
{
    Open();
    auto& s3 = C<ClassSeparateurVertical>("CanvasSeparateur3");
    fw::Control& src = C<fw::Control>("ListBoxListingDossier");
    fw::Control& dst = C<fw::Control>("ListBoxListingDossier2");
    ASSERT_TRUE(s3.Event_MouseDown(2, 10));
    // Pressed 2 pixels inside the splitter, the drag moves it 40 pixels right, so the source list
    // gains exactly 40 over its spread width.
    s3.DragTo(s3.Left() + 2 + 40);
    EXPECT_EQ(src.Width(), mainwindow::ListWidth(C<fw::Control>("TabPanel2").Width()) + 40);
    EXPECT_EQ(C<fw::Control>("StaticTextSource").Width(), src.Width());
    EXPECT_EQ(C<fw::Control>("PushButtonChoixDossierDestination").Left(), dst.Left());
    EXPECT_EQ(C<fw::Control>("StaticTextDestination").Width(), dst.Width());
    EXPECT_NE(src.Width(), dst.Width());

    auto& s1 = C<ClassSeparateurVertical>("CanvasSeparateur1");
    fw::Control& panel = C<fw::Control>("TabPanel2");
    ASSERT_TRUE(s1.Event_MouseDown(3, 10));
    // The main splitter moves 60 pixels from where opening left it, so the left panel is 407 + 60
    // wide and the lists are spread evenly again.
    s1.DragTo(s1.Left() + 3 + 60);
    EXPECT_EQ(panel.Width(), 407 + 60);
    EXPECT_EQ(src.Width(), mainwindow::ListWidth(panel.Width()));
    EXPECT_EQ(dst.Width(), src.Width());
    EXPECT_EQ(s3.Left(), src.Left() + src.Width());
    EXPECT_EQ(C<fw::Control>("StaticTextDestination").Left(), dst.Left());
    // A refused step (the right panel would keep 100 pixels or less) still lays out.
    src.SetWidth(50);
    s1.DragTo(2000);
    EXPECT_EQ(panel.Width(), 407 + 60);
    EXPECT_EQ(src.Width(), mainwindow::ListWidth(panel.Width()));
}

TEST_F(MainWindowTest, SavedInvisibleFilesTickTheHiddenBoxAndShowDotEntries)
{
    for (bool invisible : {true, false}) {
        SCOPED_TRACE(invisible);
        preferences::SavedSettings saved;
        saved.fichiersInvisibles = invisible;
        ASSERT_TRUE(preferences::WriteFile(appFolder.filePath(preferences::FileName()), saved));
        Open();
        EXPECT_EQ(C<fw::CheckBox>("CheckBoxFichiersInvisibles").Value(), invisible);
        // The hidden-files box stays out of sight although its value follows the setting.
        EXPECT_FALSE(C<fw::CheckBox>("CheckBoxFichiersInvisibles").isVisible());
        fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
        ASSERT_GT(source.ListCount(), 0);
        bool dotRow = false;
        for (int row = 0; row < source.ListCount(); ++row)
            dotRow = dotRow || source.Cell(row, 0) == QLatin1String("./");
        EXPECT_EQ(dotRow, invisible);
        // The search pop-ups got their rows when they opened (unless a
        // localisation has refilled them since).
        EXPECT_GE(C<fw::PopupMenu>("PopupMenuOptions").ListCount(), 3);
        EXPECT_EQ(C<fw::PopupMenu>("PopupMenu2").ListCount(), 3);
        fw::Shared<WindowPrincipale>().Close();
        // Globals are reset, so the next pass starts from defaults and not from this pass's
        // setting.
        Globals::ResetToDefaults();
    }
}

// The main splitter dragged with the mouse: the controls on both panels'
// pages go with their panels, stay inside them, and come back to where they
// were.
TEST_F(MainWindowTest, MainSplitterDragKeepsEveryPageInsideItsPanel)
{
    WindowPrincipale& w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    auto& s1 = C<ClassSeparateurVertical>("CanvasSeparateur1");
    fw::TabPanel& left = C<fw::TabPanel>("TabPanel2");
    fw::TabPanel& right = C<fw::TabPanel>("TabPanel1");
    const auto before = LayoutOf(w);
    const int start = s1.Left();
    const int rightEdge = right.Left() + right.Width();
    const QPoint grab(3, 10);
    auto dragTo = [&](int splitterLeft) {
        QTest::mousePress(&s1, Qt::LeftButton, {}, grab);
        // The move puts the grab point at the same offset from the target as it had from the
        // current left edge, so the splitter's left edge lands on the target.
        QTest::mouseMove(&s1, QPoint(grab.x() + splitterLeft - s1.Left(), grab.y()));
        QTest::mouseRelease(&s1, Qt::LeftButton, {}, QPoint(grab.x() + splitterLeft - s1.Left(), grab.y()));
        EXPECT_EQ(s1.Left(), splitterLeft);
    };
    auto expectInside = [&](const char* where) {
        SCOPED_TRACE(where);
        // Every pair of left and right pages is shown in turn, since a hidden page's controls
        // cannot be reached and so cannot be caught straying.
        for (int leftPage : {1, 0}) {
            left.SetValue(leftPage);
            for (int rightPage : {0, 1, 2, 3}) {
                right.SetValue(rightPage);
                EXPECT_EQ(PageControlsOutsideTheirPanels(w), "")
                    << "pages " << leftPage << " and " << rightPage;
            }
        }
        // Ends on page 0, so later steps find the terminal page showing.
        right.SetValue(0);
    };

    dragTo(start + 100);
    expectInside("100 pixels right");
    // Each swatch takes a click at its centre: the colour picker comes up.
    for (const char* name : {"RectangleCouleurPoliceTerminal", "RectangleCouleurFondTerminal", "RectangleCouleurMotif"}) {
        SCOPED_TRACE(name);
        const fw::Control& swatch = C<fw::Control>(name);
        const QPoint centre(swatch.Left() + swatch.Width() / 2, swatch.Top() + swatch.Height() / 2);
        const fw::Control* reached = ControlAt(w, centre);
        // The click must reach the swatch itself and not a control drawn over it.
        ASSERT_EQ(reached ? reached->Name().toStdString() : "", swatch.Name().toStdString());
        QWidget* target = w.contentArea()->childAt(centre);
        const qsizetype asked = Messages().colorPrompts.size();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w.contentArea(), centre));
        // Each click must record exactly one colour prompt.
        EXPECT_EQ(Messages().colorPrompts.size(), asked + 1);
    }

    // The splitter is placed so that the right panel keeps exactly kRightPanelMinimumWidth.
    dragTo(rightEdge - s1.Width() - mainwindow::kRightPanelMinimumWidth);
    EXPECT_EQ(right.Width(), mainwindow::kRightPanelMinimumWidth);
    expectInside("at the right-hand limit");
    dragTo(left.Left() + 101);
    // The left-hand limit leaves the left panel 101 wide.
    EXPECT_EQ(left.Width(), 101);
    expectInside("at the left-hand limit");
    dragTo(start);
    const auto after = LayoutOf(w);
    QStringList moved;
    for (const auto& [name, box] : before)
        if (!(after.at(name) == box))
            moved << name;
    // After returning to the start, no control's box may differ from before the drags.
    EXPECT_EQ(moved.join(' ').toStdString(), "");
}

// The chosen tab stands out from the others (WCAG contrast at least 3, as
// for the parts of a control; the grey of 51 against 47 was hard to tell),
// every caption stands out from its own tab (at least 4.5), and the panels
// keep their colours.
TEST_F(MainWindowTest, TheChosenTabStandsOutAndEveryCaptionIsReadable)
{
    preferences::SavedSettings saved;
    saved.langue = "english";
    ASSERT_TRUE(preferences::WriteFile(appFolder.filePath(preferences::FileName()), saved));
    WindowPrincipale& w = Open();
    w.RaiseEnableMenuItems();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    // The content area's background is the window's 0x333333.
    EXPECT_EQ(w.contentArea()->palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));
    for (const char* name : {"TabPanel1", "TabPanel2"}) {
        fw::TabPanel& panel = C<fw::TabPanel>(name);
        QTabBar* bar = panel.findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        for (int chosen = 0; chosen < panel.TabCount(); ++chosen) {
            panel.SetValue(chosen);
            // Measured after SetValue, so the grab shows the chosen state.
            const QColor chosenColour = Drawn(*bar, chosen).colour;
            for (int tab = 0; tab < panel.TabCount(); ++tab) {
                SCOPED_TRACE(std::string(name) + " tab " + std::to_string(tab) + ", chosen " + std::to_string(chosen));
                // A blank caption would leave little to measure against the fill, so each caption
                // must hold visible text first.
                ASSERT_FALSE(panel.Caption(tab).trimmed().isEmpty());
                const DrawnTab drawn = Drawn(*bar, tab);
                EXPECT_GE(drawn.captionContrast, 4.5);
                if (tab != chosen) {
                    EXPECT_GE(Contrast(drawn.colour, chosenColour), 3.0)
                        << drawn.colour.name().toStdString() << " beside " << chosenColour.name().toStdString();
                }
            }
        }
        EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));
    }
}

// Every label the main window shows holds its whole text on one line, in
// every language ("Ligne de commande" lost its last letter).
TEST_F(MainWindowTest, LabelsShowTheirWholeTextInEveryLanguage)
{
    WindowPrincipale& w = Open();
    // One language name is given as UTF-8 bytes and converted with fromUtf8; the empty language is
    // tried as well.
    for (const char* language : {"french", "english", "spanish", "cymraeg", "russian", "german", "\xc4\x8d" "esky", ""}) {
        SCOPED_TRACE(language);
        Globals::LangueCompilation = QString::fromUtf8(language);
        w.LocalisationWindowPrincipale();
        int checked = 0;
        for (const QPointer<fw::Control>& c : w.Controls()) {
            auto* label = qobject_cast<fw::StaticText*>(c.data());
            // Only visible single-line labels are checked, since a multiline label may wrap.
            if (!label || !label->Visible() || label->Multiline())
                continue;
            QLabel* shown = label->findChild<QLabel*>();
            ASSERT_NE(shown, nullptr);
            // The inner QLabel's size hint is the width its whole text needs on one line, and it
            // must fit the control's width.
            EXPECT_LE(shown->sizeHint().width(), label->Width())
                << label->Name().toStdString() << ": \"" << label->Text().toStdString() << "\"";
            ++checked;
        }
        // At least 8 labels must be checked in each language, so the loop cannot pass by skipping
        // them all.
        EXPECT_GE(checked, 8);
    }
}

// Dragged as far right as it goes, the main splitter leaves the terminal page
// its path fields, command button and command line, each at least 100 pixels
// wide, and Execute clear of the three colour swatches.
TEST_F(MainWindowTest, TheTerminalPageStaysUsableAtTheMainSplittersRightLimit)
{
    WindowPrincipale& w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    auto& s1 = C<ClassSeparateurVertical>("CanvasSeparateur1");
    fw::TabPanel& right = C<fw::TabPanel>("TabPanel1");
    const int rightEdge = right.Left() + right.Width();
    const QRect panel(right.Left(), right.Top(), right.Width(), right.Height());
    // One drag in steps, as the hand makes it, to 40 pixels from the edge.
    const QPoint grab(3, 10);
    QTest::mousePress(&s1, Qt::LeftButton, {}, grab);
    for (int step = 1; step <= 8; ++step) {
        // Each step covers 1/(9 - step) of what remains, so the last step divides by 1 and aims
        // exactly 40 pixels short of the edge; with 400 pixels to go, every step is about 50.
        const int target = s1.Left() + (rightEdge - 40 - s1.Left()) / (9 - step);
        QTest::mouseMove(&s1, QPoint(grab.x() + target - s1.Left(), grab.y()));
    }
    QTest::mouseRelease(&s1, Qt::LeftButton, {}, grab);
    // The drag stops where the right panel keeps exactly its minimum width, its right edge
    // unchanged.
    EXPECT_EQ(right.Width(), mainwindow::kRightPanelMinimumWidth);
    EXPECT_EQ(right.Left() + right.Width(), rightEdge);
    EXPECT_EQ(s1.Left() + s1.Width(), right.Left());
    EXPECT_EQ(C<fw::Control>("TabPanel2").Left() + C<fw::Control>("TabPanel2").Width(), s1.Left());

    const auto rect = [&](const char* name) {
        const fw::Control& c = C<fw::Control>(name);
        return QRect(c.Left(), c.Top(), c.Width(), c.Height());
    };
    for (const char* name : {"EditFieldElementChoisiSource", "EditFieldElementChoisidestination", "BevelButton1",
                             "EditFieldELigneDeCommande", "PushButton2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(C<fw::Control>(name).isVisible());
        // All five must be at least 80 wide; the next loop requires 100 of all but the Execute
        // button.
        EXPECT_GE(rect(name).width(), 80);
        EXPECT_TRUE(panel.contains(rect(name)));
    }
    for (const char* name : {"EditFieldElementChoisiSource", "EditFieldElementChoisidestination", "BevelButton1",
                             "EditFieldELigneDeCommande"})
        EXPECT_GE(rect(name).width(), 100) << name;
    for (const char* swatch : {"RectangleCouleurPoliceTerminal", "RectangleCouleurFondTerminal", "RectangleCouleurMotif"})
        EXPECT_FALSE(rect("PushButton2").intersects(rect(swatch))) << swatch;
    EXPECT_EQ(PageControlsOutsideTheirPanels(w), "");
}

// The hexadecimal view widened with its own splitter, then its panel made
// narrower (the main splitter dragged right, or the window narrowed): the two
// byte views and their splitter stay inside the panel, the character view at
// least 101 pixels wide.
TEST_F(MainWindowTest, WidenedHexViewStaysInsideItsPanel)
{
    WindowPrincipale& w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    fw::TabPanel& right = C<fw::TabPanel>("TabPanel1");
    // Value 3 shows the fourth page, the hexadecimal editor with the two byte views.
    right.SetValue(3);
    auto& s1 = C<ClassSeparateurVertical>("CanvasSeparateur1");
    auto& s2 = C<ClassSeparateurVertical>("CanvasSeparateur2");
    fw::Control& hex = C<fw::Control>("EditFieldHexadecimal");
    fw::Control& text = C<fw::Control>("EditFieldTexte");
    const QPoint grab(3, 10);
    const auto drag = [&](ClassSeparateurVertical& s, int splitterLeft) {
        QTest::mousePress(&s, Qt::LeftButton, {}, grab);
        QTest::mouseMove(&s, QPoint(grab.x() + splitterLeft - s.Left(), grab.y()));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, grab);
    };
    const auto expectInside = [&](const char* where) {
        SCOPED_TRACE(where);
        const int panelRight = right.Left() + right.Width();
        for (fw::Control* c : {&hex, static_cast<fw::Control*>(&s2), &text}) {
            EXPECT_GE(c->Left(), right.Left()) << c->Name().toStdString();
            EXPECT_LE(c->Left() + c->Width(), panelRight) << c->Name().toStdString();
            EXPECT_TRUE(c->isVisible()) << c->Name().toStdString();
        }
        EXPECT_GE(text.Width(), mainwindow::kSplitNeighbourMinimumWidth);
        EXPECT_EQ(s2.Left(), hex.Left() + hex.Width());
        EXPECT_EQ(text.Left(), s2.Left() + s2.Width());
        EXPECT_EQ(PageControlsOutsideTheirPanels(w), "");
    };

    // The character view down to its narrowest.
    const int textRight = text.Left() + text.Width();
    // The splitter's left edge is placed at the character view's right edge less the minimum width
    // and the splitter's width, so the character view is left exactly at its minimum.
    drag(s2, textRight - mainwindow::kSplitNeighbourMinimumWidth - s2.Width());
    ASSERT_EQ(text.Width(), mainwindow::kSplitNeighbourMinimumWidth);
    const int hexWidth = hex.Width();
    drag(s1, s1.Left() + 300);
    expectInside("main splitter 300 pixels right");
    // With the character view already at its minimum, the hex view must be the one that gave up
    // width.
    EXPECT_LT(hex.Width(), hexWidth);
    drag(s1, right.Left() + right.Width() - 40);
    expectInside("main splitter at its right-hand limit");

    // The same through the window's own size.
    drag(s1, 300);
    drag(s2, text.Left() + text.Width() - mainwindow::kSplitNeighbourMinimumWidth - s2.Width());
    w.SetWidth(w.Width() - 250);
    w.FlushResized();
    expectInside("window 250 pixels narrower");
}

/*
 * Tests the About window. With credits, Show fills the credits field once from markup, with
 * headings bold at 12 points, and a second Show reuses the same shared window and resets selection
 * and scroll. Without credits, the field is hidden and keeps its own placeholder text. The last
 * test paints the icon canvas and checks that the application icon and its mask are drawn scaled
 * into it.
 */
#include "app/resources.h"
#include "app/testapp.h"
#include "dialogs/wabout.h"
#include "framework/canvas.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "support/hangbound.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Bold and size of the character at position p of the credits field.
struct CharLook { bool bold; int size; };
// Selects one character and reads the selection's style, so it leaves a one-character selection
// behind in the field.
CharLook LookAt(fw::EditField& field, int p)
{
    field.SetSelStart(p);
    field.SetSelLength(1);
    return {field.SelBold(), field.SelTextSize()};
}

} // namespace

TEST(WAbout, ShowsTheCreditsStyledOnce)
{
    testapp::AppFolder folder;
    WAbout& w = fw::Shared<WAbout>();
    w.Show(true);
    EXPECT_TRUE(w.isVisible());
    // The window's own title is empty, while the native title is not empty but made only of
    // blanks.
    EXPECT_EQ(w.Title(), "");
    ASSERT_NE(w.windowHandle(), nullptr);
    EXPECT_EQ(w.windowHandle()->title().trimmed(), ""); // not the program's name
    EXPECT_FALSE(w.windowHandle()->title().isEmpty());
    EXPECT_EQ(w.StatAppName->Text(), "Pellucine");
    EXPECT_EQ(w.StatAppVersion->Text(), "1.0");
    EXPECT_EQ(w.StatAppCopyright->Text(), WAbout::AuthorLine());
    EXPECT_TRUE(w.EditAppCredits->Visible());

    const QString text = w.EditAppCredits->Text();
    EXPECT_FALSE(text.contains('<'));
    EXPECT_FALSE(text.contains('>'));
    EXPECT_TRUE(text.startsWith("Engineering"));
    for (const char* heading : {"Engineering", "Artwork:", "WebSite:", "email:"}) {
        SCOPED_TRACE(heading);
        const int at = text.indexOf(heading);
        ASSERT_GE(at, 0);
        EXPECT_TRUE(LookAt(*w.EditAppCredits, at).bold);
        // The heading's last character is bold; one past its end skips the line break to the first
        // character of the value.
        EXPECT_TRUE(LookAt(*w.EditAppCredits, at + int(strlen(heading)) - 1).bold);
        EXPECT_FALSE(LookAt(*w.EditAppCredits, at + int(strlen(heading)) + 1).bold); // the value on the next line
    }
    EXPECT_EQ(LookAt(*w.EditAppCredits, 0).size, 12);

    // Shown again: the same window, the credits once, first line, nothing selected.
    fw::Shared<WAbout>().Show(true);
    EXPECT_EQ(&fw::Shared<WAbout>(), &w);
    EXPECT_EQ(w.EditAppCredits->Text(), text);
    EXPECT_EQ(w.EditAppCredits->SelLength(), 0);
    EXPECT_EQ(w.EditAppCredits->ScrollPosition(), 0);
    w.Close();
}

TEST(WAbout, WithoutCreditsLeavesTheFieldAlone)
{
    testapp::AppFolder folder;
    // Set before the window is shown; the version label is expected to read 2.5 below.
    Globals::VersionLogiciel = "2.5";
    WAbout& w = fw::Shared<WAbout>();
    w.Show(false);
    EXPECT_FALSE(w.EditAppCredits->Visible());
    // Show(false) leaves the field's own two placeholder lines untouched.
    EXPECT_EQ(testapp::Lines(w.EditAppCredits->Text()), "Plain Text: kAppCredits\nHTML Text: kAppCreditsHTML");
    EXPECT_EQ(w.StatAppVersion->Text(), "2.5");
    EXPECT_EQ(w.StatAppName->Text(), "Pellucine");
    w.Close();
}

TEST(WAbout, IconPaintPutsTheMaskIntoTheCachedIcon)
{
    testapp::AppFolder folder;
    WAbout& w = fw::Shared<WAbout>();
    w.Show(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    EXPECT_EQ(w.Canvas1->Backdrop(), Resources::Logo_made_Quarnel());
    ASSERT_NE(w.Canvas1->Backdrop(), nullptr);

    // Renders the icon canvas as painted, for the pixel check below.
    const QImage shot = w.AppIconCanvas->grab().toImage();
    const fw::PicturePtr icon = Resources::IconeApplication();
    ASSERT_TRUE(icon->HasMask());
    // The shipped mask: opaque in the middle, transparent in the corners.
    EXPECT_EQ(icon->Mask(false)->image().pixelColor(icon->Width() / 2, icon->Height() / 2), QColor(0, 0, 0));
    EXPECT_EQ(icon->Mask(false)->image().pixelColor(0, 0), QColor(255, 255, 255));
    // The icon shows scaled into 64 x 64: its middle is drawn, not the window's background.
    EXPECT_NE(shot.pixelColor(32, 20), w.palette().window().color());
    w.Close();
}

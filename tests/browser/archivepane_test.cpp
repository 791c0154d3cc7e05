/*
 * Tests the archive list on page 1 of TabPanel2, which lists the "Pellucine Archives" folder
 * inside the test application folder. The fixture writes a listing file and a sub folder holding a
 * 30 by 60 picture and a deeper folder. The tests drive the list with ClickRow, ClickTriangle and
 * DoubleClickRow. They check the source and destination path fields, the command line, the
 * terminal field, the app-wide opened picture TheTestApp().ImageOuverte and the canvas backdrop.
 * SetUp and TearDown both clear ImageOuverte, so a picture opened in one test cannot leak into the
 * next.
 */
#include "browser/panestest.h"

#include "browser/panes.h"
#include "controls/canvasavecimage.h"
#include "framework/picture.h"

#include <QImage>

using namespace windowtest;
using namespace panestest;

namespace {

class ArchivePaneTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TheTestApp().ImageOuverte = nullptr;
        // Ends with "/" so that paths built from it compare equal to the folder paths the fields
        // show, which keep their final slash.
        archives = appFolder.makeDir("Pellucine Archives") + "/";
        appFolder.writeFile("Pellucine Archives/Documents.txt", "/Documents/\n");
        QImage picture(30, 60, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        appFolder.makeDir("Pellucine Archives/sub");
        ASSERT_TRUE(picture.save(archives + "sub/pic.png"));
        appFolder.makeDir("Pellucine Archives/sub/deeper");
    }
    void TearDown() override
    {
        TheTestApp().ImageOuverte = nullptr;
        MainWindowTest::TearDown();
    }

    // Opens the window and turns to the archives page, which lists the folder.
    WindowPrincipale& OpenOnArchives()
    {
        WindowPrincipale& w = Open();
        // Turning to page 1 lists the folder. Only the file and "sub/" show, with folders marked
        // by a final "/".
        C<fw::TabPanel>("TabPanel2").SetValue(1);
        EXPECT_EQ(Column0(Archive()), QStringList({"Documents.txt", "sub/"}));
        return w;
    }

    fw::Listbox& Archive() { return C<fw::Listbox>("ListBoxListingDossier1"); }
    QString SourcePath() { return C<fw::EditField>("EditFieldElementChoisiSource").Text(); }
    QString DestinationPath() { return C<fw::EditField>("EditFieldElementChoisidestination").Text(); }
    fw::EditField& CommandLine() { return C<fw::EditField>("EditFieldELigneDeCommande"); }
    fw::EditField& Terminal() { return C<fw::EditField>("EditFieldterminal"); }

    QString archives;
};

} // namespace

TEST_F(ArchivePaneTest, ExpandAndCollapseWorkOnTheSourcePath)
{
    WindowPrincipale& w = OpenOnArchives();
    // Kept to show that expanding in the archive list leaves the source list's rows alone.
    const QStringList sourceRows = Column0(C<fw::Listbox>("ListBoxListingDossier"));
    CommandLine().SetText("command");
    Terminal().SetText("terminal");
    fw::Listbox& list = Archive();

    // Row 1 is "sub/". Expanding it sets the source path to that folder and leaves the destination
    // on the archives folder. Its two children are inserted after it at depth 1, each with its
    // parent folder in column 1 and a row picture.
    ClickTriangle(list, 1);
    EXPECT_EQ(SourcePath(), archives + "sub/");
    EXPECT_EQ(DestinationPath(), archives);
    ASSERT_EQ(Column0(list), QStringList({"Documents.txt", "sub/", "deeper/", "pic.png"}));
    for (int row : {2, 3}) {
        EXPECT_EQ(list.RowDepth(row), 1);
        EXPECT_EQ(list.Cell(row, 1), archives + "sub/");
        EXPECT_NE(list.RowPicture(row), nullptr);
    }
    EXPECT_EQ(Column0(C<fw::Listbox>("ListBoxListingDossier")), sourceRows);
    EXPECT_EQ(CommandLine().Text(), QStringLiteral("command"));
    EXPECT_EQ(Terminal().Text(), QStringLiteral("terminal"));

    // The same triangle again collapses "sub/". Its two child rows go, the source path returns to
    // the archives folder, and the terminal gets that folder's listing, one name per line.
    ClickTriangle(list, 1);
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_EQ(SourcePath(), archives);
    EXPECT_EQ(Terminal().Text(), WindowPrincipaleTestAccess::Read(w, archives));
    EXPECT_EQ(Terminal().Text(), QStringLiteral("Documents.txt\nsub/\n"));
    EXPECT_EQ(DestinationPath(), archives);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(ArchivePaneTest, ClickListsTheItemAndPreviewsPicturesOnAnyTab)
{
    OpenOnArchives();
    fw::Listbox& list = Archive();
    fw::Canvas& canvas = C<fw::Canvas>("Canvas1");
    ASSERT_EQ(C<fw::TabPanel>("TabPanel1").Value(), 0);

    // An archive listing file: its long listing, no preview.
    ClickRow(list, 0);
    const QString file = archives + "Documents.txt";
    EXPECT_EQ(SourcePath(), file);
    // A file click shows the long-listing command in the command line. Its output goes to the
    // terminal, starting with the "-rw" permissions and ending with the full path.
    EXPECT_EQ(CommandLine().Text(), browser::LongListingShownLine(browser::PaneLines::Source, false, file));
    EXPECT_TRUE(Terminal().Text().startsWith("-rw"));
    EXPECT_TRUE(Terminal().Text().endsWith(file + "\n"));
    EXPECT_EQ(TheTestApp().ImageOuverte, nullptr);
    EXPECT_EQ(canvas.Backdrop(), nullptr);

    // A picture, while the terminal tab shows.
    ClickTriangle(list, 1);
    // With "sub/" expanded, the rows are Documents.txt, sub/, deeper/ and pic.png, so row 3 is the
    // picture. Its 30 by 60 size shows the fixture's picture was opened.
    ClickRow(list, 3);
    EXPECT_EQ(SourcePath(), archives + "sub/pic.png");
    ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
    EXPECT_EQ(TheTestApp().ImageOuverte->Width(), 30);
    EXPECT_EQ(TheTestApp().ImageOuverte->Height(), 60);
    ASSERT_NE(canvas.Backdrop(), nullptr);
    // Held to show that a folder click afterwards leaves the opened picture as it was.
    const fw::PicturePtr shown = TheTestApp().ImageOuverte;

    // A folder: its path keeps the "/", nothing previewed.
    ClickRow(list, 1);
    EXPECT_EQ(SourcePath(), archives + "sub/");
    EXPECT_EQ(CommandLine().Text(), browser::LongListingShownLine(browser::PaneLines::Source, false, archives + "sub/"));
    EXPECT_TRUE(Terminal().Text().contains(" pic.png\n"));
    EXPECT_EQ(TheTestApp().ImageOuverte, shown);
}

TEST_F(ArchivePaneTest, InvisibleFilesShowTheLongerLineAndTheDotRows)
{
    Globals::AffichageFichiersInvisibles = true;
    Open();
    C<fw::TabPanel>("TabPanel2").SetValue(1);
    fw::Listbox& list = Archive();
    // Showing invisible files adds "./" and "../" at the top, which moves Documents.txt to row 2.
    ASSERT_EQ(Column0(list), QStringList({"./", "../", "Documents.txt", "sub/"}));
    EXPECT_EQ(list.RowPicture(0), nullptr);
    EXPECT_TRUE(list.RowIsFolder(1));

    ClickRow(list, 2);
    // With invisible files shown, the line uses platform::LongListAllOptions, with two blanks on
    // each side and the path in quotes.
    EXPECT_EQ(CommandLine().Text(),
              "ls  " + platform::LongListAllOptions() + "  \"" + archives + "Documents.txt\"");

    // The one-dot row lists the same folder again, one level deeper.
    ClickTriangle(list, 0);
    // Expanding "./" appends "./" to the source path. Its children start with "./" and "../" again
    // at rows 1 and 2, so Documents.txt lands on row 3 with archives + "./" as its parent.
    EXPECT_EQ(SourcePath(), archives + "./");
    EXPECT_EQ(list.Cell(1, 0), QStringLiteral("./"));
    EXPECT_EQ(list.RowDepth(1), 1);
    EXPECT_EQ(list.RowPicture(1), nullptr);
    EXPECT_NE(list.RowPicture(3), nullptr);
    EXPECT_EQ(list.Cell(3, 0), QStringLiteral("Documents.txt"));
    EXPECT_EQ(list.Cell(3, 1), archives + "./");
}

TEST_F(ArchivePaneTest, DoubleClickOpensTheClickedItem)
{
    // FakeOpener records what the opener is given. A double-click on row 0 passes the file's
    // encoded name and shows browser::OpenLine for it.
    FakeOpener opener;
    OpenOnArchives();
    DoubleClickRow(Archive(), 0);
    const QString file = archives + "Documents.txt";
    EXPECT_EQ(CommandLine().Text(), browser::OpenLine(file));
    EXPECT_EQ(opener.Arguments(), QList<QByteArray>({QFile::encodeName(file)}));
}

// With the hidden source radio off, the list works on the destination path;
// its preview and its double-click stay on the source path.
TEST_F(ArchivePaneTest, DestinationBranchWhenTheSourceRadioIsOff)
{
    FakeOpener opener;
    WindowPrincipale& w = OpenOnArchives();
    w.RadioButtonDestination_Action();
    ASSERT_FALSE(C<fw::RadioButton>("RadioButtonSource").Value());
    fw::Listbox& list = Archive();
    // The source path is set to "/source/" so it can be seen to stay untouched while the list
    // works on the destination.
    C<fw::EditField>("EditFieldElementChoisiSource").SetText("/source/");
    Terminal().SetText("terminal");

    ClickTriangle(list, 1);
    EXPECT_EQ(DestinationPath(), archives + "sub/");
    EXPECT_EQ(Column0(list), QStringList({"Documents.txt", "sub/", "deeper/", "pic.png"}));
    EXPECT_EQ(list.Cell(3, 1), archives + "sub/");

    ClickRow(list, 3);
    EXPECT_EQ(DestinationPath(), archives + "sub/pic.png");
    // In this branch the command line shows the Destination form of the long-listing line.
    EXPECT_EQ(CommandLine().Text(),
              browser::LongListingShownLine(browser::PaneLines::Destination, false, archives + "sub/pic.png"));
    EXPECT_TRUE(Terminal().Text().endsWith(archives + "sub/pic.png\n"));
    EXPECT_EQ(TheTestApp().ImageOuverte, nullptr); // the source path names no picture

    // Reset so that the collapse below can be seen not to list into the terminal in this branch,
    // unlike the source branch.
    Terminal().SetText("terminal");
    ClickTriangle(list, 1);
    EXPECT_EQ(DestinationPath(), archives);
    EXPECT_EQ(Terminal().Text(), QStringLiteral("terminal"));
    EXPECT_EQ(SourcePath(), QStringLiteral("/source/"));

    // A double-click with no row clicked opens whatever the source path field holds.
    list.DoubleClick();
    EXPECT_EQ(opener.Arguments(), QList<QByteArray>({QByteArray("/source/")}));

    w.RadioButtonSource_Action();
    ClickRow(list, 0);
    // Back on the source radio, a row click sets the source path again.
    EXPECT_EQ(SourcePath(), archives + "Documents.txt");
}

// The archive list asks for the contact sheet as the source list does.
TEST_F(ArchivePaneTest, ContactSheetRebuiltOnlyOnItsPage)
{
    // Twenty extra files give "sub" 22 items (f1 to f20, deeper and pic.png), enough for several
    // rows of 64-pixel thumbnails.
    for (int i = 1; i <= 20; ++i)
        appFolder.writeFile(QString("Pellucine Archives/sub/f%1.txt").arg(i), "x");
    Globals::LargeurHauteurMiniatures = 64;
    WindowPrincipale& w = OpenOnArchives();
    CanvasAvecImage& sheet = C<CanvasAvecImage>("CanvasPlancheContact");
    fw::EditField& sourcePath = C<fw::EditField>("EditFieldElementChoisiSource");
    fw::Listbox& list = Archive();

    ClickTriangle(list, 1);
    ClickTriangle(list, 1);
    // TabPanel1 is still on page 0, so neither the expand nor the collapse builds a sheet.
    EXPECT_EQ(sheet.ImageFond, nullptr);

    sourcePath.SetText(QString());
    C<fw::TabPanel>("TabPanel1").SetValue(2);
    EXPECT_EQ(sheet.ImageFond, nullptr);
    ClickTriangle(list, 1); // the path was empty: nothing built
    EXPECT_EQ(sheet.ImageFond, nullptr);
    EXPECT_EQ(sourcePath.Text(), archives + "sub/");

    // The collapse builds the sheet for the archives folder's two items, which fit one row.
    ClickTriangle(list, 1); // collapse: builds for the archives folder
    ASSERT_NE(sheet.ImageFond, nullptr);
    EXPECT_EQ(sourcePath.Text(), archives);
    EXPECT_EQ(w.NbPhotoshauteur, 1);

    // Expanding builds for the path before the expansion, set elsewhere.
    sourcePath.SetText(archives + "sub/");
    const auto before = sheet.ImageFond;
    // Row 1 is "sub/" again, and the sheet is built for its 22 items. The row count rounds up:
    // with 5 thumbnails per row, (22 + 4) / 5 = 5 rows.
    ClickTriangle(list, 0 + 1);
    EXPECT_NE(sheet.ImageFond, before);
    ASSERT_GT(w.NbPhotosLargeur, 0);
    EXPECT_EQ(w.NbPhotoshauteur, (22 + w.NbPhotosLargeur - 1) / w.NbPhotosLargeur);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

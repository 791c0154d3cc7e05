#include "browser/panestest.h"

#include "browser/panes.h"
#include "controls/canvasavecimage.h"
#include "framework/folderitem.h"
#include "framework/picture.h"
#include "framework/testing.h"
#include "support/hangbound.h"

#include <QDir>
#include <QImage>

using namespace windowtest;
using namespace panestest;

namespace {

const QString kLong = platform::LongListOptions();
const QString kLongAll = platform::LongListAllOptions();

// dir/notes.txt, dir/pic.png (40 × 20), dir/sub/inner.txt, dir/sub/deeper/.
void MakeTree(const testsupport::TempDir& dir)
{
    dir.writeFile("notes.txt", "hello");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath("pic.png")));
    dir.writeFile("sub/inner.txt", "inner");
    dir.makeDir("sub/deeper");
}

} // namespace

// ---- Command lines, without a window

TEST(PaneLines, ShownAndRunLinesKeepTheirBlanks)
{
    using browser::PaneLines;
    const QString p = "/bin/ls";
    const QString q = "\"/bin/ls\"";
    EXPECT_EQ(browser::LongListingShownLine(PaneLines::Source, false, p), "ls  " + kLong + " " + q);
    EXPECT_EQ(browser::LongListingShownLine(PaneLines::Destination, false, p), "ls " + kLong + "  " + q);
    for (PaneLines pane : {PaneLines::Source, PaneLines::Destination})
        EXPECT_EQ(browser::LongListingShownLine(pane, true, p), "ls  " + kLongAll + "  " + q);
    EXPECT_EQ(browser::LongListingRunLine(false, p), "ls  " + kLong + " " + q);
    EXPECT_EQ(browser::LongListingRunLine(true, p), "ls  " + kLongAll + " " + q);
    EXPECT_EQ(browser::OpenLine("/a b/"), platform::OpenCommand() + " \"/a b/\"");
#ifndef Q_OS_MACOS
    // The Linux dialect's words, in the same places.
    EXPECT_EQ(browser::LongListingShownLine(PaneLines::Destination, false, p), "ls -lFhS --full-time  " + q);
    EXPECT_EQ(browser::OpenLine(p), "xdg-open " + q);
#endif
}

TEST(PaneLines, PathsAreQuotedWholeBackslashesIncluded)
{
    const QString hostile = "/t/a\"b$c`d\\e";
    const QString quoted = "\"/t/a\\\"b\\$c\\`d\\\\e\"";
    EXPECT_EQ(browser::LongListingRunLine(false, hostile), "ls  " + kLong + " " + quoted);
    EXPECT_EQ(browser::OpenLine(hostile), platform::OpenCommand() + " " + quoted);
}

TEST(PaneLines, ContactSheetOnlyOnItsPageWithAPath)
{
    const struct {
        int tab;
        const char* path;
        bool wanted;
    } cases[] = {
        {2, "/a/", true}, {2, "", false}, {0, "/a/", false}, {1, "/a/", false}, {3, "/a/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser::ContactSheetWanted(c.tab, c.path), c.wanted) << c.tab << " " << c.path;
}

TEST(PaneLines, ChosenFolderEndsWithOneSlash)
{
    EXPECT_EQ(browser::ChosenFolderListPath("/"), QStringLiteral("/"));
    EXPECT_EQ(browser::ChosenFolderListPath("/home/me"), QStringLiteral("/home/me/"));
    EXPECT_EQ(browser::ChosenFolderListPath("/a:b c"), QStringLiteral("/a:b c/"));
}

// ---- The panes on the real window

class PanesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TheTestApp().ImageOuverte = nullptr;
        ASSERT_TRUE(dir.isValid());
        MakeTree(dir);
        root = dir.path() + "/";
    }
    void TearDown() override
    {
        TheTestApp().ImageOuverte = nullptr;
        MainWindowTest::TearDown();
    }

    fw::Listbox& Source() { return C<fw::Listbox>("ListBoxListingDossier"); }
    fw::Listbox& Destination() { return C<fw::Listbox>("ListBoxListingDossier2"); }
    QString SourcePath() { return C<fw::EditField>("EditFieldElementChoisiSource").Text(); }
    QString DestinationPath() { return C<fw::EditField>("EditFieldElementChoisidestination").Text(); }
    fw::EditField& CommandLine() { return C<fw::EditField>("EditFieldELigneDeCommande"); }
    fw::EditField& Terminal() { return C<fw::EditField>("EditFieldterminal"); }

    // Opens the window and lists the fixture into both lists.
    WindowPrincipale& OpenOnTree()
    {
        WindowPrincipale& w = Open();
        WindowPrincipaleTestAccess::List(w, root, Source());
        WindowPrincipaleTestAccess::List(w, root, Destination());
        return w;
    }

    testsupport::TempDir dir;
    QString root;
};

TEST_F(PanesTest, ExpandAndCollapseSetThePathsAndTheChildRows)
{
    WindowPrincipale& w = OpenOnTree();
    struct PaneCase {
        fw::Listbox* list;
        const char* pathField;
        const char* otherField;
        bool collapseShowsListing;
    };
    const PaneCase panes[] = {
        {&Source(), "EditFieldElementChoisiSource", "EditFieldElementChoisidestination", true},
        {&Destination(), "EditFieldElementChoisidestination", "EditFieldElementChoisiSource", false},
    };
    for (const PaneCase& pane : panes) {
        SCOPED_TRACE(pane.pathField);
        fw::Listbox& list = *pane.list;
        fw::EditField& path = C<fw::EditField>(pane.pathField);
        fw::EditField& other = C<fw::EditField>(pane.otherField);
        other.SetText("/other/");
        CommandLine().SetText("command");
        Terminal().SetText("terminal");
        const int topRows = list.ListCount();
        const int sub = FindRow(list, "sub/");
        ASSERT_GE(sub, 0);

        ClickTriangle(list, sub);
        ASSERT_TRUE(list.Expanded(sub));
        EXPECT_EQ(path.Text(), root + "sub/");
        ASSERT_EQ(list.ListCount(), topRows + 2);
        EXPECT_EQ(QStringList({list.Cell(sub + 1, 0), list.Cell(sub + 2, 0)}),
                  QStringList({"deeper/", "inner.txt"}));
        for (int row : {sub + 1, sub + 2}) {
            EXPECT_EQ(list.RowDepth(row), 1);
            EXPECT_EQ(list.Cell(row, 1), root + "sub/");
            ASSERT_NE(list.RowPicture(row), nullptr);
            EXPECT_EQ(list.RowPicture(row)->Width(), list.DefaultRowHeight());
        }
        EXPECT_TRUE(list.RowIsFolder(sub + 1));
        EXPECT_EQ(CommandLine().Text(), QStringLiteral("command"));
        EXPECT_EQ(Terminal().Text(), QStringLiteral("terminal"));

        // An empty folder opens with no rows and still becomes the path.
        ClickTriangle(list, sub + 1);
        EXPECT_EQ(path.Text(), root + "sub/deeper/");
        EXPECT_EQ(list.ListCount(), topRows + 2);

        // Collapsing names the folder that holds the collapsed one.
        ClickTriangle(list, sub);
        EXPECT_FALSE(list.Expanded(sub));
        EXPECT_EQ(list.ListCount(), topRows);
        EXPECT_EQ(path.Text(), root);
        EXPECT_EQ(Terminal().Text(),
                  pane.collapseShowsListing ? WindowPrincipaleTestAccess::Read(w, root) : QStringLiteral("terminal"));
        EXPECT_EQ(other.Text(), QStringLiteral("/other/"));
        EXPECT_EQ(CommandLine().Text(), QStringLiteral("command"));

        // Re-opened, the folder is listed afresh.
        dir.writeFile("sub/new.txt", "n");
        ClickTriangle(list, sub);
        EXPECT_EQ(list.ListCount(), topRows + 3);
        ClickTriangle(list, sub);
        QFile::remove(dir.filePath("sub/new.txt"));
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// A folder gone since it was listed: reported, no child rows, and the path
// names it all the same; its source collapse leaves the terminal empty.
TEST_F(PanesTest, FolderThatCannotBeListedOnExpansion)
{
    OpenOnTree();
    ASSERT_TRUE(QDir(dir.filePath("sub")).removeRecursively());
    fw::Listbox& list = Source();
    const int sub = FindRow(list, "sub/");
    const int rows = list.ListCount();
    ClickTriangle(list, sub);
    ASSERT_EQ(Messages().messages.size(), 1);
    EXPECT_TRUE(Messages().messages[0].startsWith(QStringLiteral("Erreur numéro : ")));
    EXPECT_EQ(list.ListCount(), rows);
    EXPECT_EQ(SourcePath(), root + "sub/");

    // Collapsing a row whose holding folder has gone since it was opened.
    dir.makeDir("sub/deeper");
    WindowPrincipale& w = fw::Shared<WindowPrincipale>();
    WindowPrincipaleTestAccess::List(w, root, list);
    const int again = FindRow(list, "sub/");
    ClickTriangle(list, again);
    ASSERT_EQ(list.Cell(again + 1, 0), QStringLiteral("deeper/"));
    ClickTriangle(list, again + 1);
    ASSERT_TRUE(QDir(dir.filePath("sub")).removeRecursively());
    Terminal().SetText("terminal");
    ClickTriangle(list, again + 1);
    EXPECT_EQ(SourcePath(), root + "sub/");
    EXPECT_EQ(Terminal().Text(), QString());
    EXPECT_EQ(Messages().messages.size(), 2);
}

TEST_F(PanesTest, ClickShowsTheLongListingAndSetsThePath)
{
    for (bool invisible : {false, true}) {
        SCOPED_TRACE(invisible);
        Globals::AffichageFichiersInvisibles = invisible;
        OpenOnTree();
        const struct {
            fw::Listbox* list;
            const char* pathField;
            const char* otherField;
            browser::PaneLines lines;
        } panes[] = {
            {&Source(), "EditFieldElementChoisiSource", "EditFieldElementChoisidestination",
             browser::PaneLines::Source},
            {&Destination(), "EditFieldElementChoisidestination", "EditFieldElementChoisiSource",
             browser::PaneLines::Destination},
        };
        for (const auto& pane : panes) {
            SCOPED_TRACE(pane.pathField);
            C<fw::EditField>(pane.otherField).SetText("/other/");

            ClickRow(*pane.list, FindRow(*pane.list, "notes.txt"));
            const QString file = root + "notes.txt";
            EXPECT_EQ(C<fw::EditField>(pane.pathField).Text(), file);
            EXPECT_EQ(CommandLine().Text(), browser::LongListingShownLine(pane.lines, invisible, file));
            EXPECT_TRUE(Terminal().Text().startsWith("-rw")) << Terminal().Text().toStdString();
            EXPECT_TRUE(Terminal().Text().endsWith(file + "\n")) << Terminal().Text().toStdString();
            EXPECT_EQ(pane.list->ListIndex(), FindRow(*pane.list, "notes.txt"));

            // A folder's path keeps its "/", and its long listing shows its entries.
            ClickRow(*pane.list, FindRow(*pane.list, "sub/"));
            EXPECT_EQ(C<fw::EditField>(pane.pathField).Text(), root + "sub/");
            EXPECT_EQ(CommandLine().Text(), browser::LongListingShownLine(pane.lines, invisible, root + "sub/"));
            EXPECT_TRUE(Terminal().Text().contains(" inner.txt\n"));
            EXPECT_EQ(Terminal().Text().contains(" ../\n"), invisible);
            EXPECT_EQ(C<fw::EditField>(pane.otherField).Text(), QStringLiteral("/other/"));
        }
        fw::Shared<WindowPrincipale>().Close();
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// A listing that fails says why in the terminal pane, and nothing else.
TEST_F(PanesTest, FailedClickListingShowsTheShellsComplaint)
{
    OpenOnTree();
    const int row = FindRow(Source(), "notes.txt");
    QFile::remove(dir.filePath("notes.txt"));
    ClickRow(Source(), row);
    EXPECT_EQ(SourcePath(), root + "notes.txt");
    EXPECT_TRUE(Terminal().Text().contains("notes.txt"));
    EXPECT_FALSE(Terminal().Text().startsWith("-rw"));
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(PanesTest, PictureClickPreviewsOnlyOnThePicturesTab)
{
    OpenOnTree();
    fw::TabPanel& right = C<fw::TabPanel>("TabPanel1");
    fw::Canvas& canvas = C<fw::Canvas>("Canvas1");
    for (fw::Listbox* list : {&Source(), &Destination()}) {
        SCOPED_TRACE(list->objectName().toStdString());
        TheTestApp().ImageOuverte = nullptr;
        canvas.SetBackdrop(nullptr);

        right.SetValue(0);
        ClickRow(*list, FindRow(*list, "pic.png"));
        EXPECT_EQ(TheTestApp().ImageOuverte, nullptr);
        EXPECT_EQ(canvas.Backdrop(), nullptr);
        // Turning to the pictures tab afterwards loads nothing.
        right.SetValue(1);
        EXPECT_EQ(TheTestApp().ImageOuverte, nullptr);

        ClickRow(*list, FindRow(*list, "pic.png"));
        const fw::PicturePtr shown = TheTestApp().ImageOuverte;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Width(), 40);
        EXPECT_EQ(shown->Height(), 20);
        ASSERT_NE(canvas.Backdrop(), nullptr);
        EXPECT_EQ(canvas.Backdrop()->Width(), canvas.Width());
        const fw::PicturePtr backdrop = canvas.Backdrop();

        // A text file and a folder leave the picture in place.
        for (const char* other : {"notes.txt", "sub/"}) {
            ClickRow(*list, FindRow(*list, other));
            EXPECT_EQ(TheTestApp().ImageOuverte, shown) << other;
            EXPECT_EQ(canvas.Backdrop(), backdrop) << other;
        }
    }
}

// A picture whose name holds a backslash previews itself, not the picture
// named without it.
TEST_F(PanesTest, PictureNamedWithABackslashPreviewsItself)
{
    QImage own(12, 34, QImage::Format_RGB32);
    own.fill(Qt::green);
    ASSERT_TRUE(own.save(dir.filePath("back\\slash.png"), "PNG"));
    QImage decoy(56, 78, QImage::Format_RGB32);
    decoy.fill(Qt::black);
    ASSERT_TRUE(decoy.save(dir.filePath("backslash.png"), "PNG"));
    OpenOnTree();
    C<fw::TabPanel>("TabPanel1").SetValue(1);
    ClickRow(Source(), FindRow(Source(), "back\\slash.png"));
    ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
    EXPECT_EQ(TheTestApp().ImageOuverte->Width(), 12);
    EXPECT_EQ(TheTestApp().ImageOuverte->Height(), 34);
}

TEST_F(PanesTest, DoubleClickOpensTheClickedItem)
{
    FakeOpener opener;
    OpenOnTree();
    Terminal().SetText("before");
    DoubleClickRow(Destination(), FindRow(Destination(), "notes.txt"));
    EXPECT_EQ(DestinationPath(), root + "notes.txt");
    EXPECT_EQ(CommandLine().Text(), browser::OpenLine(root + "notes.txt"));
    DoubleClickRow(Source(), FindRow(Source(), "sub/"));
    EXPECT_EQ(CommandLine().Text(), browser::OpenLine(root + "sub/"));
    EXPECT_EQ(opener.Arguments(),
              QList<QByteArray>({QFile::encodeName(root + "notes.txt"), QFile::encodeName(root + "sub/")}));

    // It opens the path as it stands, whoever wrote it last.
    C<fw::EditField>("EditFieldElementChoisiSource").SetText(root + "pic.png");
    C<fw::Listbox>("ListBoxListingDossier").DoubleClick();
    EXPECT_EQ(opener.Arguments().size(), 3);
    EXPECT_EQ(opener.Arguments().value(2), QFile::encodeName(root + "pic.png"));
}

// Without a desktop environment xdg-open runs the application itself and
// waits for it to end: a double-click returns once it has started, and it
// goes on running.
TEST_F(PanesTest, DoubleClickReturnsWhileTheOpenedApplicationRuns)
{
    SleepingApplication application(root + "notes.txt");
    OpenOnTree();
    DoubleClickRow(Source(), FindRow(Source(), "notes.txt"));
    EXPECT_EQ(CommandLine().Text(), browser::OpenLine(root + "notes.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return application.Starts().size() == 1; }, testsupport::kHangMs));
    EXPECT_EQ(::kill(pid_t(application.Starts().first().toLongLong()), 0), 0) << "the application has ended";
}

// A quick press on one row and a second on the next: the platform calls it a
// double-click, but it is a click on the second row, which is selected and
// becomes the path; nothing is opened.
TEST_F(PanesTest, QuickPressesOnTwoRowsOpenNothing)
{
    FakeOpener opener;
    OpenOnTree();
    for (fw::Listbox* list : {&Source(), &Destination()}) {
        SCOPED_TRACE(list->Name().toStdString());
        const int first = FindRow(*list, "notes.txt");
        const int second = FindRow(*list, "pic.png");
        ASSERT_EQ(second, first + 1);
        ClickRow(*list, first);
        QTest::mouseDClick(Viewport(*list), Qt::LeftButton, Qt::NoModifier, OnRowText(*list, second));
        QTest::mouseRelease(Viewport(*list), Qt::LeftButton, Qt::NoModifier, OnRowText(*list, second));
        EXPECT_EQ(list->ListIndex(), second);
        EXPECT_EQ(list == &Source() ? SourcePath() : DestinationPath(), root + "pic.png");
    }
    EXPECT_TRUE(opener.Arguments().isEmpty());
}

// Names the shell would read as syntax, or as an option, or that end in a
// type mark: each row acts on its own item and nothing runs. A decoy named
// as the item would be without its backslash or its last mark catches a
// path that lost them.
TEST_F(PanesTest, HostileNamesReachTheirOwnItem)
{
    FakeOpener opener;
    const QString outer = dir.makeDir("outer $(touch ran0) `touch ran0`");
    const QStringList names = {
        "with blank", "double\"quote", "single'quote", "$(touch ran1)", "back`touch ran2`quote",
        "-dash", "back\\slash", "semi;touch ran3", "tool*", "ln@",
    };
    for (const QString& name : names) {
        if (name != "ln@")
            QFile(outer + "/" + name).open(QIODevice::WriteOnly);
    }
    QFile::setPermissions(outer + "/tool*", QFile::permissions(outer + "/tool*") | QFileDevice::ExeOwner);
    QFile::link(outer + "/with blank", outer + "/ln@");
    for (const char* decoy : {"backslash", "tool", "ln"})
        dir.writeFile(QString("outer $(touch ran0) `touch ran0`/") + decoy, "decoy");
    QFile(outer + "/new\nline").open(QIODevice::WriteOnly);

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WindowPrincipale& w = Open();
    WindowPrincipaleTestAccess::List(w, outer + "/", Source());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const int row = FindRow(Source(), name);
        ASSERT_GE(row, 0) << Column0(Source()).join('|').toStdString();
        const QString item = outer + "/" + name;
        ClickRow(Source(), row);
        EXPECT_EQ(SourcePath(), item);
        EXPECT_TRUE(Terminal().Text().contains(item)) << Terminal().Text().toStdString();
        EXPECT_FALSE(Terminal().Text().contains("cannot access")) << Terminal().Text().toStdString();
        const QString expectedType = name == "ln@" ? "l" : name == "tool*" ? "-rwx" : "-rw-";
        EXPECT_TRUE(Terminal().Text().startsWith(expectedType)) << Terminal().Text().toStdString();
        const int before = opener.Arguments().size();
        DoubleClickRow(Source(), row);
        ASSERT_EQ(opener.Arguments().size(), before + 1);
        EXPECT_EQ(opener.Arguments().last(), QFile::encodeName(item));
    }
    // A name holding a line end lists as two rows; neither names an item.
    ClickRow(Source(), FindRow(Source(), "new"));
    EXPECT_EQ(SourcePath(), outer + "/new");

    // A folder whose own name is hostile lists its own entries.
    const QString sub = dir.makeDir("outer $(touch ran0) `touch ran0`/in \"$(touch ran4)\" \\ `x`");
    dir.writeFile("outer $(touch ran0) `touch ran0`/in \"$(touch ran4)\" \\ `x`/child.txt", "c");
    WindowPrincipaleTestAccess::List(w, outer + "/", Source());
    const int folder = FindRow(Source(), "in \"$(touch ran4)\" \\ `x`/");
    ASSERT_GE(folder, 0);
    ClickTriangle(Source(), folder);
    EXPECT_EQ(SourcePath(), sub + "/");
    EXPECT_EQ(Source().Cell(folder + 1, 0), QStringLiteral("child.txt"));
    QDir::setCurrent(previous);

    for (const QString& where : {dir.path(), outer}) {
        const QStringList marks = QDir(where).entryList({"ran*"});
        EXPECT_TRUE(marks.isEmpty()) << marks.join(' ').toStdString();
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(PanesTest, FolderChooserListsTheChosenFolderAndCancelChangesNothing)
{
    WindowPrincipale& w = OpenOnTree();
    CommandLine().SetText("command");
    Terminal().SetText("terminal");
    const QStringList sourceRows = Column0(Source());
    const QStringList destinationRows = Column0(Destination());

    // Cancelled (no scripted answer): nothing changes.
    for (const char* button : {"PushButtonChoixDossierSource", "PushButtonChoixDossierDestination"})
        ASSERT_TRUE(fw::testing::PressButton(&w, button));
    EXPECT_EQ(Messages().folderRequests, 2);
    EXPECT_EQ(Column0(Source()), sourceRows);
    EXPECT_EQ(Column0(Destination()), destinationRows);
    EXPECT_EQ(SourcePath(), root);
    EXPECT_EQ(DestinationPath(), root);
    EXPECT_EQ(CommandLine().Text(), QStringLiteral("command"));
    EXPECT_EQ(Terminal().Text(), QStringLiteral("terminal"));

    // Each button lists into its own pane, its path ending in one "/".
    Messages().folders.push_back(dir.filePath("sub"));
    ASSERT_TRUE(fw::testing::PressButton(&w, "PushButtonChoixDossierSource"));
    EXPECT_EQ(SourcePath(), root + "sub/");
    EXPECT_EQ(Column0(Source()), QStringList({"deeper/", "inner.txt"}));
    EXPECT_EQ(Source().Cell(0, 1), root + "sub/");
    EXPECT_EQ(DestinationPath(), root);
    EXPECT_EQ(Column0(Destination()), destinationRows);

    Messages().folders.push_back(dir.filePath("sub/deeper/"));
    ASSERT_TRUE(fw::testing::PressButton(&w, "PushButtonChoixDossierDestination"));
    EXPECT_EQ(DestinationPath(), root + "sub/deeper/");
    EXPECT_EQ(Destination().ListCount(), 0);
    EXPECT_EQ(SourcePath(), root + "sub/");

    Messages().folders.push_back(QStringLiteral("/"));
    ASSERT_TRUE(fw::testing::PressButton(&w, "PushButtonChoixDossierDestination"));
    EXPECT_EQ(DestinationPath(), QStringLiteral("/"));
    EXPECT_GE(FindRow(Destination(), "tmp/"), 0);

    EXPECT_EQ(CommandLine().Text(), QStringLiteral("command"));
    EXPECT_EQ(Terminal().Text(), QStringLiteral("terminal"));
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// Whatever a chosen folder's name holds (a line end and a backslash among
// them), the pane lists that folder and runs nothing.
TEST_F(PanesTest, ChosenFolderWithAHostileNameListsItself)
{
    const QString name = "nl\nx $(touch ran) `touch ran` \"q\" back\\slash";
    const QString chosen = dir.makeDir(name);
    dir.writeFile(name + "/inside.txt", "i");
    dir.writeFile("nl\nx $(touch ran) `touch ran` \"q\" backslash/decoy.txt", "d");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WindowPrincipale& w = OpenOnTree();
    Messages().folders.push_back(chosen);
    ASSERT_TRUE(fw::testing::PressButton(&w, "PushButtonChoixDossierSource"));
    QDir::setCurrent(previous);
    EXPECT_EQ(SourcePath(), chosen + "/");
    EXPECT_EQ(Column0(Source()), QStringList({"inside.txt"}));
    ClickRow(Source(), 0);
    EXPECT_TRUE(Terminal().Text().endsWith(chosen + "/inside.txt\n")) << Terminal().Text().toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({"ran*"}).isEmpty());
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// A chosen folder that cannot be listed: reported; the path names it and the
// rows stay.
TEST_F(PanesTest, ChosenFolderThatCannotBeListed)
{
    WindowPrincipale& w = OpenOnTree();
    const QStringList rows = Column0(Source());
    Messages().folders.push_back(dir.filePath("missing"));
    ASSERT_TRUE(fw::testing::PressButton(&w, "PushButtonChoixDossierSource"));
    ASSERT_EQ(Messages().messages.size(), 1);
    EXPECT_TRUE(Messages().messages[0].startsWith(QStringLiteral("Erreur numéro : ")));
    EXPECT_EQ(SourcePath(), dir.filePath("missing") + "/");
    EXPECT_EQ(Column0(Source()), rows);
}

// Expanding and collapsing ask for the contact sheet only while its page
// shows and the path tested is not empty; an expansion builds it for the path
// as it stood before, a source collapse for the folder it moves to. Each
// build makes a new sheet picture.
TEST_F(PanesTest, ContactSheetRebuiltOnlyOnItsPage)
{
    for (int i = 1; i <= 20; ++i)
        dir.writeFile(QString("many/f%1.txt").arg(i), "x");
    Globals::LargeurHauteurMiniatures = 64;
    WindowPrincipale& w = OpenOnTree();
    CanvasAvecImage& sheet = C<CanvasAvecImage>("CanvasPlancheContact");
    fw::EditField& sourcePath = C<fw::EditField>("EditFieldElementChoisiSource");
    fw::EditField& destinationPath = C<fw::EditField>("EditFieldElementChoisidestination");
    fw::TabPanel& right = C<fw::TabPanel>("TabPanel1");
    fw::Listbox& list = Source();
    const auto toggle = [](fw::Listbox& l, const char* row) { ClickTriangle(l, FindRow(l, row)); };

    // Another page: nothing is built.
    right.SetValue(1);
    toggle(list, "sub/");
    toggle(list, "sub/");
    EXPECT_EQ(sheet.ImageFond, nullptr);

    right.SetValue(2);
    ASSERT_NE(sheet.ImageFond, nullptr);
    ASSERT_GT(w.NbPhotosLargeur, 0);
    ASSERT_LT(w.NbPhotosLargeur, 20);
    const int manyRows = (20 + w.NbPhotosLargeur - 1) / w.NbPhotosLargeur;
    ASSERT_GT(manyRows, 1);

    // Expanding: the sheet shows the path set elsewhere before the expansion.
    sourcePath.SetText(root + "many/");
    auto before = sheet.ImageFond;
    toggle(list, "sub/");
    EXPECT_NE(sheet.ImageFond, before);
    EXPECT_EQ(w.NbPhotoshauteur, manyRows);
    EXPECT_EQ(sourcePath.Text(), root + "sub/");
    toggle(list, "sub/");

    // A click builds nothing; expanding the clicked row builds its folder.
    before = sheet.ImageFond;
    ClickRow(list, FindRow(list, "many/"));
    EXPECT_EQ(sheet.ImageFond, before);
    toggle(list, "many/");
    EXPECT_NE(sheet.ImageFond, before);
    EXPECT_EQ(w.NbPhotoshauteur, manyRows);

    // Collapsing: the folder that holds the collapsed row (4 entries, one row).
    before = sheet.ImageFond;
    toggle(list, "many/");
    EXPECT_NE(sheet.ImageFond, before);
    EXPECT_EQ(sourcePath.Text(), root);
    EXPECT_EQ(w.NbPhotoshauteur, 1);

    // An empty path before the expansion: nothing is built.
    sourcePath.SetText(QString());
    before = sheet.ImageFond;
    toggle(list, "sub/");
    EXPECT_EQ(sheet.ImageFond, before);
    toggle(list, "sub/"); // the collapse sets the path again, and builds

    // The destination pane tests its own path, builds the source folder's
    // sheet, and never builds on a collapse.
    fw::Listbox& other = Destination();
    sourcePath.SetText(root + "many/");
    destinationPath.SetText(QString());
    before = sheet.ImageFond;
    toggle(other, "sub/");
    EXPECT_EQ(sheet.ImageFond, before);
    toggle(other, "sub/");
    EXPECT_EQ(sheet.ImageFond, before);
    EXPECT_EQ(destinationPath.Text(), root);
    toggle(other, "sub/");
    EXPECT_NE(sheet.ImageFond, before);
    EXPECT_EQ(w.NbPhotoshauteur, manyRows);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

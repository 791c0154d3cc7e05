#include "mainwindow/windowtest.h"

#include "browser/listingrules.h"
#include "framework/folderitem.h"
#include "framework/picture.h"
#include "support/hangbound.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace windowtest;

namespace {

struct Expected {
    QString text;
    bool folder;
    bool icon;
    fw::Color colour;
};

const fw::Color kBlue = fw::Color::FromRGB(0, 0, 150);
const fw::Color kBlack = fw::Color::FromRGB(0, 0, 0);
const fw::Color kGrey = fw::Color::FromRGB(127, 127, 127);

// A folder with one item of each kind, and two invisible ones.
void MakeFixture(const testsupport::TempDir& dir)
{
    dir.writeFile("plain.txt", "text");
    const QString run = dir.writeFile("run.sh", "#!/bin/sh\n");
    QFile::setPermissions(run, QFile::permissions(run) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    QFile::link(dir.filePath("plain.txt"), dir.filePath("link"));
    dir.makeDir("sub");
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0644), 0);
    dir.writeFile(".hidden", "h");
    dir.makeDir(".dotdir");
}

// What the list shows, row by row, with the colour its paint handler picks.
std::vector<Expected> Shown(fw::Listbox& list)
{
    std::vector<Expected> out;
    fw::Picture canvas(10, 10);
    for (int row = 0; row < list.ListCount(); ++row) {
        fw::Graphics& g = canvas.Graphics();
        g.setForeColor(fw::Color(0x123456));
        EXPECT_FALSE(list.CellTextPaint(g, row, 0, 0, 0));
        out.push_back({list.Cell(row, 0), list.RowIsFolder(row), list.RowPicture(row) != nullptr, g.ForeColor()});
    }
    return out;
}

void ExpectRows(fw::Listbox& list, const std::vector<Expected>& expected, const QString& column1)
{
    std::vector<Expected> shown = Shown(list);
    ASSERT_EQ(shown.size(), expected.size());
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        auto it = std::find_if(shown.begin(), shown.end(), [&](const Expected& s) { return s.text == e.text; });
        ASSERT_NE(it, shown.end());
        EXPECT_EQ(it->folder, e.folder);
        EXPECT_EQ(it->icon, e.icon);
        EXPECT_EQ(it->colour, e.colour);
    }
    for (int row = 0; row < list.ListCount(); ++row)
        EXPECT_EQ(list.Cell(row, 1), column1);
}

// An empty file under a name given as bytes (which need not be UTF-8); its
// path, or nothing when it could not be made.
QByteArray MakeFileNamed(const testsupport::TempDir& dir, const QByteArray& name)
{
    const QByteArray raw = QFile::encodeName(dir.path()) + '/' + name;
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return QByteArray();
    ::close(fd);
    return raw;
}

} // namespace

class FolderListingTest : public MainWindowTest {};

TEST_F(FolderListingTest, RowsMarksColoursAndIcons)
{
    testsupport::TempDir dir;
    MakeFixture(dir);
    WindowPrincipale& w = Open();
    fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
    const QString path = dir.path() + "/";

    WindowPrincipaleTestAccess::List(w, path, source);
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisiSource").Text(), path);
    // The FIFO keeps its mark, so no item answers to its row text.
    const std::vector<Expected> visible = {
        {"link", false, true, kBlue},  {"pipe|", false, false, kBlue}, {"plain.txt", false, true, kBlue},
        {"run.sh", false, true, kBlue}, {"sub/", true, true, kBlack},
    };
    ExpectRows(source, visible, path);
    // Icons are square, the font size plus 4.
    EXPECT_EQ(source.RowPicture(0)->Width(), Globals::TaillePolice + 4);

    Globals::AffichageFichiersInvisibles = true;
    fw::Listbox& destination = C<fw::Listbox>("ListBoxListingDossier2");
    WindowPrincipaleTestAccess::List(w, path, destination);
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisidestination").Text(), path);
    std::vector<Expected> all = visible;
    all.push_back({"./", true, false, kGrey});
    all.push_back({"../", true, false, kGrey});
    all.push_back({".hidden", false, false, kGrey});
    all.push_back({".dotdir/", true, false, kGrey});
    ExpectRows(destination, all, path);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(FolderListingTest, EmptyFolderWithAndWithoutInvisibleFiles)
{
    testsupport::TempDir dir;
    WindowPrincipale& w = Open();
    fw::Listbox& list = C<fw::Listbox>("ListBoxListingDossier2");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", list);
    EXPECT_EQ(list.ListCount(), 0);
    Globals::AffichageFichiersInvisibles = true;
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", list);
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(WindowPrincipaleTestAccess::Read(w, dir.path() + "/"), QStringLiteral("./\n../\n"));
}

// A folder that cannot be entered is reported; the list keeps the folder it
// showed, and nothing of another folder appears.
TEST_F(FolderListingTest, FolderThatCannotBeEnteredKeepsTheOldRows)
{
    testsupport::TempDir dir;
    MakeFixture(dir);
    WindowPrincipale& w = Open();
    fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", source);
    const int rows = source.ListCount();
    ASSERT_GT(rows, 0);

    const QString missing = dir.filePath("gone") + "/";
    WindowPrincipaleTestAccess::List(w, missing, source);
    ASSERT_EQ(Messages().messages.size(), 1);
    EXPECT_TRUE(Messages().messages[0].startsWith(QStringLiteral("Erreur numéro : ")));
    EXPECT_NE(Messages().messages[0], QStringLiteral("Erreur numéro : 0"));
    EXPECT_EQ(source.ListCount(), rows);
    EXPECT_EQ(source.Cell(0, 1), dir.path() + "/");
    // The path field already names the folder asked for.
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisiSource").Text(), missing);

    EXPECT_EQ(WindowPrincipaleTestAccess::Read(w, missing), QString());
    EXPECT_EQ(Messages().messages.size(), 2);
}

// Run as an unprivileged user, the same command line cannot enter a folder
// that only its owner may open, and says so by its status.
TEST_F(FolderListingTest, UnenterableFolderForAnotherUser)
{
    if (QProcess::execute("runuser", {"-u", "nobody", "--", "true"}) != 0)
        GTEST_SKIP() << "runuser is not available";
    testsupport::TempDir dir;
    const QString closed = dir.makeDir("closed");
    dir.writeFile("closed/secret", "s");
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    QProcess sh;
    sh.setWorkingDirectory("/");
    sh.start("runuser", {"-u", "nobody", "--", "/bin/sh", "-c", browser::ListingCommand(closed + "/", false)});
    ASSERT_TRUE(sh.waitForFinished(testsupport::kHangMs));
    EXPECT_NE(sh.exitCode(), 0);
    EXPECT_EQ(sh.readAllStandardOutput(), QByteArray());
}

// Names the shell would read as syntax stay names: listing folders that hold
// them, or whose own names hold them, runs nothing.
TEST_F(FolderListingTest, HostileNamesNeverRunAnything)
{
    testsupport::TempDir dir;
    const QString previous = QDir::currentPath();
    // Anything that escaped would run here and leave its mark.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QStringList names = {
        "with blank", "double\"quote", "single'quote", "dollar$(touch ran1)", "$(touch ran2)",
        "back`touch ran3`quote", "semi;touch ran4", "new\nline", "-dash", "amp&&touch ran5",
    };
    const QString outer = dir.makeDir("outer $(touch ran6) `touch ran7` \"q\" $HOME");
    for (const QString& name : names)
        QFile(outer + "/" + name).open(QIODevice::WriteOnly);

    WindowPrincipale& w = Open();
    fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
    WindowPrincipaleTestAccess::List(w, outer + "/", source);
    QDir::setCurrent(previous);

    EXPECT_TRUE(Messages().messages.isEmpty());
    QStringList shown;
    for (int row = 0; row < source.ListCount(); ++row)
        shown << source.Cell(row, 0);
    for (const QString& name : names) {
        if (name.contains('\n'))
            continue;
        EXPECT_TRUE(shown.contains(name)) << name.toStdString();
    }
    // A name holding a line end comes out as two lines.
    EXPECT_TRUE(shown.contains("new"));
    EXPECT_TRUE(shown.contains("line"));
    for (int i = 1; i <= 7; ++i)
        EXPECT_FALSE(QFile::exists(dir.filePath(QString("ran%1").arg(i)))) << i;
    EXPECT_EQ(source.Cell(0, 1), outer + "/");
}

TEST_F(FolderListingTest, ListsTakeTheScreenWidthAsColumnWidth)
{
    Open();
    for (const char* name : {"ListBoxListingDossier", "ListBoxListingDossier1", "ListBoxListingDossier2"})
        EXPECT_EQ(C<fw::Listbox>(name).ColumnWidths(), QStringLiteral("1024")) << name;
}

TEST_F(FolderListingTest, IconPictureIsTheSizeAsked)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("a.txt", "x");
    WindowPrincipale& w = Open();
    const fw::FolderItemPtr item = fw::FolderItem::FromUnixPath(file);
    for (int size : {1, 13, 16, 17, 64, 200}) {
        const fw::PicturePtr pic = w.GetIcon(*item, size);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->Width(), size);
        EXPECT_EQ(pic->Height(), size);
    }
    // Every call gives a picture of its own: drawing on one leaves the next alone.
    const fw::PicturePtr first = w.GetIcon(*item, 13);
    const QImage before = first->toImage();
    first->Graphics().setForeColor(fw::Color(0x00FF00));
    first->Graphics().FillRect(0, 0, 13, 13);
    const fw::PicturePtr second = w.GetIcon(*item, 13);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->toImage(), before);
    EXPECT_NE(first->toImage(), before);
}

// A name that is not valid UTF-8 keeps its bytes in the row and still finds
// its own item for the icon.
TEST_F(FolderListingTest, NameThatIsNotUtf8KeepsItsItem)
{
    testsupport::TempDir dir;
    const QByteArray raw = MakeFileNamed(dir, "bad\xff\xfe.txt");
    ASSERT_FALSE(raw.isEmpty());
    WindowPrincipale& w = Open();
    fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", source);
    ASSERT_EQ(source.ListCount(), 1);
    EXPECT_NE(source.RowPicture(0), nullptr);
    const fw::FolderItemPtr item
        = fw::GetFolderItem(w.UnixPathToMacPath(source.Cell(0, 1) + source.Cell(0, 0)), 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->nativePath(), raw);
}

// Each row's icon is the one its own item gets, whatever the row's kind:
// links show what they lead to, a dangling link its name's type, twins
// their own items.
TEST_F(FolderListingTest, EachRowShowsItsOwnItemsIcon)
{
    testsupport::TempDir dir;
    dir.writeFile("notes.txt", "text");
    dir.writeFile("photo.png", "not really");
    dir.writeFile("archive.tar.gz", "");
    const QString run = dir.writeFile("run", "#!/bin/sh\n");
    QFile::setPermissions(run, QFile::permissions(run) | QFileDevice::ExeOwner);
    dir.makeDir("sub");
    QFile::link(dir.filePath("sub"), dir.filePath("to-sub"));
    QFile::link(dir.filePath("run"), dir.filePath("to-run"));
    QFile::link(dir.filePath("missing.png"), dir.filePath("dangling.png"));
    QFile::link(dir.filePath("sub"), dir.filePath("x"));
    dir.writeFile("x@", "a plain file beside the link x");
    ASSERT_FALSE(MakeFileNamed(dir, "odd\xff.png").isEmpty());

    WindowPrincipale& w = Open();
    fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", source);
    ASSERT_EQ(source.ListCount(), 11);
    const int size = source.RowPicture(0)->Width();
    for (int row = 0; row < source.ListCount(); ++row) {
        SCOPED_TRACE(source.Cell(row, 0).toStdString());
        const fw::FolderItemPtr item
            = fw::GetFolderItem(w.UnixPathToMacPath(source.Cell(row, 1) + source.Cell(row, 0)), 0);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(source.RowPicture(row), nullptr);
        EXPECT_EQ(source.RowPicture(row)->toImage(), w.GetIcon(*item, size)->toImage());
    }
}

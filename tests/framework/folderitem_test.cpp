/*
 * Checks how folder items map between Unix paths, colon paths and the disk. A colon path starts
 * with a volume: the boot volume's name for paths outside /Volumes, or the name of a folder under
 * /Volumes when a further "/" follows it. Inside it, "/" becomes ":" and a ":" inside a name
 * becomes "/", and the path reads back exactly. Items made with FromUnixPath, FromNativePath,
 * GetFolderItem, Child, Item and Volume are then checked against real files in a TempDir: their
 * properties, listing order, deletion, private folders, the three readers, and names that are not
 * UTF-8. AppFolderScope points the application folder at the test's own folder.
 */
#include "framework/folderitem.h"

#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "support/openwatch.h"
#include "support/tempdir.h"

#include <QFile>
#include <QImage>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace fw;

namespace {

// Gives the file system's bytes for a path, the form nativePath() is compared in.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Points the application's folder at a temporary folder for one test.
class AppFolderScope {
public:
    // Setting an empty folder on destruction undoes the redirection for later tests, so the scope
    // must outlive every lookup that depends on it.
    explicit AppFolderScope(const QString& path) { SetApplicationFolderForTesting(path); }
    ~AppFolderScope() { SetApplicationFolderForTesting(QString()); }
};

TEST(ColonPath, ExamplesOfTheBootVolumeAndOthers)
{
    // Read from the running system, so the expectations hold whatever the boot volume is called.
    const QString boot = BootVolumeName();
    const struct {
        QString unix;
        QString colon;
    } cases[] = {
        {"/", boot + ":"},
        {"/Users/me/notes.txt", boot + ":Users:me:notes.txt"},
        {"/Users/me/", boot + ":Users:me:"},
        {"/Volumes/Data/photos/", "Data:photos:"},
        {"/Volumes/Data/", "Data:"},
        {"/Volumes/", boot + ":Volumes:"},
        {"/Volumes", boot + ":Volumes"},
        {"/a\\b", boot + ":a\\b"},           // a backslash is part of the name
        {"/tmp/a:b", boot + ":tmp:a/b"},     // ":" in a name travels as "/"
        {"/Volumes/Da:ta/x", "Da/ta:x"},
    };
    // The Unix path is streamed into each failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(UnixPathToColonPath(c.unix), c.colon) << c.unix.toStdString();
}

// Every path and its colon form name the same item, both ways, character for
// character: a volume name that is no volume of its own, the boot volume's
// name under /Volumes, backslashes, repeated "/", line ends, bytes that are
// not UTF-8, relative paths.
TEST(ColonPath, EachPathAndItsColonFormNameTheSameItemBothWays)
{
    // A fixed boot name, passed explicitly below, keeps these expectations apart from the real
    // disk's label.
    const QString boot = QStringLiteral("Disk");
    // A name under /Volumes becomes a volume only when a "/" follows it and it is neither empty
    // nor the boot name. So "/Volumes/Data" and "/Volumes/x" stay under "Disk:Volumes:", while
    // "/Volumes/Data/x" becomes "Data:x". Relative paths start with a bare ":", and "" gives ":".
    const struct {
        QString unix;
        QString colon;
    } cases[] = {
        {"/Volumes/x", "Disk:Volumes:x"},           // not the application folder's "x"
        {"/Volumes/Disk/x", "Disk:Volumes:Disk:x"}, // not "/x"
        {"/Volumes/Disk/", "Disk:Volumes:Disk:"},
        {"/Volumes/Disk", "Disk:Volumes:Disk"},
        {"/Volumes/Data/x", "Data:x"},
        {"/Volumes/Data", "Disk:Volumes:Data"},
        {"/Volumes//x", "Disk:Volumes::x"},
        {"/Volumes/D\\isk/f", "D\\isk:f"},
        {"/x", "Disk:x"},
        {"/a\\b/c\\", "Disk:a\\b:c\\"},
        {"/a//b/", "Disk:a::b:"},
        {"//", "Disk::"},
        {"/line\nend", "Disk:line\nend"},
        {"/a:b/c", "Disk:a/b:c"},
        {"/Volumesque/x", "Disk:Volumesque:x"},
        {"notes.txt", ":notes.txt"},
        {"docs/", ":docs:"},
        {"", ":"},
        {DecodeBytes("/bad\xFF\xFEname"), "Disk:" + DecodeBytes("bad\xFF\xFEname")},
    };
    // Each case is checked both ways with the same boot name: the colon form must match, and
    // reading it back must give the original path exactly, including doubled and trailing slashes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unix.toStdString());
        const QString colon = UnixPathToColonPath(c.unix, boot);
        EXPECT_EQ(colon, c.colon);
        EXPECT_EQ(ColonPathToUnixPath(colon, boot), c.unix);
    }
    // A boot volume name that holds a "/" or a ":" still reads back.
    for (const QString& odd : {QStringLiteral("a/b"), QStringLiteral("a:b")}) {
        for (const QString& path : {QStringLiteral("/Volumes/a/b/x"), QStringLiteral("/x"), QStringLiteral("/Volumes/a:b/y")}) {
            SCOPED_TRACE((odd + " " + path).toStdString());
            EXPECT_EQ(ColonPathToUnixPath(UnixPathToColonPath(path, odd), odd), path);
        }
    }

    // On the disk: the item found is the path's own, and a relative path finds none.
    testsupport::TempDir dir;
    const QString own = dir.writeFile("x", "own");
    // A plain path, a doubled slash and a trailing slash must all reach the item that FromUnixPath
    // gives for the same path, so both lookups normalise alike.
    for (const QString& path : {own, dir.path() + "//x", dir.path() + "/"}) {
        const FolderItemPtr item = GetFolderItem(UnixPathToColonPath(path), 0);
        ASSERT_TRUE(item) << path.toStdString();
        EXPECT_EQ(item->nativePath(), FolderItem::FromUnixPath(path)->nativePath());
    }
    AppFolderScope scope(dir.path());
    // The application folder holds a file "x", yet a relative colon path still finds nothing
    // instead of resolving against it.
    EXPECT_EQ(GetFolderItem(UnixPathToColonPath("x"), 0), nullptr);
    // "/Volumes/x" has no "/" after the name, so it stays under the boot volume and resolves to
    // the folder path itself, not to a volume "x".
    EXPECT_EQ(GetFolderItem(UnixPathToColonPath("/Volumes/x"), 0)->nativePath(), QByteArray("/Volumes/x"));
}

TEST(ColonPath, BackToUnix)
{
    const QString boot = BootVolumeName();
    // "" reads back as "", a leading ":" gives a relative path, and a string with no ":" names no
    // volume and gives "".
    const struct {
        QString colon;
        QString unix;
    } cases[] = {
        {boot + ":", "/"},
        {boot + ":Users:me:notes.txt", "/Users/me/notes.txt"},
        {boot + ":Users:me:", "/Users/me/"},
        {"Data:photos:", "/Volumes/Data/photos/"},
        {"Data:", "/Volumes/Data/"},
        {boot + ":tmp:a/b", "/tmp/a:b"},
        {boot + ":a::b", "/a//b"},
        {"", ""},
        {":relative:path", "relative/path"},
        {"noColon", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColonPathToUnixPath(c.colon), c.unix) << c.colon.toStdString();
}

TEST(ColonPath, NameWithColonReachesItsOwnItem)
{
    // "a:b" must not become the item "b" inside the folder "a".
    testsupport::TempDir dir;
    const QString own = dir.writeFile("a:b", "own");
    // A file "b" in a folder "a" is what a wrong reading of ":a/b" would reach.
    dir.writeFile("a/b", "impostor");
    const FolderItemPtr item = FolderItem::FromUnixPath(own);
    ASSERT_TRUE(item);
    const QString colon = item->AbsolutePath();
    // The ":" inside the name appears as "/" in the colon form, never as a separator.
    EXPECT_TRUE(colon.endsWith(":a/b")) << colon.toStdString();

    const FolderItemPtr back = GetFolderItem(colon, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nativePath(), native(own));
    // Name() gives back the name with its real ":".
    EXPECT_EQ(back->Name(), "a:b");
    auto in = back->OpenAsTextFile();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadAll(), "own");
}

TEST(ColonPath, FolderEndsWithColonAndRoundTrips)
{
    testsupport::TempDir dir;
    const QString folder = dir.makeDir("My Folder");
    const QString file = dir.writeFile("My Folder/file.txt", "x");
    const FolderItemPtr f = FolderItem::FromUnixPath(folder);
    // A folder's colon path is the one for its Unix path with a trailing "/", so it ends with ":".
    EXPECT_EQ(f->AbsolutePath(), UnixPathToColonPath(folder + "/"));
    EXPECT_TRUE(f->AbsolutePath().endsWith(":My Folder:"));
    const FolderItemPtr g = FolderItem::FromUnixPath(file);
    EXPECT_TRUE(g->AbsolutePath().endsWith(":My Folder:file.txt"));
    // Both the folder and the file must read back to the same native path.
    for (const FolderItemPtr& item : {f, g}) {
        const FolderItemPtr back = GetFolderItem(item->AbsolutePath());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->nativePath(), item->nativePath());
    }
    // The boot volume is its name and a single ":", which reads back as "/".
    EXPECT_EQ(Volume(0)->AbsolutePath(), BootVolumeName() + ":");
    EXPECT_EQ(GetFolderItem(BootVolumeName() + ":")->nativePath(), QByteArray("/"));
    // The folder /Volumes itself stays on the boot volume (the plain rule would give "").
    EXPECT_EQ(FolderItem::FromUnixPath("/Volumes")->AbsolutePath(), BootVolumeName() + ":Volumes:");
    EXPECT_EQ(GetFolderItem(BootVolumeName() + ":Volumes:")->nativePath(), QByteArray("/Volumes"));
}

TEST(GetFolderItem, EmptyPathAndSingleNameMeanTheApplicationFolder)
{
    testsupport::TempDir dir;
    AppFolderScope scope(dir.path());
    // An empty path with the second argument 0 gives the application folder itself.
    const FolderItemPtr app = GetFolderItem("", 0);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->nativePath(), native(dir.path()));
    EXPECT_TRUE(app->Directory());
    EXPECT_EQ(ApplicationFolder()->nativePath(), native(dir.path()));
    // ResourcesFolder is the "Resources" folder inside the application folder.
    EXPECT_EQ(ResourcesFolder()->nativePath(), native(dir.path() + "/Resources"));

    // A single name with no ":" names a child of the application folder, whether or not it exists.
    const FolderItemPtr prefs = GetFolderItem("Pellucine Preferences");
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->nativePath(), native(dir.filePath("Pellucine Preferences")));
    EXPECT_FALSE(prefs->Exists());

    // A relative colon path, "..", and a path holding a NUL character all give no item.
    EXPECT_FALSE(GetFolderItem(":relative"));
    EXPECT_FALSE(GetFolderItem(".."));
    EXPECT_FALSE(GetFolderItem(BootVolumeName() + QStringLiteral(":tmp:a") + QChar(0) + "b"));
}

TEST(FolderItem, PropertiesTable)
{
    testsupport::TempDir dir;
    dir.writeFile("file.txt", "x");
    dir.makeDir("folder");
    dir.writeFile(".hidden", "x");
    dir.makeDir(".hiddenfolder");
    ASSERT_TRUE(QFile::link(dir.filePath("folder"), dir.filePath("link to folder")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
    // A leading dot hides an item. A link to a folder counts as a directory. The dangling link
    // exists, because the link itself is there, but is no directory. A missing name is still
    // visible.
    const struct {
        QString name;
        bool exists, visible, directory;
    } cases[] = {
        {"file.txt", true, true, false},
        {"folder", true, true, true},
        {".hidden", true, false, false},
        {".hiddenfolder", true, false, true},
        {"link to folder", true, true, true},
        {"dangling", true, true, false},
        {"missing", false, true, false},
        {"caf\u00e9", false, true, false},
    };
    const FolderItemPtr parent = FolderItem::FromUnixPath(dir.path());
    for (const auto& c : cases) {
        const FolderItemPtr item = parent->Child(c.name);
        ASSERT_TRUE(item) << c.name.toStdString();
        EXPECT_EQ(item->Exists(), c.exists) << c.name.toStdString();
        EXPECT_EQ(item->Visible(), c.visible) << c.name.toStdString();
        EXPECT_EQ(item->Directory(), c.directory) << c.name.toStdString();
        EXPECT_EQ(item->Name(), c.name);
        EXPECT_EQ(item->DisplayName(), c.name);
        // ShellPath is the plain Unix path of the item, with nothing escaped.
        EXPECT_EQ(item->ShellPath(), dir.filePath(c.name));
        // Items that are not volumes have an empty MacType.
        EXPECT_EQ(item->MacType(), "");
    }
    // Child refuses an empty name, ".", ".." and any name holding "/".
    for (const QString bad : {"", ".", "..", "a/b"})
        EXPECT_FALSE(parent->Child(bad)) << bad.toStdString();
}

TEST(FolderItem, PathsAreNormalised)
{
    // Doubled and trailing slashes are dropped, so the name is the last real part.
    const FolderItemPtr item = FolderItem::FromUnixPath("/usr//share///");
    EXPECT_EQ(item->nativePath(), QByteArray("/usr/share"));
    EXPECT_EQ(item->ShellPath(), "/usr/share");
    EXPECT_EQ(item->Name(), "share");
    // The root alone keeps its "/".
    EXPECT_EQ(FolderItem::FromUnixPath("/")->ShellPath(), "/");
    // An empty path gives no item at all.
    EXPECT_FALSE(FolderItem::FromUnixPath(""));
}

TEST(FolderItem, CountAndItemFromOne)
{
    testsupport::TempDir dir;
    dir.writeFile("b.txt", "");
    dir.writeFile("a.txt", "");
    dir.writeFile(".z", "");
    dir.makeDir("c");
    const FolderItemPtr folder = FolderItem::FromUnixPath(dir.path());
    // Hidden entries count too: ".z", "a.txt", "b.txt" and "c" make 4.
    ASSERT_EQ(folder->Count(), 4);
    QStringList names;
    // Item is numbered from 1, so the loop runs from 1 up to Count.
    for (int i = 1; i <= folder->Count(); ++i)
        names << folder->Item(i)->Name();
    // The order is by name, and ".z" comes before the letters.
    EXPECT_EQ(names, (QStringList{".z", "a.txt", "b.txt", "c"}));
    // Both 0 and Count + 1 lie outside the numbering and give no item.
    EXPECT_FALSE(folder->Item(0));
    EXPECT_FALSE(folder->Item(5));
    EXPECT_FALSE(folder->Item(2)->Item(1)); // a file has no items
    // A file and a missing item both count 0.
    EXPECT_EQ(folder->Item(2)->Count(), 0);
    EXPECT_EQ(folder->Child("missing")->Count(), 0);

    dir.writeFile("d.txt", "");
    EXPECT_EQ(folder->Count(), 5); // Count reads the folder anew
}

TEST(FolderItem, Delete)
{
    testsupport::TempDir dir;
    const FolderItemPtr folder = FolderItem::FromUnixPath(dir.path());
    dir.writeFile("file", "x");
    dir.makeDir("empty");
    dir.writeFile("full/inside", "x");
    // The link is made to this folder so the check at the link's deletion can see that the
    // target's content survives.
    const QString target = dir.makeDir("target");
    dir.writeFile("target/keep", "x");
    ASSERT_TRUE(QFile::link(target, dir.filePath("link")));

    EXPECT_TRUE(folder->Child("file")->Delete());
    EXPECT_FALSE(folder->Child("file")->Exists());
    EXPECT_TRUE(folder->Child("empty")->Delete());
    EXPECT_FALSE(folder->Child("full")->Delete()); // not recursive
    EXPECT_TRUE(QFile::exists(dir.filePath("full/inside")));
    EXPECT_TRUE(folder->Child("link")->Delete()); // the link, not what it points to
    EXPECT_TRUE(QFile::exists(dir.filePath("target/keep")));
    // A missing item cannot be deleted and reports failure.
    EXPECT_FALSE(folder->Child("missing")->Delete());
}

TEST(FolderItem, PrivateFolderIsFreshAndOwnersOnly)
{
    testsupport::TempDir dir;
    const FolderItemPtr folder = FolderItem::FromUnixPath(dir.path());
    const FolderItemPtr a = folder->CreatePrivateFolder("probe.");
    // A second call with the same prefix must make a different folder.
    const FolderItemPtr b = folder->CreatePrivateFolder("probe.");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->nativePath(), b->nativePath());
    EXPECT_TRUE(a->Name().startsWith("probe."));
    // The name is the six-character prefix followed by six more characters, twelve in all.
    EXPECT_EQ(a->Name().size(), 12);
    struct stat st {};
    // lstat reads the new entry itself, not what a link there could point to; the mode must be
    // exactly 0700.
    ASSERT_EQ(::lstat(a->nativePath().constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // A parent that does not exist, or a prefix holding "/", gives no folder.
    EXPECT_EQ(folder->Child("missing")->CreatePrivateFolder("probe."), nullptr);
    EXPECT_EQ(folder->CreatePrivateFolder("a/b"), nullptr);
}

TEST(FolderItem, NameThatIsNotUtf8ReachesItsOwnItem)
{
    testsupport::TempDir dir;
    const QString folder = DecodeBytes(native(dir.path()));
    Shell shell;
    // The shell makes two files in one folder: one whose name bytes are not UTF-8, written by
    // octal escape, and a look-alike whose name is valid UTF-8.
    shell.Execute("cd " + ShellQuote(folder) + " && printf own > \"$(printf 'caf\\351')\" && printf lookalike > 'caf\303\251'");
    ASSERT_EQ(shell.ErrorCode(), 0) << shell.ErrorText().toStdString();
    shell.Execute("cd " + ShellQuote(folder) + " && ls");
    const QStringList names = shell.Result().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 2);
    // The listing order is not relied on; the entry whose bytes encode back to the expected ones
    // is picked.
    const QString latin1 = EncodeBytes(names[0]) == "caf\xe9" ? names[0] : names[1];
    ASSERT_EQ(EncodeBytes(latin1), QByteArray("caf\xe9"));

    // DecodeBytes and EncodeBytes must carry the raw bytes through the colon path, so the lookup
    // reaches that very file.
    const FolderItemPtr item = GetFolderItem(UnixPathToColonPath(folder + "/" + latin1));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->nativePath(), native(dir.path()) + "/caf\xe9");
    EXPECT_TRUE(item->Exists());
    EXPECT_EQ(EncodeBytes(item->Name()), QByteArray("caf\xe9"));
    // DisplayName puts a replacement character where the byte is, while Name keeps the raw byte.
    EXPECT_EQ(item->DisplayName(), QStringLiteral("caf\ufffd"));
    auto in = item->OpenAsTextFile();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadAll(), "own");
    // The stream is released before the round trip and the deletion below.
    in.reset();
    EXPECT_EQ(GetFolderItem(item->AbsolutePath())->nativePath(), item->nativePath());

    ASSERT_TRUE(item->Delete());
    EXPECT_FALSE(item->Exists());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("caf\u00e9")))); // the look-alike stays
}

TEST(FolderItem, TextFilesThroughTheItem)
{
    testsupport::TempDir dir;
    const FolderItemPtr file = FolderItem::FromUnixPath(dir.filePath("notes.txt"));
    auto out = file->CreateTextFile();
    ASSERT_TRUE(out);
    out->WriteLine("one");
    out->WriteLine("two");
    out->Close();
    auto in = file->OpenAsTextFile();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLine(), "one");
    EXPECT_EQ(in->ReadLine(), "two");
    // Reading past the last line gives an empty string.
    EXPECT_EQ(in->ReadLine(), "");

    const FolderItemPtr folder = FolderItem::FromUnixPath(dir.path());
    // Folders, missing files, and a file in a missing folder cannot be opened or created.
    EXPECT_FALSE(folder->OpenAsTextFile());
    EXPECT_FALSE(folder->OpenAsBinaryFile(false));
    EXPECT_FALSE(folder->CreateTextFile());
    EXPECT_FALSE(folder->Child("missing")->OpenAsTextFile());
    EXPECT_FALSE(folder->Child("missing")->OpenAsBinaryFile(false));
    EXPECT_FALSE(folder->Child("no folder")->Child("x")->CreateTextFile());
    EXPECT_FALSE(file->OpenAsBinaryFile(true)); // writing is not offered
    auto bs = file->OpenAsBinaryFile(false);
    ASSERT_TRUE(bs);
    EXPECT_EQ(bs->ReadByte(), 'o');
}

TEST(FolderItem, OpenAsPicture)
{
    testsupport::TempDir dir;
    // The sizes 7 by 5 are distinct, so swapped width and height would show.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("red.png"), "PNG"));
    const FolderItemPtr folder = FolderItem::FromUnixPath(dir.path());

    const PicturePtr pic = folder->Child("red.png")->OpenAsPicture();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 7);
    EXPECT_EQ(pic->Height(), 5);

    dir.writeFile("not a picture.png", "plain text");
    // A ".png" name with text content is no picture.
    EXPECT_FALSE(folder->Child("not a picture.png")->OpenAsPicture());
    EXPECT_FALSE(folder->OpenAsPicture());
    EXPECT_FALSE(folder->Child("missing.png")->OpenAsPicture());

    // A picture whose name is not UTF-8.
    Shell shell;
    shell.Execute("cd " + ShellQuote(DecodeBytes(native(dir.path())))
                  + " && cp red.png \"$(printf 'r\\351d.png')\"");
    ASSERT_EQ(shell.ErrorCode(), 0);
    // FromNativePath takes the raw bytes directly, with no decoding step.
    const FolderItemPtr odd = FolderItem::FromNativePath(native(dir.path()) + "/r\xe9" "d.png");
    const PicturePtr oddPic = odd->OpenAsPicture();
    ASSERT_TRUE(oddPic);
    EXPECT_EQ(oddPic->Width(), 7);
    EXPECT_TRUE(odd->Delete()); // QTemporaryDir could not remove it
}

// The three readers open a regular file only, never a FIFO or a device
// (not even to look at it), and read through a link standing last in the
// path only when told to follow it; a link earlier in the path is the
// caller's own folder and is always followed.
TEST(FolderItem, ReadersOpenOnlyRegularFilesAndFollowAFinalLinkOnlyWhenAsked)
{
    testsupport::TempDir dir;
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("red.png"), "PNG"));
    const auto link = [&](const char* target, const char* name) {
        // The link target is written as given, so "red.png" and "." are relative to the link's own
        // folder.
        ASSERT_EQ(::symlink(target, native(dir.filePath(name)).constData()), 0);
    };
    link("red.png", "link.png");
    // Through "here", paths such as "here/red.png" have a link earlier in the path, which the
    // readers follow in both modes.
    link(".", "here");
    const QByteArray fifo = native(dir.filePath("fifo.png"));
    // Opening a FIFO for reading would wait for a writer; OpenWatch records whether anything
    // opened it.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    link("fifo.png", "to fifo.png");
    const QByteArray device = native(dir.filePath("device.png"));
    // Making a device node may fail. In that case the link points at /dev/null instead, and the
    // "device.png" case is skipped below.
    const bool ownDevice = testsupport::MakeDeviceNode(device);
    link(ownDevice ? "device.png" : "/dev/null", "to device.png");
    testsupport::OpenWatch fifoWatch(fifo);
    std::optional<testsupport::OpenWatch> deviceWatch;
    if (ownDevice)
        deviceWatch.emplace(device);

    struct Case {
        const char* name;
        bool followed;   // opens when the final link is followed
        bool notFollowed; // opens when it is not
    };
    // A final link opens only when it is followed. "here" is a folder, so no reader opens it in
    // either mode.
    const Case cases[] = {
        {"red.png", true, true},          {"link.png", true, false},       {"here/red.png", true, true},
        {"here/link.png", true, false},   {"fifo.png", false, false},      {"to fifo.png", false, false},
        {"device.png", false, false},     {"to device.png", false, false}, {"missing.png", false, false},
        {"here", false, false},
    };
    for (const Case& c : cases) {
        if (QByteArray(c.name) == "device.png" && !ownDevice)
            continue;
        const FolderItemPtr item = FolderItem::FromUnixPath(dir.filePath(c.name));
        ASSERT_NE(item, nullptr);
        // For each mode, all six openers must agree with the table: the item's three methods and
        // the three static ones on the native path.
        for (const FinalLink mode : {FinalLink::Follow, FinalLink::DoNotFollow}) {
            SCOPED_TRACE(std::string(c.name) + (mode == FinalLink::Follow ? " followed" : " not followed"));
            const bool opens = mode == FinalLink::Follow ? c.followed : c.notFollowed;
            const PicturePtr picture = item->OpenAsPicture(mode);
            EXPECT_EQ(picture != nullptr, opens);
            if (picture) {
                EXPECT_EQ(picture->Width(), 7);
            }
            const BinaryStreamPtr binary = item->OpenAsBinaryFile(false, mode);
            EXPECT_EQ(binary != nullptr, opens);
            if (binary) {
                // A PNG file starts with these four signature bytes.
                EXPECT_EQ(binary->Read(4), QByteArray("\x89PNG"));
            }
            const TextInputStreamPtr text = item->OpenAsTextFile(mode);
            EXPECT_EQ(text != nullptr, opens);
            if (text) {
                EXPECT_TRUE(text->ReadLine().contains(QStringLiteral("PNG")));
            }
            EXPECT_EQ(Picture::OpenNative(item->nativePath(), mode) != nullptr, opens);
            EXPECT_EQ(BinaryStream::Open(item->nativePath(), mode) != nullptr, opens);
            EXPECT_EQ(TextInputStream::Open(item->nativePath(), mode) != nullptr, opens);
        }
    }
    // Valid confirms that each watch could observe the node, so "not opened" is meaningful.
    ASSERT_TRUE(fifoWatch.Valid());
    EXPECT_FALSE(fifoWatch.Opened());
    if (deviceWatch) {
        ASSERT_TRUE(deviceWatch->Valid());
        EXPECT_FALSE(deviceWatch->Opened());
    }
}

TEST(FolderItem, ShellPathEntersTheFolderUnchanged)
{
    testsupport::TempDir dir;
    const QString odd = "we\"ird $(x) `y` \\ name";
    dir.writeFile(odd + "/inside.txt", "");
    const FolderItemPtr item = FolderItem::FromUnixPath(dir.path())->Child(odd);
    ASSERT_TRUE(item->Directory());
    Shell shell;
    shell.Execute("cd " + ShellQuote(item->ShellPath() + "/") + " && ls -F");
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_EQ(shell.Result(), "inside.txt\n");
}

TEST(Volume, BootVolume)
{
    const FolderItemPtr root = Volume(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->nativePath(), QByteArray("/"));
    const QString label = QStorageInfo::root().name();
    // An empty root label falls back to "Disk".
    EXPECT_EQ(root->Name(), label.isEmpty() ? QStringLiteral("Disk") : label);
    EXPECT_EQ(BootVolumeName(), root->Name());
    EXPECT_EQ(root->MacType(), "disk");
    EXPECT_TRUE(root->Directory());
    EXPECT_TRUE(root->Visible());
    // Only one volume is offered, numbered 0.
    EXPECT_FALSE(Volume(1));

    testsupport::TempDir dir;
    EXPECT_EQ(FolderItem::FromUnixPath(dir.path())->MacType(), "");
    // A mount point that is not the root is also "disk".
    EXPECT_EQ(FolderItem::FromUnixPath("/proc")->MacType(), "disk"); // a mount point
    // A link to a mount point is a link, not a volume.
    ASSERT_TRUE(QFile::link("/", dir.filePath("root link")));
    // The link is judged as a link, so it gets an empty MacType.
    EXPECT_EQ(FolderItem::FromUnixPath(dir.filePath("root link"))->MacType(), "");
}

} // namespace

/*
 * Exercises the settings file through the preferences module. Encode turns a SavedSettings into
 * eight "key *value" lines, and Decode fills one from file bytes by line position. ReadFile and
 * WriteFile move settings to and from a path, and ToGlobals and FromGlobals copy them to and from
 * the Globals. Reader cases start from a sentinel, so both overwritten and untouched fields show.
 * The disk tests check four things: a failed write leaves the old file whole, links at the name
 * are not written through, special mode bits are dropped, and two cases run their writes as an
 * unprivileged user.
 */
#include "app/globals.h"
#include "app/preferences.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using preferences::SavedSettings;

namespace {

// A missing or unreadable file reads as empty bytes, so comparing it against non-empty expected
// output fails instead of erroring.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Settings that differ from every value a reader could produce by default.
SavedSettings Sentinel()
{
    // Each field gets a value that no decoded empty or default line yields. A field Decode leaves
    // alone therefore still shows its sentinel value.
    SavedSettings s;
    s.langue = QStringLiteral("sentinel");
    s.fichiersInvisibles = true;
    s.taillePolice = 77;
    s.onglet = 66;
    s.miniatures = 55;
    s.fondTerminal = fw::Color(0x010203);
    s.policeTerminal = fw::Color(0x040506);
    s.motif = fw::Color(0x070809);
    return s;
}

} // namespace

TEST(PreferencesFile, WriterProducesTheDocumentedBytes)
{
    // Default construction gives font size 9, tab 0, hidden files false and the three colours seen
    // below; only the language and thumbnail size are set here.
    SavedSettings s; // the start-up values
    s.langue = QStringLiteral("english");
    s.miniatures = 128;
    // The writer's exact output: colours as decimal red;green;blue, and the background key has two
    // spaces before its star.
    const QByteArray expected =
        "Langue *english\n"
        "Affichage fichiers invisibles *false\n"
        "Taille de la police *9\n"
        "Onglet du tabpane *0\n"
        "taille des vignettes *128\n"
        "Couleur Terminal Fond  *102;102;102\n"
        "Couleur Terminal Police *255;255;0\n"
        "Couleur de s\xc3\xa9lection *255;0;0\n";
    EXPECT_EQ(preferences::Encode(s), expected);

    s.fichiersInvisibles = true;
    // The writer does not clamp: a negative font size is written with its minus sign.
    s.taillePolice = -3;
    EXPECT_TRUE(preferences::Encode(s).contains("Affichage fichiers invisibles *true\nTaille de la police *-3\n"));
}

TEST(PreferencesFile, ReaderEdgeCases)
{
    const SavedSettings sentinel = Sentinel();
    struct Case {
        const char* what;
        QByteArray file;
        std::function<void(SavedSettings&)> expect; // changes applied to the sentinel
    };
    // Decode ignores the key text before the first star and reads each value by its line's
    // position. A missing or empty line gives an empty value: "" for the language, false, 9, 0 and
    // 128 for the scalars, while a colour keeps its old value.
    const std::vector<Case> cases = {
        {"empty file: every line empty", "",
         [](SavedSettings& e) {
             // Colours are absent here because all three lines are empty, so they keep their
             // sentinel values.
             e.langue.clear(); e.fichiersInvisibles = false; e.taillePolice = 9; e.onglet = 0; e.miniatures = 128;
         }},
        {"three lines: lines 4 to 8 read as empty",
         "Langue *french\nAffichage fichiers invisibles *true\nTaille de la police *14\n",
         [](SavedSettings& e) {
             e.langue = "french"; e.fichiersInvisibles = true; e.taillePolice = 14; e.onglet = 0; e.miniatures = 128;
         }},
        {"other key texts still give values by position",
         "Language*english\nHidden files*true\nFont size*11\nTab*2\nThumbs*64\nBack*1;2;3\nFore*4;5;6\nHits*7;8;9\n",
         [](SavedSettings& e) {
             e.langue = "english"; e.fichiersInvisibles = true; e.taillePolice = 11; e.onglet = 2; e.miniatures = 64;
             e.fondTerminal = fw::Color::FromRGB(1, 2, 3); e.policeTerminal = fw::Color::FromRGB(4, 5, 6);
             e.motif = fw::Color::FromRGB(7, 8, 9);
         }},
        {"swapped lines 3 and 4 follow their positions",
         "Langue *english\nAffichage fichiers invisibles *false\nOnglet du tabpane *3\nTaille de la police *12\n"
         "taille des vignettes *96\n",
         [](SavedSettings& e) {
             e.langue = "english"; e.fichiersInvisibles = false; e.taillePolice = 3; e.onglet = 12; e.miniatures = 96;
         }},
        {"line 5 holding 0 gives 0, not 128",
         "L*\nA*\nT*\nO*\ntaille des vignettes *0\n",
         [](SavedSettings& e) {
             e.langue.clear(); e.fichiersInvisibles = false; e.taillePolice = 9; e.onglet = 0; e.miniatures = 0;
         }},
        {"a colour with two parts gets blue 0; an empty colour keeps its value",
         "L*\nA*\nT*\nO*\nV*\nCouleur Terminal Fond  *10;20\nCouleur Terminal Police *\nCouleur de selection *300;-4;x\n",
         [](SavedSettings& e) {
             e.langue.clear(); e.fichiersInvisibles = false; e.taillePolice = 9; e.onglet = 0; e.miniatures = 128;
             // "10;20" gives (10, 20, 0). In "300;-4;x", 300 clamps to 255, -4 clamps to 0 and x
             // reads as 0. The empty middle colour line leaves policeTerminal at its sentinel.
             e.fondTerminal = fw::Color::FromRGB(10, 20, 0);
             e.motif = fw::Color::FromRGB(255, 0, 0); // out-of-range parts clamped, no number gives 0
         }},
        {"a second * cuts the value; a line without * is empty",
         "Langue *english*junk\nAffichage fichiers invisibles true\nTaille de la police *13*2\nno star here\n"
         "taille des vignettes *abc\n",
         [](SavedSettings& e) {
             e.langue = "english"; e.fichiersInvisibles = false; e.taillePolice = 13; e.onglet = 0; e.miniatures = 0;
         }},
        {"line 2 holding anything but true is false",
         "L*\nAffichage fichiers invisibles *yes\n",
         [](SavedSettings& e) {
             e.langue.clear(); e.fichiersInvisibles = false; e.taillePolice = 9; e.onglet = 0; e.miniatures = 128;
         }},
        {"CRLF and CR line ends, a ninth line ignored, fractions dropped",
         "Langue *english\r\nAffichage fichiers invisibles *true\rTaille de la police *10.7\r\nOnglet du tabpane *1\n"
         "taille des vignettes *-32\nCouleur Terminal Fond  *1;1;1\nCouleur Terminal Police *2;2;2\n"
         "Couleur de s\xc3\xa9lection *3;3;3\nLangue *french\n",
         [](SavedSettings& e) {
             // CRLF and a lone CR both end a line. 10.7 truncates to 10, -32 stays negative, and
             // the ninth line does not change the language.
             e.langue = "english"; e.fichiersInvisibles = true; e.taillePolice = 10; e.onglet = 1; e.miniatures = -32;
             e.fondTerminal = fw::Color::FromRGB(1, 1, 1); e.policeTerminal = fw::Color::FromRGB(2, 2, 2);
             e.motif = fw::Color::FromRGB(3, 3, 3);
         }},
        {"the Int32 extremes themselves, in numbers and colour parts",
         "L*\nA*\nTaille de la police *-2147483648\nOnglet du tabpane *2147483647\ntaille des vignettes *-2147483648\n"
         "Couleur Terminal Fond  *2147483647;-2147483648;2147483647\n",
         [](SavedSettings& e) {
             // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not
             // fit an int. Colour parts still clamp: the maximum gives 255 and the minimum gives
             // 0.
             e.langue.clear(); e.fichiersInvisibles = false; e.taillePolice = -2147483647 - 1; e.onglet = 2147483647;
             e.miniatures = -2147483647 - 1; e.fondTerminal = fw::Color::FromRGB(255, 0, 255);
         }},
        {"numbers beyond 32 bits are clamped",
         "L*\nA*\nTaille de la police *99999999999\nOnglet du tabpane *-99999999999\n",
         [](SavedSettings& e) {
             e.langue.clear(); e.fichiersInvisibles = false; e.taillePolice = 2147483647; e.onglet = -2147483647 - 1;
             e.miniatures = 128;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Decoding into a copy of the sentinel makes fields that Decode never touched visible in
        // the comparison.
        SavedSettings got = sentinel;
        preferences::Decode(c.file, got);
        SavedSettings expected = sentinel;
        c.expect(expected);
        EXPECT_EQ(got.langue, expected.langue);
        EXPECT_EQ(got.fichiersInvisibles, expected.fichiersInvisibles);
        EXPECT_EQ(got.taillePolice, expected.taillePolice);
        EXPECT_EQ(got.onglet, expected.onglet);
        EXPECT_EQ(got.miniatures, expected.miniatures);
        // Colours compare by their rgb value, one field at a time, so a failure names the field.
        EXPECT_EQ(got.fondTerminal.rgb, expected.fondTerminal.rgb);
        EXPECT_EQ(got.policeTerminal.rgb, expected.policeTerminal.rgb);
        EXPECT_EQ(got.motif.rgb, expected.motif.rgb);
    }
}

TEST(PreferencesFile, MissingFileChangesNothingAndWriteCreatesIt)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(preferences::FileName());
    SavedSettings s = Sentinel();
    // A missing file returns false and leaves every field of the target as it was.
    EXPECT_FALSE(preferences::ReadFile(path, s));
    EXPECT_TRUE(s == Sentinel());

    ASSERT_TRUE(preferences::WriteFile(path, s));
    SavedSettings back;
    ASSERT_TRUE(preferences::ReadFile(path, back));
    EXPECT_TRUE(back == s);
    // The written file is exactly Encode's bytes, with nothing added around them.
    EXPECT_EQ(ReadAll(path), preferences::Encode(s));
}

TEST(PreferencesFile, WriteThenReadRoundTripsAccentsAndExtremes)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(preferences::FileName());
    SavedSettings s;
    // A language name outside ASCII must survive the write and the read unchanged.
    s.langue = QStringLiteral("\u010Desky");
    s.taillePolice = 0;
    s.onglet = 3;
    s.miniatures = 2147483647;
    s.fondTerminal = fw::Color(0xFFFFFF);
    s.policeTerminal = fw::Color(0x000000);
    s.motif = fw::Color(0x00FF7F);
    ASSERT_TRUE(preferences::WriteFile(path, s));
    // Reading into the sentinel proves every written field overwrites its counterpart.
    SavedSettings back = Sentinel();
    ASSERT_TRUE(preferences::ReadFile(path, back));
    EXPECT_TRUE(back == s);
}

TEST(PreferencesFile, FailedWriteKeepsTheOldFile)
{
    testsupport::TempDir dir;
    // A folder that does not exist: nothing can be written, nothing is lost.
    EXPECT_FALSE(preferences::WriteFile(dir.filePath("missing/Pellucine Preferences"), Sentinel()));

    // The old file stays whole until the new one is complete; no temporary
    // file is left beside it.
    const QString path = dir.writeFile(preferences::FileName(), preferences::Encode(Sentinel()));
    SavedSettings s;
    s.langue = QStringLiteral("french");
    ASSERT_TRUE(preferences::WriteFile(path, s));
    EXPECT_EQ(ReadAll(path), preferences::Encode(s));
    // Listing hidden files too means a leftover temporary file, dotted or not, would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{preferences::FileName()});
}

TEST(PreferencesFile, GlobalsRoundTrip)
{
    Globals::ResetToDefaults();
    SavedSettings s = Sentinel();
    preferences::ToGlobals(s);
    EXPECT_EQ(Globals::LangueCompilation, QStringLiteral("sentinel"));
    EXPECT_EQ(Globals::TaillePolice, 77);
    EXPECT_EQ(Globals::CouleurMotif.rgb, 0x070809u);
    // FromGlobals rebuilds the same settings that ToGlobals stored.
    EXPECT_TRUE(preferences::FromGlobals() == s);
    Globals::ResetToDefaults();
    EXPECT_EQ(Globals::TaillePolice, 9);
    // The thumbnail global resets to 0, not to the 128 that an empty decoded line gives.
    EXPECT_EQ(Globals::LargeurHauteurMiniatures, 0);
    EXPECT_EQ(Globals::CouleurFondTerminal.rgb, 0x666666u);
    EXPECT_EQ(Globals::CouleurPoliceTerminal.rgb, 0xFFFF00u);
    EXPECT_EQ(Globals::VersionLogiciel, QStringLiteral("1.0"));
}

namespace {

// Sets the octal mode bits directly with chmod; its return value is not checked.
void SetMode(const QString& path, mode_t mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

// A read-only settings file in a folder the user may write is replaced like
// any other; in a folder the user may not write, the old file stays whole.
// Run as an ordinary user: root may write anywhere.
TEST(PreferencesFile, ReadOnlyFileIsReplacedWhereTheFolderAllowsIt)
{
    testsupport::TempDir dir;
    // Lets the unprivileged user reach the temporary folder and the folders inside it.
    testsupport::OpenForOthers(dir.path());
    SavedSettings french;
    french.langue = QStringLiteral("french");
    const QByteArray old = preferences::Encode(Sentinel());

    const QString writable = dir.makeDir("writable");
    SetMode(writable, 0777);
    const QString path = dir.writeFile("writable/" + preferences::FileName(), old);
    // The folder at 0777 lets the unprivileged user create and rename entries, even though the
    // file itself is read-only at 0444.
    SetMode(path, 0444);

    const QString locked = dir.makeDir("locked");
    const QString lockedPath = dir.writeFile("locked/" + preferences::FileName(), old);
    SetMode(lockedPath, 0444);
    // The folder is locked only after its file is written, because no file could be created in it
    // afterwards.
    SetMode(locked, 0555);

    bool savedWritable = false;
    // Each flag starts at the opposite of its expected value, so a write that never ran cannot
    // pass the checks.
    bool savedLocked = true;
    {
        // Only the two writes run without privileges; leaving the scope restores them for the
        // checks and the cleanup.
        testsupport::AsUnprivilegedUser nobody;
        savedWritable = preferences::WriteFile(path, french);
        savedLocked = preferences::WriteFile(lockedPath, french);
    }
    EXPECT_TRUE(savedWritable);
    // Compared as std::string so gtest prints the differing bytes on failure.
    EXPECT_EQ(ReadAll(path).toStdString(), preferences::Encode(french).toStdString());
    EXPECT_EQ(QDir(writable).entryList(QDir::Files | QDir::Hidden), QStringList{preferences::FileName()});

    EXPECT_FALSE(savedLocked);
    EXPECT_EQ(ReadAll(lockedPath).toStdString(), old.toStdString());
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{preferences::FileName()});
    // Giving the locked folder write permission again lets the temporary folder be removed.
    SetMode(locked, 0755);
}

// The writer replaces whatever bears the file's name, never writing through a
// link to the file it names; a folder of that name is left alone.
TEST(PreferencesFile, WriterReplacesTheNameItself)
{
    testsupport::TempDir dir;
    const QString victim = dir.writeFile("elsewhere", "precious");
    const QString path = dir.filePath(preferences::FileName());
    // A symbolic link sits at the settings name, pointing at another file.
    ASSERT_TRUE(QFile::link(victim, path));
    SavedSettings french;
    french.langue = QStringLiteral("french");
    ASSERT_TRUE(preferences::WriteFile(path, french));
    // After the write the name holds a regular file of its own, and the link's target keeps its
    // bytes.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(ReadAll(path).toStdString(), preferences::Encode(french).toStdString());
    EXPECT_EQ(ReadAll(victim), QByteArray("precious"));

    const QString folderPath = dir.makeDir("folder") + "/" + preferences::FileName();
    QDir().mkpath(folderPath + "/inside");
    // A directory at the name with content inside makes the write fail, and the directory and its
    // content stay.
    EXPECT_FALSE(preferences::WriteFile(folderPath, french));
    EXPECT_TRUE(QFileInfo(folderPath + "/inside").isDir());
    EXPECT_EQ(QDir(dir.filePath("folder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{preferences::FileName()});
}

// The replaced file keeps its permission bits only: a set-id or sticky bit on
// a file now written by whoever runs the program would hand its rights on.
TEST(PreferencesFile, ReplacedFileKeepsOnlyItsPermissionBits)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(preferences::FileName());
    SavedSettings french;
    french.langue = QStringLiteral("french");
    const struct {
        mode_t old;
        mode_t now;
    } cases[] = {{04777, 0777}, {02755, 0755}, {06750, 0750}, {01777, 0777}, {0640, 0640}};
    for (const auto& c : cases) {
        // Rewriting the old file on each pass makes every case start from a fresh file with its
        // own mode.
        dir.writeFile(preferences::FileName(), "old\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.old), 0);
        ASSERT_TRUE(preferences::WriteFile(path, french));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Masking with 07777 drops the file-type bits but keeps the special bits, so a leftover
        // special bit would fail here; the old mode is printed in octal.
        EXPECT_EQ(st.st_mode & 07777, c.now) << std::oct << c.old;
        EXPECT_EQ(ReadAll(path), preferences::Encode(french));
    }
}

// In a folder that takes no new file, a settings file that may be written is
// written in place rather than the change lost; a link at the name, or a
// file that another name also links to, is never written through. Run as an
// ordinary user: root may write anywhere.
TEST(PreferencesFile, ReadOnlyFolderWritesAWritableFileInPlaceOnly)
{
    testsupport::TempDir dir;
    testsupport::OpenForOthers(dir.path());
    SavedSettings french;
    french.langue = QStringLiteral("french");
    const QByteArray old = preferences::Encode(Sentinel());

    const QString plain = dir.makeDir("plain") + "/" + preferences::FileName();
    dir.writeFile("plain/" + preferences::FileName(), old);
    // At 0666 the file is writable by the unprivileged user even though its folder will not take
    // new entries.
    SetMode(plain, 0666);
    struct stat before {};
    // The inode is recorded to prove later that the same file was written in place, not replaced.
    ASSERT_EQ(::stat(QFile::encodeName(plain).constData(), &before), 0);

    const QString victim = dir.writeFile("victim", "precious");
    SetMode(victim, 0666);
    const QString link = dir.makeDir("link") + "/" + preferences::FileName();
    ASSERT_TRUE(QFile::link(victim, link));

    const QString twin = dir.writeFile("twin", "theirs");
    SetMode(twin, 0666);
    const QString hard = dir.makeDir("hard") + "/" + preferences::FileName();
    // The hard link gives twin and the settings name one inode, so a write in place would change
    // twin too.
    ASSERT_EQ(::link(QFile::encodeName(twin).constData(), QFile::encodeName(hard).constData()), 0);

    // Folders are locked only after every entry in them exists.
    for (const char* folder : {"plain", "link", "hard"})
        SetMode(dir.filePath(folder), 0555);
    bool savedPlain = false, savedLink = true, savedHard = true;
    {
        testsupport::AsUnprivilegedUser nobody;
        savedPlain = preferences::WriteFile(plain, french);
        savedLink = preferences::WriteFile(link, french);
        savedHard = preferences::WriteFile(hard, french);
    }
    // Permissions are restored before any assertion, since a failing ASSERT returns early and
    // would leave folders the cleanup cannot remove.
    for (const char* folder : {"plain", "link", "hard"})
        SetMode(dir.filePath(folder), 0755);

    EXPECT_TRUE(savedPlain);
    EXPECT_EQ(ReadAll(plain).toStdString(), preferences::Encode(french).toStdString());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(plain).constData(), &after), 0);
    // The same inode shows the file was rewritten in place, with no rename.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(QDir(dir.filePath("plain")).entryList(QDir::Files | QDir::Hidden), QStringList{preferences::FileName()});

    EXPECT_FALSE(savedLink);
    // The link itself is not replaced, and its target is untouched.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(victim), QByteArray("precious"));

    EXPECT_FALSE(savedHard);
    // A file with a second name is refused, so the other name's content stays.
    EXPECT_EQ(ReadAll(twin), QByteArray("theirs"));
}

#include "mainwindow/windowtest.h"

#include "browser/panestest.h"

#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "tools/archivesearch.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <random>

using namespace windowtest;
using archive::Range;

namespace {

const char* const kTitles = "--------\nDossiers/Folders\n--------\n";
const char* const kMiddle = "\n--------\nFichiers/Files\n--------\n";

archive::Scanner ScanAll(const QString& motif, std::initializer_list<QByteArray> archives)
{
    archive::Scanner s(motif);
    for (const QByteArray& a : archives)
        s.Scan(a);
    return s;
}

// The text that a range covers.
QString Covered(const archive::Report& r, const Range& range) { return r.text.mid(range.start, range.length); }

} // namespace

// --- scanning -----------------------------------------------------------------

TEST(ArchiveScan, FoldersByTheirOwnNameFilesByTheirEntryLine)
{
    const QByteArray disk = "/Volumes/Disk:\n"
                            "Photos/\n"
                            "notes.txt\n"
                            "\n"
                            "/Volumes/Disk//Photos:\n"
                            "Photo.jpg\n"
                            "run*\n"
                            "lien@\n"
                            "Photos 2/\n"
                            "\n";
    const struct {
        const char* motif;
        QByteArray folders;
        QByteArray files;
    } cases[] = {
        // "//" collapses; a sub-folder's entry line is never a file.
        {"Photo", "/Volumes/Disk/Photos/\n", "/Volumes/Disk/Photos/Photo.jpg\n"},
        // Only a folder's own name counts, and the entry line only, not its folder's path.
        {"Disk", "/Volumes/Disk/\n", ""},
        // The type marks are part of the entry lines.
        {"*", "", "/Volumes/Disk/Photos/run*\n"},
        {"@", "", "/Volumes/Disk/Photos/lien@\n"},
        // Letter case counts, as in file names.
        {"photo", "", ""},
        {"", "", ""},
        {"nothing like it", "", ""},
    };
    for (const auto& c : cases) {
        const archive::Scanner s = ScanAll(QString::fromUtf8(c.motif), {disk});
        EXPECT_EQ(s.Folders(), c.folders) << c.motif;
        EXPECT_EQ(s.Files(), c.files) << c.motif;
    }
}

TEST(ArchiveScan, SeveralArchivesInOrderWithTheFolderCarriedOver)
{
    const QByteArray first = "/A/Photos:\nx.jpg\n\n";
    // Lines before this archive's first header belong to the last folder of the one before.
    const QByteArray second = "stray.jpg\n/B/Photos:\ny.jpg\n\n";
    const archive::Scanner s = ScanAll("Photos", {first, second});
    EXPECT_EQ(s.Folders(), "/A/Photos/\n/B/Photos/\n");
    const archive::Scanner j = ScanAll(".jpg", {first, second});
    EXPECT_EQ(j.Files(), "/A/Photos/x.jpg\n/A/Photos/stray.jpg\n/B/Photos/y.jpg\n");
    // The same folder in two archives is listed twice.
    EXPECT_EQ(ScanAll("Photos", {first, first}).Folders(), "/A/Photos/\n/A/Photos/\n");
}

TEST(ArchiveScan, HitsStayInsideOneLine)
{
    // An occurrence across a line end is in no line; a later one in the next line still counts.
    const QByteArray a = "/F:\nxa\nbx ab\n";
    EXPECT_EQ(ScanAll("a\nb", {a}).Files(), "");
    EXPECT_EQ(ScanAll("ab", {a}).Files(), "/F/bx ab\n");
    // A last line without a line end, and the root folder's header ":".
    EXPECT_EQ(ScanAll("end", {":\nthe end"}).Files(), "/the end\n");
    EXPECT_EQ(ScanAll("end", {":\nthe end"}).Folders(), "");
}

// Each found line takes the folder of the last header above it, however far
// back and whatever lies between.
TEST(ArchiveScan, EachFoundLineUnderTheLastHeaderAboveIt)
{
    const struct {
        std::initializer_list<QByteArray> archives;
        QByteArray folders;
        QByteArray files;
    } cases[] = {
        // Headers without a hit between hits; a ":" inside a name is no header.
        {{"/A:\nhit 1\n/B:\nx\n\n/C:\na:b\nc:\\d\nhit 2\nhit 3\n"}, "", "/A/hit 1\n/C/hit 2\n/C/hit 3\n"},
        // The motif in a header's path only, then in an entry of that folder.
        {{"/hit/F:\nx\nthe hit\n"}, "", "/hit/F/the hit\n"},
        // Several occurrences in one line give one entry; a folder found by its name.
        {{"/F:\nhit hit hit\n/F//hits:\nx\nhit\n"}, "/F/hits/\n", "/F/hit hit hit\n/F/hits/hit\n"},
        // The last header of an archive, after its last hit and even without a
        // line end, carries over to the next archive's first lines.
        {{"/A:\nhit\n/B:\nx\n", "hit 2\n/C:\n"}, "", "/A/hit\n/B/hit 2\n"},
        {{"/A:\n/B:", "hit\n"}, "", "/B/hit\n"},
        // The text's first line a header holding the motif; a sub-folder's entry is never a file.
        {{"/hit:\nhit/\nhit*\n"}, "/hit/\n", "/hit/hit*\n"},
    };
    for (const auto& c : cases) {
        archive::Scanner s("hit");
        for (const QByteArray& a : c.archives)
            s.Scan(a);
        EXPECT_EQ(s.Folders(), c.folders) << c.archives.begin()->constData();
        EXPECT_EQ(s.Files(), c.files) << c.archives.begin()->constData();
    }
}

// Texts made of the characters that matter, against the rule applied line
// by line.
TEST(ArchiveScan, SameAsLineByLineOnMixedTexts)
{
    const auto lineByLine = [](const std::vector<QByteArray>& archives, const QByteArray& motif) {
        QByteArray folders, files, current;
        for (const QByteArray& a : archives) {
            for (const QByteArray& line : a.split('\n')) {
                if (line.endsWith(':')) {
                    current = line.chopped(1).replace("//", "/") + '/';
                    const QByteArray name = current.chopped(1).mid(current.chopped(1).lastIndexOf('/') + 1);
                    if (name.contains(motif))
                        folders += current + '\n';
                } else if (line.contains(motif) && !line.endsWith('/')) {
                    files += current + line + '\n';
                }
            }
        }
        return std::make_pair(folders, files);
    };
    std::mt19937 random(7);
    const char alphabet[] = "ab/:\n\n";
    for (int round = 0; round < 300; ++round) {
        std::vector<QByteArray> archives(1 + random() % 3);
        for (QByteArray& a : archives)
            for (int i = int(random() % 60); i > 0; --i)
                a += alphabet[random() % (sizeof alphabet - 1)];
        for (const QByteArray motif : {"a", "ab", "b/", "a:"}) {
            archive::Scanner s(QString::fromLatin1(motif));
            for (const QByteArray& a : archives)
                s.Scan(a);
            const auto expected = lineByLine(archives, motif);
            ASSERT_EQ(s.Folders(), expected.first) << round << " " << motif.constData();
            ASSERT_EQ(s.Files(), expected.second) << round << " " << motif.constData();
        }
    }
}

TEST(ArchiveScan, AccentsMatchTheirMacRomanBytesAndNothingElse)
{
    // "été.txt" and "?.txt" in Mac Roman.
    const QByteArray a = "/F:\n\x8Et\x8E.txt\n?.txt\n";
    EXPECT_EQ(fw::FromMacRoman(ScanAll("été", {a}).Files()), QStringLiteral("/F/été.txt\n"));
    // A motif Mac Roman cannot hold never matches its substitute character.
    EXPECT_EQ(ScanAll("ж.txt", {a}).Files(), "");
    EXPECT_EQ(ScanAll(QStringLiteral("e\u0301t"), {a}).Files(), ""); // decomposed: not the text's é
}

// --- the report ---------------------------------------------------------------

TEST(ArchiveReport, NothingFound)
{
    const archive::Report r = archive::MakeReport(ScanAll("zzz", {"/F:\na\n"}));
    EXPECT_EQ(r.text, QStringLiteral("Pas de fichier trouvé."));
    EXPECT_TRUE(r.names.empty());
    EXPECT_TRUE(r.hits.empty());
}

TEST(ArchiveReport, LayoutWithEitherListEmpty)
{
    const QByteArray a = "/V/Photos:\nPhoto.jpg\nother\n";
    EXPECT_EQ(archive::MakeReport(ScanAll("Photo", {a})).text,
              QString(kTitles) + "/V/Photos/\n" + kMiddle + "/V/Photos/Photo.jpg\n");
    // Folders only: the report ends with the fourth separator line.
    EXPECT_EQ(archive::MakeReport(ScanAll("Photos", {"/V/Photos:\nx\n"})).text,
              QString(kTitles) + "/V/Photos/\n" + kMiddle);
    // Files only: just the empty line between the second and third separators.
    EXPECT_EQ(archive::MakeReport(ScanAll("other", {a})).text,
              QString(kTitles) + kMiddle + "/V/Photos/other\n");
}

TEST(ArchiveReport, NamesAndHitsAtTheirOwnPlace)
{
    // Names also occur in paths and titles; each is marked where it ends its line.
    const QByteArray a = "/s/Files:\ns\nFiles s\n";
    const archive::Report r = archive::MakeReport(ScanAll("s", {a}));
    ASSERT_EQ(r.text, QString(kTitles) + "/s/Files/\n" + kMiddle + "/s/Files/s\n/s/Files/Files s\n");

    ASSERT_EQ(r.names.size(), 3u);
    const int folderLine = int(r.text.indexOf("/s/Files/\n"));
    EXPECT_EQ(r.names[0], (Range{folderLine + 3, 5}));
    const int fileLine = int(r.text.indexOf("/s/Files/s\n"));
    EXPECT_EQ(r.names[1], (Range{fileLine + 9, 1}));
    EXPECT_EQ(Covered(r, r.names[2]), QStringLiteral("Files s"));
    EXPECT_EQ(r.names[2].start, int(r.text.lastIndexOf("Files s")));

    // Every occurrence in the found lines, none in the titles.
    const int inFolders = 2, inFirstFile = 3, inSecondFile = 4;
    ASSERT_EQ(int(r.hits.size()), inFolders + inFirstFile + inSecondFile);
    const int firstEntry = int(QString(kTitles).size());
    for (const Range& h : r.hits) {
        EXPECT_EQ(Covered(r, h), QStringLiteral("s"));
        EXPECT_GE(h.start, firstEntry);
        EXPECT_FALSE(h.start > folderLine + 9 && h.start < fileLine) << "hit in the titles at " << h.start;
    }
}

TEST(ArchiveReport, OneCharacterMotifThreeTimesAllMarked)
{
    const archive::Report r = archive::MakeReport(ScanAll("q", {"/d:\naq\nbq\ncq\n"}));
    ASSERT_EQ(r.hits.size(), 3u);
    for (const Range& h : r.hits)
        EXPECT_EQ(Covered(r, h), QStringLiteral("q"));
    // Occurrences without overlap, left to right.
    const archive::Report rr = archive::MakeReport(ScanAll("aa", {"/d:\naaaaa\n"}));
    ASSERT_EQ(rr.hits.size(), 2u);
    EXPECT_EQ(rr.hits[1].start - rr.hits[0].start, 2);
}

TEST(ArchiveSearchFolder, VisibleReadableArchivesInNameOrder)
{
    testsupport::TempDir dir;
    dir.writeFile("b.txt", "/B/Photos:\nb.jpg\n");
    dir.writeFile("a.txt", "/A/Photos:\na.jpg\n");
    dir.writeFile(".txt", "/Hidden/Photos:\nh.jpg\n"); // the root folder's archive: never searched
    dir.makeDir("sub.txt");                              // not a file: skipped
    const archive::Report r = archive::SearchArchives(fw::FolderItem::FromUnixPath(dir.path()), "Photos");
    EXPECT_EQ(r.text, QString(kTitles) + "/A/Photos/\n/B/Photos/\n" + kMiddle);

    EXPECT_EQ(archive::SearchArchives(fw::FolderItem::FromUnixPath(dir.filePath("missing")), "Photos").text,
              archive::NothingFoundText());
    EXPECT_EQ(archive::SearchArchives(nullptr, "Photos").text, archive::NothingFoundText());
}

// --- the button on the real main window ---------------------------------------

class ArchiveSearchWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        archives = appFolder.makeDir("Pellucine Archives");
    }
    QString Search(const QString& motif)
    {
        C<fw::EditField>("EditFieldMotifFind").SetText(motif);
        C<fw::PushButton>("PushButtonLancerRecherche").Push();
        return Pane().Text();
    }
    fw::EditField& Pane() { return C<fw::EditField>("EditFieldterminal"); }
    // The colour given to the character at pos, or none.
    std::optional<QColor> ColourAt(int pos)
    {
        QTextCursor c(Pane().textEdit()->document());
        c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return std::nullopt;
        return f.foreground().color();
    }

    QString archives;
    testsupport::TempDir disk;
};

TEST_F(ArchiveSearchWindowTest, ReportColouredNamesWhiteAndMotifInTheMotifColour)
{
    Open();
    Globals::CouleurMotif = fw::Color(0x00FF00);
    appFolder.writeFile("Pellucine Archives/Disk.txt",
                        "/Volumes/Disk:\nPhotos/\n\n/Volumes/Disk//Photos:\nPhoto.jpg\nautre\n\n");
    // The report waits in the pane while another page shows.
    C<fw::TabPanel>("TabPanel1").SetValue(3);
    const QString text = Search("Photo");
    ASSERT_EQ(text, QString(kTitles) + "/Volumes/Disk/Photos/\n" + kMiddle + "/Volumes/Disk/Photos/Photo.jpg\n");

    const QColor white(255, 255, 255), motif(0, 255, 0);
    const int folder = int(text.indexOf("Photos/\n"));
    EXPECT_EQ(ColourAt(folder), motif);      // "Photo" of the name
    EXPECT_EQ(ColourAt(folder + 5), white);  // "s" of "Photos"
    EXPECT_EQ(ColourAt(folder + 6), std::nullopt); // the final "/"
    const int file = int(text.lastIndexOf("Photo.jpg"));
    EXPECT_EQ(ColourAt(file + 4), motif);
    EXPECT_EQ(ColourAt(file + 5), white);    // ".jpg"
    EXPECT_EQ(ColourAt(file - 7), motif);    // "Photo" in the path "/Photos/"
    EXPECT_EQ(ColourAt(file - 15), std::nullopt); // "Volumes"
    EXPECT_EQ(ColourAt(0), std::nullopt);    // titles keep the pane's colour
    // Nothing is left selected; the insertion point is at the last occurrence.
    EXPECT_EQ(Pane().SelLength(), 0);
    EXPECT_EQ(Pane().SelStart(), file);
    EXPECT_EQ(C<fw::TabPanel>("TabPanel1").Value(), 3);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// The report's colours stay with the report: what is written into the pane
// afterwards takes the pane's own text colour.
TEST_F(ArchiveSearchWindowTest, LaterTextInThePaneKeepsThePanesColour)
{
    WindowPrincipale& w = Open();
    Globals::CouleurMotif = fw::Color(0x00FF00);
    // The last hit ends the report's coloured text.
    appFolder.writeFile("Pellucine Archives/a.txt", "/F:\nfirstPhoto\n");
    disk.writeFile("notes.txt", "x");
    WindowPrincipaleTestAccess::List(w, disk.path() + "/", C<fw::Listbox>("ListBoxListingDossier"));
    const QString text = Search("Photo");
    ASSERT_TRUE(text.endsWith("/F/firstPhoto\n")) << text.toStdString();

    fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
    panestest::ClickRow(source, panestest::FindRow(source, "notes.txt"));
    const QString listing = Pane().Text();
    ASSERT_TRUE(listing.startsWith("-rw")) << listing.toStdString();
    for (int i = 0; i < listing.size(); ++i)
        ASSERT_EQ(ColourAt(i), std::nullopt) << i;
    EXPECT_EQ(Pane().textEdit()->palette().color(QPalette::Text), Globals::CouleurPoliceTerminal.toQColor());
}

TEST_F(ArchiveSearchWindowTest, NoHitReplacesTheTextUncoloured)
{
    Open();
    appFolder.writeFile("Pellucine Archives/a.txt", "/F:\nabc\n");
    Pane().SetText("old output");
    EXPECT_EQ(Search("zzz"), QStringLiteral("Pas de fichier trouvé."));
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(ColourAt(i), std::nullopt);
    EXPECT_EQ(Search(""), QStringLiteral("Pas de fichier trouvé."));
    QDir(archives).removeRecursively();
    EXPECT_EQ(Search("abc"), QStringLiteral("Pas de fichier trouvé."));
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(ArchiveSearchWindowTest, WriterThenSearchRoundTripWithAccents)
{
    Open();
    disk.writeFile("Vacances d'été/Plage à Noël.jpg", "x");
    disk.writeFile("Vacances d'été/Sous/Noël 2.jpg", "x");
    const QString folder = disk.filePath("Vacances d'été");
    C<fw::EditField>("EditFieldElementChoisiSource").SetText(folder + "/");
    C<fw::PushButton>("PushButtonCreerArchive").Push();
    ASSERT_TRUE(QFileInfo(archives + "/Vacances d'été.txt").isFile());

    EXPECT_EQ(Search("Noël"), QString(kTitles) + kMiddle + folder + "/Plage à Noël.jpg\n" + folder + "/Sous/Noël 2.jpg\n");
    EXPECT_EQ(Search("d'été"), QString(kTitles) + folder + "/\n" + kMiddle);
}

#include "mainwindow/windowtest.h"

#include "browser/panestest.h"

#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "tools/archivesearch.h"

#include "framework/textview.h"
#include "support/peakmemory.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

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

namespace {

// The rule applied line by line to whole archives.
std::pair<QByteArray, QByteArray> LineByLine(const std::vector<QByteArray>& archives, const QByteArray& motif)
{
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
    return {folders, files};
}

// The whole report of those lists, kept up to its last whole line within the
// bound and then the cut line.
QString CutReport(const std::pair<QByteArray, QByteArray>& lists, qint64 bound)
{
    if (lists.first.isEmpty() && lists.second.isEmpty())
        return archive::NothingFoundText();
    const QByteArray all = kTitles + lists.first + kMiddle + lists.second;
    if (all.size() <= bound)
        return fw::FromMacRoman(all);
    const QByteArray kept = all.left(bound > 0 ? all.lastIndexOf('\n', bound - 1) + 1 : 0);
    return fw::FromMacRoman(kept) + fw::OutputCutLine(kept.size(), 0) + "\n";
}

// Each archive fed in windows of 1 to `largest` bytes.
archive::Scanner ScanInWindows(const QByteArray& motif, const std::vector<QByteArray>& archives, qint64 bound,
                               std::mt19937& random, int largest)
{
    archive::Scanner s(QString::fromLatin1(motif), bound);
    for (const QByteArray& a : archives) {
        for (qsizetype at = 0; at < a.size();) {
            const qsizetype n = std::min<qsizetype>(1 + random() % largest, a.size() - at);
            s.Feed(a.constData() + at, n);
            EXPECT_EQ(s.Position(), at + n);
            at += n;
        }
        s.EndArchive();
    }
    return s;
}

} // namespace

// Texts made of the characters that matter, against the rule applied line
// by line: whole, in windows of any size, and cut at bounds of any size.
TEST(ArchiveScan, SameAsLineByLineOnMixedTexts)
{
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
            const auto expected = LineByLine(archives, motif);
            ASSERT_EQ(s.Folders(), expected.first) << round << " " << motif.constData();
            ASSERT_EQ(s.Files(), expected.second) << round << " " << motif.constData();

            const archive::Scanner w = ScanInWindows(motif, archives, fw::kOutputBound, random, 8);
            ASSERT_EQ(w.Folders(), expected.first) << round << " " << motif.constData();
            ASSERT_EQ(w.Files(), expected.second) << round << " " << motif.constData();

            const qint64 bound = random() % 160;
            const archive::Scanner b = ScanInWindows(motif, archives, bound, random, 8);
            ASSERT_EQ(archive::MakeReport(b).text, CutReport(expected, bound))
                << round << " " << motif.constData() << " bound " << bound;
        }
    }
}

// Lines longer than the window and than twice the bound, headers among them,
// where only whether a line is found can be kept.
TEST(ArchiveScan, LongLinesAcrossWindowsAgainstLineByLine)
{
    std::mt19937 random(11);
    // Mostly slashes too: a header whose "//" halve it may fit where its line would not.
    const QByteArray alphabets[] = {"aaabbbbb//:", "a/////////b"};
    for (int round = 0; round < 400; ++round) {
        const QByteArray& alphabet = alphabets[round % 2];
        std::vector<QByteArray> archives(1 + random() % 2);
        for (QByteArray& a : archives) {
            for (int line = int(random() % 6); line > 0; --line) {
                for (int i = int(random() % 400); i > 0; --i)
                    a += alphabet[random() % alphabet.size()];
                if (random() % 2)
                    a += ':';
                a += '\n';
            }
        }
        for (const QByteArray motif : {"a", "ab", "ba", "b/a", "a:", "aab"}) {
            const auto expected = LineByLine(archives, motif);
            const qint64 bound = 35 + 34 + random() % 120;
            const archive::Scanner s = ScanInWindows(motif, archives, bound, random, 1 + int(random() % 64));
            ASSERT_EQ(archive::MakeReport(s).text, CutReport(expected, bound))
                << round << " " << motif.constData() << " bound " << bound;
        }
    }
}

// The report keeps whole lines up to its bound: a folder found later pushes
// files out, a file past the bound stops the files, a folder past it ends
// the report.
TEST(ArchiveReport, CutAfterTheLastWholeLineWithinTheBound)
{
    const QByteArray a = "/V/hits:\nhit 1\nhit 2\n/V/x:\nhit 3\n/W/hit:\nhit 4\n";
    const QString titles(kTitles), middle(kMiddle);
    const QString all = titles + "/V/hits/\n/W/hit/\n" + middle + "/V/hits/hit 1\n/V/hits/hit 2\n/V/x/hit 3\n/W/hit/hit 4\n";
    const auto cut = [](const QString& kept, int language) {
        return kept + fw::OutputCutLine(kept.size(), language) + "\n";
    };
    const struct {
        qint64 bound;
        QString text;
    } cases[] = {
        {all.size(), all}, // exactly at the bound: nothing cut
        {all.size() - 1, cut(all.left(all.lastIndexOf("/W/hit/hit 4")), 0)},
        // The second folder pushes the third file out.
        {all.size() - 21, cut(all.left(all.lastIndexOf("/V/x/hit 3")), 0)},
        // No file fits: the titles of the files go as far as they fit.
        {titles.size() + 17 + middle.size(), cut(titles + "/V/hits/\n/W/hit/\n" + middle, 0)},
        {titles.size() + 17 + 5, cut(titles + "/V/hits/\n/W/hit/\n\n", 0)},
        // The second folder does not fit: the report ends within the folders.
        {titles.size() + 15, cut(titles + "/V/hits/\n", 0)},
        {titles.size() - 1, cut("--------\nDossiers/Folders\n", 0)},
        {0, cut("", 0)},
    };
    for (const auto& c : cases) {
        archive::Scanner s("hit", c.bound);
        s.Scan(a);
        const archive::Report r = archive::MakeReport(s);
        EXPECT_EQ(r.text, c.text) << c.bound;
        EXPECT_EQ(r.cut, c.text != all) << c.bound;
    }
    // The cut line speaks the language asked for.
    archive::Scanner s("hit", titles.size() + 15);
    s.Scan(a);
    EXPECT_EQ(archive::MakeReport(s, 1).text, cut(titles + "/V/hits/\n", 1));
}

// Windows fed one after another, one archive of more than 2^31 bytes with a
// line of more than 2^31 bytes, made of one window used again and again.
TEST(ArchiveScan, PositionsPastTwoGibibytes)
{
    archive::Scanner s("hit");
    const QByteArray start = "/A:\nhit 1\nhit";
    s.Feed(start.constData(), start.size());
    const QByteArray filler(archive::kWindowBytes, 'x');
    const qint64 windows = (qint64(1) << 31) / filler.size() + 1;
    for (qint64 i = 0; i < windows; ++i)
        s.Feed(filler.constData(), filler.size());
    // The long line ends as a header whose own name is not found, so what
    // comes under it cannot fit; the folders after it still do.
    const QByteArray rest = "/name:\nhit 2\n/B//hits:\nhit 3\n";
    s.Feed(rest.constData(), rest.size());
    EXPECT_EQ(s.Position(), start.size() + windows * filler.size() + rest.size());
    EXPECT_GT(s.Position(), qint64(1) << 31);
    s.EndArchive();
    EXPECT_EQ(s.Folders(), "/B/hits/\n");
    EXPECT_EQ(s.Files(), "/A/hit 1\n");
    EXPECT_TRUE(s.Cut());
    const QString kept = QString(kTitles) + "/B/hits/\n" + kMiddle + "/A/hit 1\n";
    EXPECT_EQ(archive::MakeReport(s).text, kept + fw::OutputCutLine(kept.size(), 0) + "\n");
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
    EXPECT_TRUE(archive::Names(r).empty());
    EXPECT_TRUE(archive::Hits(r).empty());
    EXPECT_FALSE(r.cut);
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

    const std::vector<Range> names = archive::Names(r);
    ASSERT_EQ(names.size(), 3u);
    const qint64 folderLine = r.text.indexOf("/s/Files/\n");
    EXPECT_EQ(names[0], (Range{folderLine + 3, 5}));
    const qint64 fileLine = r.text.indexOf("/s/Files/s\n");
    EXPECT_EQ(names[1], (Range{fileLine + 9, 1}));
    EXPECT_EQ(Covered(r, names[2]), QStringLiteral("Files s"));
    EXPECT_EQ(names[2].start, r.text.lastIndexOf("Files s"));

    // Every occurrence in the found lines, none in the titles.
    const std::vector<Range> hits = archive::Hits(r);
    const int inFolders = 2, inFirstFile = 3, inSecondFile = 4;
    ASSERT_EQ(int(hits.size()), inFolders + inFirstFile + inSecondFile);
    const qint64 firstEntry = QString(kTitles).size();
    for (const Range& h : hits) {
        EXPECT_EQ(Covered(r, h), QStringLiteral("s"));
        EXPECT_GE(h.start, firstEntry);
        EXPECT_FALSE(h.start > folderLine + 9 && h.start < fileLine) << "hit in the titles at " << h.start;
    }
}

TEST(ArchiveReport, OneCharacterMotifThreeTimesAllMarked)
{
    const archive::Report r = archive::MakeReport(ScanAll("q", {"/d:\naq\nbq\ncq\n"}));
    const std::vector<Range> hits = archive::Hits(r);
    ASSERT_EQ(hits.size(), 3u);
    for (const Range& h : hits)
        EXPECT_EQ(Covered(r, h), QStringLiteral("q"));
    // Occurrences without overlap, left to right.
    const std::vector<Range> twice = archive::Hits(archive::MakeReport(ScanAll("aa", {"/d:\naaaaa\n"})));
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[1].start - twice[0].start, 2);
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

namespace {

// The checked build (AddressSanitizer) keeps freed blocks aside for a while
// and adds memory of its own, a quarter of a gigabyte before the test starts:
// its resident size measures the checker, not the search, so there the peak is
// not compared and the guard only stops a search that runs away.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif
#else
constexpr bool kChecked = false;
#endif

// A size from /proc/self/status ("VmHWM:", "VmRSS:") in bytes.
qint64 StatusBytes(const char* field)
{
    return qint64(testsupport::StatusKb(field)) * 1024;
}

// Ends the test program once it holds more than `limit` bytes: the work under
// test could otherwise take minutes and gigabytes before failing. The test's
// folders are removed first, so nothing stays behind.
class MemoryGuard {
public:
    MemoryGuard(qint64 limit, std::function<void()> cleanUp)
        : thread_([this, limit, cleanUp = std::move(cleanUp)] {
              std::unique_lock<std::mutex> lock(mutex_);
              while (!stop_) {
                  if (StatusBytes("VmRSS:") > limit) {
                      cleanUp();
                      std::fprintf(stderr, "FAILED: more than %lld bytes held; stopped\n", (long long)limit);
                      std::_Exit(1);
                  }
                  wake_.wait_for(lock, std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~MemoryGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace

// An archive of 64 MiB of one-letter lines under one folder, every line a
// hit: the report stops at the bound with the cut line, and the search holds
// a few times the window and the report, not the archive.
TEST_F(ArchiveSearchWindowTest, OneLetterArchiveOf64MiBEndsWithTheCutLineInBoundedMemory)
{
    constexpr qint64 kSize = qint64(64) << 20;
    Open();
    {
        QFile archive(archives + "/Disque.txt");
        ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
        const QByteArray header = "/d:\n";
        ASSERT_EQ(archive.write(header), header.size());
        QByteArray lines;
        for (int i = 0; i < (1 << 19); ++i)
            lines += "a\n";
        for (qint64 left = kSize - header.size(); left > 0; left -= lines.size())
            ASSERT_EQ(archive.write(lines.constData(), std::min<qint64>(left, lines.size())),
                      std::min<qint64>(left, lines.size()));
        ASSERT_EQ(archive.size(), kSize);
    }
    const QString folders[] = {appFolder.path(), disk.path()};
    const qint64 limit = (kChecked ? StatusBytes("VmRSS:") : 0) + 4 * kSize;
    MemoryGuard guard(limit, [&folders] {
        for (const QString& f : folders)
            QDir(f).removeRecursively();
    });
    testsupport::MarkPeakKb();
    const QString text = Search("a");
    Pane().repaint();
    for (QAbstractScrollArea* area : Pane().findChildren<QAbstractScrollArea*>())
        area->viewport()->repaint();
    if (!kChecked) {
        EXPECT_LT(StatusBytes("VmHWM:"), 4 * kSize);
    }

    // Every line "/d/a" that fits, then the cut line.
    const qint64 head = QString(kTitles).size() + QString(kMiddle).size();
    const qint64 lines = (fw::kOutputBound - head) / 5;
    const QString cut = fw::OutputCutLine(head + 5 * lines, 0) + "\n";
    ASSERT_EQ(text.size(), head + 5 * lines + cut.size());
    EXPECT_TRUE(text.startsWith(QString(kTitles) + kMiddle + "/d/a\n/d/a\n"));
    EXPECT_TRUE(text.endsWith("/d/a\n/d/a\n" + cut));
    EXPECT_EQ(text.count(QLatin1String("/d/a\n")), lines);

    // Coloured as the lines come into sight: the name is the motif, so it
    // takes the motif's colour, and the path keeps the pane's.
    fw::TextView* view = Pane().textView();
    ASSERT_TRUE(view);
    for (const qint64 line : {head, head + 5 * (lines - 1)}) {
        const QList<QTextLayout::FormatRange> formats = view->lineFormats(line, line + 4);
        ASSERT_EQ(formats.size(), 1) << line;
        EXPECT_EQ(formats[0].start, 3);
        EXPECT_EQ(formats[0].length, 1);
        EXPECT_EQ(formats[0].format.foreground().color(), Globals::CouleurMotif.toQColor());
    }
    // And so it is drawn: the motif's red, no name's white.
    const QImage shown = view->viewport()->grab().toImage();
    int red = 0, white = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            red += c.red() > 160 && c.green() < 90 && c.blue() < 90;
            white += c.red() > 160 && c.green() > 160 && c.blue() > 160;
        }
    }
    EXPECT_GT(red, 0);
    EXPECT_EQ(white, 0);
    EXPECT_TRUE(view->lineFormats(text.size() - cut.size(), text.size() - 1).isEmpty());
    EXPECT_EQ(Pane().SelStart(), head + 5 * (lines - 1) + 3);
    // The colours go with the report: later text in the pane has none.
    Pane().SetText(QString("/d/a\n").repeated(30000));
    ASSERT_TRUE(Pane().textView());
    EXPECT_TRUE(Pane().textView()->lineFormats(0, 4).isEmpty());

    // A small report afterwards is back in the pane's editor, coloured there.
    appFolder.writeFile("Pellucine Archives/Disque.txt", "/d:\nab\n");
    EXPECT_EQ(Search("b"), QString(kTitles) + kMiddle + "/d/ab\n");
    EXPECT_TRUE(Pane().textEdit());
    EXPECT_EQ(ColourAt(int(head) + 4), Globals::CouleurMotif.toQColor());
}

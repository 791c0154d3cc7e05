#include "mainwindow/windowtest.h"

#include "browser/panestest.h"

#include "app/preferences.h"
#include "controls/canvasavecimage.h"
#include "framework/picture.h"
#include "framework/timeslice.h"
#include "tools/contactsheetdecode.h"
#include "tools/contactsheetgrid.h"

#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>

using namespace windowtest;

namespace {

// ---- the grid, without any window ------------------------------------------

struct GridCase {
    const char* what;
    int canvasWidth, canvasHeight, size, band, entries;
    int columns, rows, sheetHeight, scrollMaximum;
};

TEST(ContactSheetGrid, ColumnsRowsSheetHeightAndScrollRange)
{
    const GridCase cases[] = {
        {"22 columns at 16 on the design canvas", 360, 440, 16, 18, 10, 22, 1, 440, 0},
        {"2 columns at 128, taller than the canvas", 360, 440, 128, 18, 10, 2, 5, 730, 290},
        {"1 column at 192", 360, 440, 192, 18, 3, 1, 3, 630, 190},
        {"1 column at 256, one entry", 360, 440, 256, 18, 1, 1, 1, 440, 0},
        {"wider than the canvas still gets one column", 360, 440, 384, 18, 2, 1, 2, 804, 364},
        {"empty folder: blank sheet of the canvas's size", 360, 440, 16, 18, 0, 22, 0, 440, 0},
        {"no size yet: no columns, blank sheet", 360, 440, 0, 18, 5, 0, 0, 440, 0},
        {"negative size: blank sheet", 360, 440, -2147483647 - 1, 18, 5, 0, 0, 440, 0},
        {"size too large to draw: blank sheet", 360, 440, 100000, 18, 5, 0, 0, 440, 0},
        {"largest stored size: blank sheet", 360, 440, 2147483647, 2147483647, 5, 0, 0, 440, 0},
        {"largest size drawn", 360, 440, 8192, 18, 1, 1, 1, 8210, 7770},
        {"10 entries in 3 columns take 4 rows", 300, 100, 100, 20, 10, 3, 4, 480, 380},
        {"9 entries in 3 columns take 3 rows", 300, 100, 100, 20, 9, 3, 3, 360, 260},
        {"rows exactly the canvas's height", 300, 360, 100, 20, 9, 3, 3, 360, 0},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        const contactsheet::Grid g
            = contactsheet::ComputeGrid(c.canvasWidth, c.canvasHeight, c.size, c.band, c.entries);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.sheetWidth, c.canvasWidth);
        EXPECT_EQ(g.sheetHeight, c.sheetHeight);
        EXPECT_EQ(contactsheet::ScrollMaximum(g.sheetHeight, c.canvasHeight), c.scrollMaximum);
        EXPECT_EQ(contactsheet::CellsOnSheet(g, c.entries), c.columns > 0 ? c.entries : 0);
    }
}

TEST(ContactSheetGrid, CellsLieSideBySideWithTheCaptionInTheBandsMiddle)
{
    const contactsheet::Grid g = contactsheet::ComputeGrid(300, 100, 100, 20, 10);
    EXPECT_EQ(contactsheet::CellOrigin(g, 0), QPoint(0, 0));
    EXPECT_EQ(contactsheet::CellOrigin(g, 2), QPoint(200, 0));
    EXPECT_EQ(contactsheet::CellOrigin(g, 4), QPoint(100, 120));
    // Entry 10 sits alone at the left of the fourth row.
    EXPECT_EQ(contactsheet::CellOrigin(g, 9), QPoint(0, 360));

    // Font size 9: an 18-pixel band, the baseline 9 pixels below the thumbnail.
    const contactsheet::Grid g9 = contactsheet::ComputeGrid(360, 440, 128, 18, 4);
    EXPECT_EQ(contactsheet::CaptionBaseline(g9, 0), 128 + 9);
    EXPECT_EQ(contactsheet::CaptionBaseline(g9, 146), 146 + 128 + 9);
}

TEST(ContactSheetGrid, HugeSheetsAreCutAtTheByteBudget)
{
    // 100 pixels wide, 4 bytes a pixel: 200000 bytes allow 500 rows of pixels.
    const contactsheet::Grid g = contactsheet::ComputeGrid(100, 50, 10, 0, 100000, 200000);
    EXPECT_EQ(g.columns, 10);
    EXPECT_EQ(g.rows, 10000);
    EXPECT_EQ(g.sheetHeight, 500);
    EXPECT_EQ(contactsheet::CellsOnSheet(g, 100000), 500);

    // Far beyond the Int32 range in pixels: no overflow, still the budget.
    const contactsheet::Grid big = contactsheet::ComputeGrid(360, 440, 384, 18, 2000000000);
    EXPECT_GT(big.sheetHeight, 440);
    EXPECT_LE(std::int64_t(big.sheetHeight) * 360 * 4, contactsheet::kMaxSheetBytes);
}

// ---- decoding at the drawn size ---------------------------------------------

QString WritePng(const testsupport::TempDir& dir, const QString& name, int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

bool SameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
        && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

TEST(ContactSheetDecode, PicturesComeAtTheirFittedSizeOthersNotAtAll)
{
    testsupport::TempDir dir;
    const QString wide = WritePng(dir, "wide.png", 400, 200, Qt::red);
    const QString tall = WritePng(dir, "tall.jpg", 60, 300, Qt::blue); // a PNG under a JPEG name
    const QString small = WritePng(dir, "small.png", 40, 30, Qt::green);
    const QString text = dir.writeFile("notes.txt", "not a picture\n");
    const QString folder = dir.makeDir("sub");
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_EQ(contactsheet::DecodeForThumbnail(QFile::encodeName(wide), 100).size(), QSize(100, 50));
    EXPECT_EQ(contactsheet::DecodeForThumbnail(QFile::encodeName(tall), 100).size(), QSize(20, 100));
    // Never enlarged here: the fitting step does that.
    EXPECT_EQ(contactsheet::DecodeForThumbnail(QFile::encodeName(small), 128).size(), QSize(40, 30));
    const QImage red = contactsheet::DecodeForThumbnail(QFile::encodeName(wide), 100);
    EXPECT_TRUE(SameColour(red.pixel(50, 25), qRgb(255, 0, 0)));

    // A pipe must not block the decoding.
    for (const QString& none : {text, folder, fifo, dir.filePath("missing.png")})
        EXPECT_TRUE(contactsheet::DecodeForThumbnail(QFile::encodeName(none), 100).isNull())
            << none.toStdString();
}

TEST(ContactSheetDecode, EveryEntryGetsItsOwnPictureInOrder)
{
    testsupport::TempDir dir;
    std::vector<QByteArray> paths;
    std::vector<QColor> colours;
    for (int i = 0; i < 60; ++i) {
        const QColor c(i * 4, 255 - i * 4, (i * 37) % 256);
        colours.push_back(c);
        // Every fifth entry has no picture to decode.
        if (i % 5 == 4)
            paths.emplace_back();
        else
            paths.push_back(QFile::encodeName(WritePng(dir, QString("p%1.png").arg(i), 80, 60, c)));
    }
    contactsheet::ThumbnailDecoder decoder(paths, 32);
    for (int i = 0; i < 60; ++i) {
        const QImage img = decoder.Take(size_t(i));
        if (i % 5 == 4) {
            EXPECT_TRUE(img.isNull()) << i;
            continue;
        }
        ASSERT_EQ(img.size(), QSize(32, 24)) << i;
        EXPECT_TRUE(SameColour(img.pixel(16, 12), colours[size_t(i)].rgb())) << i;
    }
}

TEST(ContactSheetDecode, SkippingEntriesAndStoppingEarlyNeverHang)
{
    testsupport::TempDir dir;
    std::vector<QByteArray> paths;
    for (int i = 0; i < 200; ++i)
        paths.push_back(QFile::encodeName(WritePng(dir, QString("p%1.png").arg(i % 3), 40, 40, Qt::red)));
    {
        contactsheet::ThumbnailDecoder decoder(paths, 16);
        EXPECT_FALSE(decoder.Take(0).isNull());
        EXPECT_FALSE(decoder.Take(150).isNull());
        EXPECT_TRUE(decoder.Take(500).isNull()); // out of range
        // Destroyed with most entries never taken.
    }
    contactsheet::ThumbnailDecoder empty({QByteArray(), QByteArray()}, 16);
    EXPECT_TRUE(empty.Take(1).isNull());
}

// ---- the sheet in the real main window --------------------------------------

constexpr int kBand = 18; // twice the default font size 9

QColor PictureColour(int i) { return QColor(20 + i * 9, 230 - i * 9, (i * 53) % 256); }

class ContactSheetTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // 20 pictures, a text file, a folder, an executable picture and a
        // link to the first picture: 24 entries.
        for (int i = 0; i < 20; ++i)
            WritePng(folder, QString("p%1.png").arg(i, 2, 10, QChar('0')), 40, 30, PictureColour(i));
        folder.writeFile("t_notes.txt", "some text\n");
        folder.makeDir("u_sub");
        const QString exec = WritePng(folder, "v_exec.png", 30, 40, Qt::magenta);
        QFile::setPermissions(exec, QFile::permissions(exec) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        ASSERT_TRUE(QFile::link(folder.filePath("p00.png"), folder.filePath("w_link.png")));
    }

    void TearDown() override
    {
        TheTestApp().ImageOuverte = nullptr;
        MainWindowTest::TearDown();
    }

    // The window open on the contact-sheet page with the fixture folder as source.
    WindowPrincipale& OpenOnSheet(const QString& source)
    {
        WindowPrincipale& w = Open();
        C<fw::EditField>("EditFieldElementChoisiSource").SetText(source);
        C<fw::TabPanel>("TabPanel1").SetValue(2);
        return w;
    }

    QString Source() const { return folder.path() + "/"; }

    CanvasAvecImage& Canvas() { return C<CanvasAvecImage>("CanvasPlancheContact"); }
    fw::ScrollBar& Bar() { return C<fw::ScrollBar>("ScrollBarVPlancheContact"); }

    int SavedThumbnailSize()
    {
        preferences::SavedSettings s;
        s.miniatures = -1;
        preferences::ReadFile(appFolder.filePath(preferences::FileName()), s);
        return s.miniatures;
    }

    testsupport::TempDir folder;
};

QRect CellRect(int index, int columns, int size)
{
    return QRect((index % columns) * size, (index / columns) * (size + kBand), size, size + kBand);
}

bool AllWhite(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    return true;
}

bool HasDarkPixel(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                return true;
    return false;
}

// Pixels where the canvas as shown differs from the sheet scrolled to `top`.
int Mismatches(const QImage& shown, const QImage& sheet, int top)
{
    int bad = 0;
    for (int y = 0; y < shown.height(); y += 3)
        for (int x = 0; x < shown.width(); x += 3)
            if ((shown.pixel(x, y) & 0xFFFFFF) != (sheet.pixel(x, y + top) & 0xFFFFFF))
                ++bad;
    return bad;
}

TEST_F(ContactSheetTest, SizeButtonBuildsTheSheetOfTheSourceFolder)
{
    WindowPrincipale& w = OpenOnSheet(Source());
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
    EXPECT_EQ(Globals::LargeurHauteurMiniatures, 128);
    EXPECT_EQ(SavedThumbnailSize(), 128);

    const int cw = Canvas().Width();
    const int ch = Canvas().Height();
    const int columns = cw / 128;
    const int rows = (24 + columns - 1) / columns;
    EXPECT_EQ(w.NbPhotosLargeur, columns);
    EXPECT_EQ(w.NbPhotoshauteur, rows);
    EXPECT_EQ(Canvas().NbImagesEnLargeur, columns);
    EXPECT_EQ(Canvas().NbImagesEnHauteur, rows);

    const fw::PicturePtr sheet = Canvas().ImageFond;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Canvas().Backdrop(), sheet);
    EXPECT_EQ(sheet->Width(), cw);
    EXPECT_EQ(sheet->Height(), std::max(rows * (128 + kBand), ch));
    EXPECT_EQ(Bar().Value(), 0);
    EXPECT_EQ(Bar().Maximum(), sheet->Height() - ch);
    EXPECT_TRUE(Messages().messages.isEmpty());

    const QImage img = sheet->toImage();
    auto centre = [&](int i) { return CellRect(i, columns, 128).topLeft() + QPoint(64, 64); };
    // Each picture fitted into its own square, in listing order.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(SameColour(img.pixel(centre(i)), PictureColour(i).rgb())) << i;
    // The executable is looked up without its "*", the link without its "@".
    EXPECT_TRUE(SameColour(img.pixel(centre(22)), QColor(Qt::magenta).rgb()));
    EXPECT_TRUE(SameColour(img.pixel(centre(23)), PictureColour(0).rgb()));
    // The text file and the folder show an icon; every cell has a caption.
    for (int i : {20, 21}) {
        const QRect square = CellRect(i, columns, 128).adjusted(0, 0, 0, -kBand);
        EXPECT_FALSE(AllWhite(img, square)) << i;
    }
    for (int i = 0; i < 24; ++i) {
        const QRect r = CellRect(i, columns, 128);
        EXPECT_TRUE(HasDarkPixel(img, QRect(r.left(), r.top() + 128, 64, kBand))) << i;
    }
    // The fitted 40 x 30 picture leaves white above and below it in its square.
    EXPECT_EQ(img.pixel(CellRect(0, columns, 128).topLeft() + QPoint(64, 2)) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ContactSheetTest, EverySizeButtonStoresItsSizeAndRebuilds)
{
    struct SizeButton {
        const char* name;
        int size;
    };
    const SizeButton buttons[] = {{"BevelButton7", 16},   {"BevelButton8", 32},   {"BevelButton10", 48},
                                  {"BevelButton11", 64},  {"BevelButton12", 96},  {"BevelButton13", 128},
                                  {"BevelButton14", 192}, {"BevelButton15", 256}, {"BevelButton16", 384}};
    WindowPrincipale& w = OpenOnSheet(Source());
    for (const SizeButton& b : buttons) {
        SCOPED_TRACE(b.name);
        Bar().SetValue(0);
        ASSERT_TRUE(fw::testing::PressButton(&w, b.name));
        EXPECT_EQ(Globals::LargeurHauteurMiniatures, b.size);
        EXPECT_EQ(SavedThumbnailSize(), b.size);
        const int columns = std::max(1, Canvas().Width() / b.size);
        const int rows = (24 + columns - 1) / columns;
        EXPECT_EQ(w.NbPhotosLargeur, columns);
        EXPECT_EQ(w.NbPhotoshauteur, rows);
        ASSERT_NE(Canvas().ImageFond, nullptr);
        EXPECT_EQ(Canvas().ImageFond->Height(), std::max(rows * (b.size + kBand), Canvas().Height()));
        EXPECT_EQ(Bar().Maximum(), Canvas().ImageFond->Height() - Canvas().Height());
        // The first picture's colour at the middle of its square.
        EXPECT_TRUE(SameColour(Canvas().ImageFond->toImage().pixel(std::min(b.size / 2, Canvas().Width() - 1),
                                                                   b.size / 2),
                               PictureColour(0).rgb()));
    }
}

TEST_F(ContactSheetTest, ScrollBarShiftsTheDrawingOfTheSheet)
{
    WindowPrincipale& w = OpenOnSheet(Source());
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
    const QImage sheet = Canvas().ImageFond->toImage();
    ASSERT_GT(Bar().Maximum(), 60);

    // After a rebuild the canvas shows the sheet's top.
    EXPECT_EQ(Mismatches(Canvas().grab().toImage(), sheet, 0), 0);

    Bar().SetValue(50);
    EXPECT_EQ(Mismatches(Canvas().grab().toImage(), sheet, 50), 0);

    // At the maximum the sheet's bottom edge meets the canvas's.
    Bar().SetValue(Bar().Maximum());
    EXPECT_EQ(Mismatches(Canvas().grab().toImage(), sheet, Bar().Maximum()), 0);
    EXPECT_EQ(Bar().Maximum() + Canvas().Height(), sheet.height());

    // A mouse-down keeps the value and leaves the bar to its own tracking.
    QScrollBar* inner = Bar().findChild<QScrollBar*>();
    ASSERT_NE(inner, nullptr);
    const int before = Bar().Value();
    QTest::mousePress(inner, Qt::LeftButton, Qt::NoModifier, QPoint(inner->width() / 2, 4));
    QTest::mouseRelease(inner, Qt::LeftButton, Qt::NoModifier, QPoint(inner->width() / 2, 4));
    EXPECT_EQ(w.OldPositionScrollBar, before);
    EXPECT_LT(Bar().Value(), before);

    // A rebuild puts the bar back to 0 and the canvas back to the top.
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
    EXPECT_EQ(Bar().Value(), 0);
    EXPECT_EQ(Mismatches(Canvas().grab().toImage(), Canvas().ImageFond->toImage(), 0), 0);
}

TEST_F(ContactSheetTest, InvisibleEntriesKeepBlankCellsThatStillCount)
{
    testsupport::TempDir hidden;
    WritePng(hidden, "a.png", 20, 20, Qt::red);
    WritePng(hidden, "b.png", 20, 20, Qt::red);
    WritePng(hidden, ".c.png", 20, 20, Qt::red);
    Globals::AffichageFichiersInvisibles = true;
    WindowPrincipale& w = OpenOnSheet(hidden.path() + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton8"));

    // "./", "../", ".c.png", "a.png", "b.png": five cells, two drawn.
    const int columns = Canvas().Width() / 32;
    EXPECT_EQ(w.NbPhotoshauteur, (5 + columns - 1) / columns);
    const QImage img = Canvas().ImageFond->toImage();
    int red = 0, blank = 0;
    for (int i = 0; i < 5; ++i) {
        const QRect r = CellRect(i, columns, 32);
        if (SameColour(img.pixel(r.topLeft() + QPoint(16, 16)), qRgb(255, 0, 0)))
            ++red;
        else if (AllWhite(img, r))
            ++blank;
    }
    EXPECT_EQ(red, 2);
    EXPECT_EQ(blank, 3);
}

// "a\b" beside "ab": each cell shows its own file's picture.
TEST_F(ContactSheetTest, ANameWithABackslashShowsItsOwnPicture)
{
    testsupport::TempDir pair;
    WritePng(pair, "a\\b", 20, 20, Qt::red);
    WritePng(pair, "ab", 20, 20, Qt::blue);
    WindowPrincipale& w = OpenOnSheet(pair.path() + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton8"));
    const int columns = Canvas().Width() / 32;
    const QImage img = Canvas().ImageFond->toImage();
    QList<QRgb> colours;
    for (int i = 0; i < 2; ++i)
        colours << (img.pixel(CellRect(i, columns, 32).topLeft() + QPoint(16, 16)) & 0xFFFFFF);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, QList<QRgb>({0x0000FFu, 0xFF0000u}));
}

// A thumbnail size from the settings file that no picture can be made at:
// expanding a folder row leaves a blank sheet of the canvas's size, and the
// program goes on.
TEST_F(ContactSheetTest, AStoredSizeTooLargeToDrawLeavesABlankSheet)
{
    testsupport::TempDir outer;
    outer.makeDir("pics");
    for (int i = 0; i < 3; ++i)
        WritePng(outer, QString("pics/p%1.png").arg(i), 40, 30, PictureColour(i));
    for (const int size : {100000, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(size);
        preferences::SavedSettings saved;
        saved.onglet = 2;
        saved.miniatures = size;
        ASSERT_TRUE(preferences::WriteFile(appFolder.filePath(preferences::FileName()), saved));
        WindowPrincipale& w = Open();
        ASSERT_EQ(Globals::LargeurHauteurMiniatures, size);
        fw::Listbox& list = C<fw::Listbox>("ListBoxListingDossier");
        WindowPrincipaleTestAccess::List(w, outer.path() + "/", list);
        const int row = panestest::FindRow(list, "pics/");
        ASSERT_GE(row, 0);
        panestest::ClickTriangle(list, row);

        EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisiSource").Text(), outer.path() + "/pics/");
        ASSERT_NE(Canvas().ImageFond, nullptr);
        EXPECT_EQ(Canvas().ImageFond->Width(), Canvas().Width());
        EXPECT_EQ(Canvas().ImageFond->Height(), Canvas().Height());
        EXPECT_TRUE(AllWhite(Canvas().ImageFond->toImage(), QRect(0, 0, Canvas().Width(), Canvas().Height())));
        EXPECT_EQ(Bar().Maximum(), 0);
        EXPECT_TRUE(w.isVisible());
        w.Close();
    }
}

// While a large folder's sheet is drawn, the event loop gets its turns (the
// window paints, timers run); the sheet comes out whole all the same.
TEST_F(ContactSheetTest, TheWindowKeepsPaintingWhileTheSheetIsDrawn)
{
    fw::TimeSlicer::SetIntervalForTesting(0);
    WindowPrincipale& w = OpenOnSheet(Source());
    Globals::LargeurHauteurMiniatures = 32;
    w.NbPhotoshauteur = -1;
    int turnsWhileDrawing = 0;
    QTimer ticker;
    ticker.setInterval(0);
    // The grid is known (and written) before the first cell is drawn.
    QObject::connect(&ticker, &QTimer::timeout, [&] { turnsWhileDrawing += w.NbPhotoshauteur >= 0 && !Canvas().ImageFond; });
    Canvas().ImageFond = nullptr;
    ticker.start();
    w.InitialisationlistBoxPlancheContact();
    ticker.stop();
    fw::TimeSlicer::SetIntervalForTesting(std::nullopt);
    EXPECT_GT(turnsWhileDrawing, 0);

    const int columns = Canvas().Width() / 32;
    ASSERT_NE(Canvas().ImageFond, nullptr);
    const QImage img = Canvas().ImageFond->toImage();
    for (int i = 0; i < 24; ++i) {
        const QRect r = CellRect(i, columns, 32);
        EXPECT_TRUE(HasDarkPixel(img, QRect(r.left(), r.top() + 32, 32, kBand))) << i;
    }
    EXPECT_TRUE(SameColour(img.pixel(CellRect(3, columns, 32).topLeft() + QPoint(16, 16)), PictureColour(3).rgb()));
}

TEST_F(ContactSheetTest, NoFolderGivesABlankSheetOfTheCanvasSize)
{
    struct Case {
        const char* what;
        QString source;
        bool message;
    };
    const Case cases[] = {
        {"empty source path", QString(), false},
        {"folder that cannot be listed", folder.filePath("missing") + "/", true},
        {"empty folder", folder.makeDir("empty") + "/", false},
    };
    WindowPrincipale& w = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages().messages.clear();
        C<fw::EditField>("EditFieldElementChoisiSource").SetText(c.source);
        ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton7"));
        EXPECT_EQ(SavedThumbnailSize(), 16);
        ASSERT_NE(Canvas().ImageFond, nullptr);
        EXPECT_EQ(Canvas().ImageFond->Width(), Canvas().Width());
        EXPECT_EQ(Canvas().ImageFond->Height(), Canvas().Height());
        EXPECT_TRUE(AllWhite(Canvas().ImageFond->toImage(), QRect(0, 0, Canvas().Width(), Canvas().Height())));
        EXPECT_EQ(Bar().Maximum(), 0);
        EXPECT_EQ(w.NbPhotoshauteur, 0);
        if (c.message) {
            ASSERT_EQ(Messages().messages.size(), 1);
            EXPECT_TRUE(Messages().messages[0].startsWith(QStringLiteral("Erreur numéro : ")));
        } else {
            EXPECT_TRUE(Messages().messages.isEmpty());
        }
    }
}

TEST_F(ContactSheetTest, ScrollingBeforeAnySheetDrawsNothing)
{
    Open();
    ASSERT_EQ(Canvas().ImageFond, nullptr);
    Bar().SetValue(30);
    EXPECT_EQ(Canvas().ImageFond, nullptr);
    EXPECT_EQ(Canvas().Backdrop(), nullptr);
}

} // namespace

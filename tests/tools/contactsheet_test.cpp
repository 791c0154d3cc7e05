#include "mainwindow/windowtest.h"

#include "browser/panestest.h"

#include "app/preferences.h"
#include "app/fitting.h"
#include "controls/canvasavecimage.h"
#include "framework/jpegreader.h"
#include "framework/picture.h"
#include "framework/pngreader.h"
#include "tools/contactsheetdecode.h"
#include "tools/contactsheetgrid.h"
#include "tools/contactsheetrows.h"
#include "support/hangbound.h"
#include "support/interlacedpng.h"
#include "support/jpegfiles.h"
#include "support/peakmemory.h"
#include "support/pngfiles.h"
#include "support/stoppingbuffer.h"

#include "support/openwatch.h"
#include "support/processes.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <thread>

using namespace windowtest;
using namespace testsupport;

namespace {

// ---- the grid, without any window ------------------------------------------

struct GridCase {
    const char* what;
    int canvasWidth, canvasHeight, size, band, entries;
    int columns, rows, sheetHeight, scrollRange;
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
        {"400 photos at 384 on a wide canvas: nothing cut", 1420, 700, 384, 18, 400, 3, 134, 53868, 53168},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        const contactsheet::Grid g
            = contactsheet::ComputeGrid(c.canvasWidth, c.canvasHeight, c.size, c.band, c.entries);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.sheetWidth, c.canvasWidth);
        EXPECT_EQ(g.sheetHeight, c.sheetHeight);
        EXPECT_EQ(contactsheet::ScrollRange(g), c.scrollRange);
        EXPECT_EQ(contactsheet::ScrollBarMaximum(contactsheet::ScrollRange(g)), c.scrollRange);
    }
}

TEST(ContactSheetGrid, CellsLieSideBySideWithTheCaptionInTheBandsMiddle)
{
    const contactsheet::Grid g = contactsheet::ComputeGrid(300, 100, 100, 20, 10);
    const auto origin = [&](std::int64_t i) {
        return std::make_pair(contactsheet::ColumnLeft(g, contactsheet::ColumnOf(g, i)),
                              contactsheet::RowTop(g, contactsheet::RowOf(g, i)));
    };
    EXPECT_EQ(origin(0), std::make_pair(0, std::int64_t(0)));
    EXPECT_EQ(origin(2), std::make_pair(200, std::int64_t(0)));
    EXPECT_EQ(origin(4), std::make_pair(100, std::int64_t(120)));
    // Entry 10 sits alone at the left of the fourth row.
    EXPECT_EQ(origin(9), std::make_pair(0, std::int64_t(360)));
    EXPECT_EQ(contactsheet::EntriesOfRow(g, 3, 10).first, 9);
    EXPECT_EQ(contactsheet::EntriesOfRow(g, 3, 10).count, 1);
    EXPECT_EQ(contactsheet::EntriesOfRow(g, 1, 10).count, 3);
    EXPECT_EQ(contactsheet::EntriesOfRow(g, 4, 10).count, 0);

    // Font size 9: an 18-pixel band, the baseline 9 pixels below the thumbnail.
    const contactsheet::Grid g9 = contactsheet::ComputeGrid(360, 440, 128, 18, 4);
    EXPECT_EQ(contactsheet::CaptionBaseline(g9), 128 + 9);
}

TEST(ContactSheetGrid, RowsInAStretchOfTheSheet)
{
    // Cells 146 high, 100 rows.
    const contactsheet::Grid g = contactsheet::ComputeGrid(512, 440, 128, 18, 400);
    struct Case {
        std::int64_t top, height, first, last;
    };
    const Case cases[] = {
        {0, 440, 0, 3},       // 439 / 146 = 3
        {0, 438, 0, 2},       // rows 0, 1, 2 end at 438
        {146, 146, 1, 1},     // exactly one row
        {145, 2, 0, 1},       // the last pixel of one row, the first of the next
        {14160, 440, 96, 99}, // the last rows, at the scroll range's end
        {14600, 440, 0, -1},  // below the sheet: none
        {-300, 440, 0, 0},    // above the sheet: the rows the stretch reaches
        {-440, 440, 0, -1},
        {0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        const contactsheet::RowSpan span = contactsheet::RowsIn(g, c.top, c.height);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
    }
}

// Millions of rows at the largest size: lengths beyond the Int32 range, and
// beyond the Int64 range where they saturate. The scroll bar, an Int32,
// reaches the bottom in proportional steps.
TEST(ContactSheetGrid, LengthsAreSixtyFourBitsAndTheScrollBarStillReachesTheEnd)
{
    const std::int64_t kEntries = std::int64_t(1) << 40;
    const contactsheet::Grid g = contactsheet::ComputeGrid(8192, 1000, 8192, 2048, kEntries);
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.rows, kEntries);
    EXPECT_EQ(g.sheetHeight, kEntries * 10240);
    const std::int64_t range = contactsheet::ScrollRange(g);
    EXPECT_EQ(range, kEntries * 10240 - 1000);
    EXPECT_EQ(contactsheet::ScrollBarMaximum(range), INT_MAX);
    EXPECT_EQ(contactsheet::SheetTopAt(0, range), 0);
    EXPECT_EQ(contactsheet::SheetTopAt(INT_MAX, range), range);
    EXPECT_NEAR(double(contactsheet::SheetTopAt(INT_MAX / 2, range)), double(range) / 2, double(range) * 1e-9);
    // Values outside the bar's range stay at its ends.
    EXPECT_EQ(contactsheet::SheetTopAt(-5, range), 0);
    // At the end of the range the last row is in sight, holding the last entry.
    const contactsheet::RowSpan last = contactsheet::RowsIn(g, range, 1000);
    EXPECT_EQ(last.last, kEntries - 1);
    EXPECT_EQ(contactsheet::RowTop(g, last.last) + g.cellHeight(), g.sheetHeight);
    EXPECT_EQ(contactsheet::EntriesOfRow(g, kEntries - 1, kEntries).first, kEntries - 1);

    // A range that fits moves the sheet by exactly the bar's value.
    EXPECT_EQ(contactsheet::SheetTopAt(12345, 50000), 12345);
    EXPECT_EQ(contactsheet::SheetTopAt(60000, 50000), 50000);

    // More rows than 64 bits can measure: every length saturates.
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const contactsheet::Grid huge = contactsheet::ComputeGrid(1, 10, 1, 2048, most);
    EXPECT_EQ(huge.rows, most);
    EXPECT_EQ(huge.sheetHeight, most);
    EXPECT_EQ(contactsheet::RowTop(huge, most), most);
    EXPECT_EQ(contactsheet::SheetTopAt(INT_MAX, contactsheet::ScrollRange(huge)), most - 10);
    const contactsheet::RowSpan end = contactsheet::RowsIn(huge, most - 10, 10);
    EXPECT_EQ(end.last, most / 2049);
    EXPECT_EQ(contactsheet::AddClamped(most, 1), most);
    EXPECT_EQ(contactsheet::AddClamped(-most, -5), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(contactsheet::MulClamped(most, -2), std::numeric_limits<std::int64_t>::min());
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

// Many files at once, with plain system calls (a folder of 100,000 entries
// takes a second or two this way).
void WriteFiles(const QString& folder, const QString& pattern, int count,
                const std::function<const QByteArray&(int)>& bytes)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray path = QFile::encodeName(folder + '/' + pattern.arg(i, 6, 10, QChar('0')));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        const QByteArray& b = bytes(i);
        ASSERT_EQ(::write(fd, b.constData(), size_t(b.size())), ssize_t(b.size()));
        ::close(fd);
    }
}

bool SameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
        && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The picture at a path, as the sheet decodes an entry not listed as a link.
QImage Decode(const QString& path, int size)
{
    return contactsheet::DecodeForThumbnail(AT_FDCWD, QFile::encodeName(path), false, size);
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
    const QString link = dir.filePath("link.png");
    ASSERT_TRUE(QFile::link(wide, link));
    QFile whole(wide);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = dir.writeFile("cut.png", whole.readAll().chopped(40));

    EXPECT_EQ(Decode(wide, 100).size(), QSize(100, 50));
    EXPECT_EQ(Decode(tall, 100).size(), QSize(20, 100));
    // Never enlarged here: the fitting step does that.
    EXPECT_EQ(Decode(small, 128).size(), QSize(40, 30));
    const QImage red = Decode(wide, 100);
    EXPECT_TRUE(SameColour(red.pixel(50, 25), qRgb(255, 0, 0)));
    // A link is read through only when it was listed as one.
    EXPECT_EQ(contactsheet::DecodeForThumbnail(AT_FDCWD, QFile::encodeName(link), true, 100).size(), QSize(100, 50));

    // A pipe must not block the decoding.
    for (const QString& none : {text, folder, fifo, dir.filePath("missing.png"), link, cut})
        EXPECT_TRUE(Decode(none, 100).isNull()) << none.toStdString();
}

// The four quadrants of a picture in four colours.
QImage Quadrants(int w, int h, const QRgb (&colours)[4])
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const QRgb* half = &colours[y < h / 2 ? 0 : 2];
        std::fill(line, line + w / 2, half[0]);
        std::fill(line + w / 2, line + w, half[1]);
    }
    return img;
}

bool SameArgb(QRgb a, QRgb b)
{
    return SameColour(a, b) && std::abs(qAlpha(a) - qAlpha(b)) <= 2;
}

// Every kind of PNG (and JPEG) comes at the drawn size without the picture
// ever being held at its full size: with image allocations limited to 1 MB,
// pictures of more than 1 MB at their own depth still decode, each quadrant
// in its own colour.
TEST(ContactSheetDecode, EveryKindOfPictureDecodesWithoutItsFullSizePixels)
{
    testsupport::TempDir dir;
    const QRgb colours[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)};
    const QRgb seeThrough[4] = {qRgba(200, 30, 30, 255), qRgba(30, 200, 30, 128), qRgba(30, 30, 200, 0),
                                qRgba(230, 230, 40, 60)};
    const QRgb greys[4] = {qRgb(0, 0, 0), qRgb(90, 90, 90), qRgb(170, 170, 170), qRgb(255, 255, 255)};
    const QRgb blackWhite[4] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    struct Case {
        const char* what;
        const QRgb (&colours)[4];
        QImage::Format format;
        const char* fileFormat;
        int scale; // the picture is 400 x 240 times this
    };
    const Case cases[] = {
        {"8-bit RGB", colours, QImage::Format_RGB32, "PNG", 4},
        {"8-bit RGBA", seeThrough, QImage::Format_ARGB32, "PNG", 4},
        {"8-bit grey", greys, QImage::Format_Grayscale8, "PNG", 4},
        {"palette", colours, QImage::Format_Indexed8, "PNG", 4},
        {"palette with see-through colours", seeThrough, QImage::Format_Indexed8, "PNG", 4},
        {"1 bit", blackWhite, QImage::Format_Mono, "PNG", 10},
        {"16-bit grey", greys, QImage::Format_Grayscale16, "PNG", 4},
        {"16-bit RGB", colours, QImage::Format_RGBX64, "PNG", 4},
        {"16-bit RGBA", seeThrough, QImage::Format_RGBA64, "PNG", 4},
        {"JPEG", colours, QImage::Format_RGB32, "JPG", 4},
    };
    std::vector<QString> paths;
    for (const Case& c : cases) {
        const QImage source = Quadrants(400 * c.scale, 240 * c.scale, c.colours);
        const QImage kind = c.format == QImage::Format_Indexed8
            ? source.convertToFormat(c.format, QVector<QRgb>(std::begin(c.colours), std::end(c.colours)))
            : source.convertToFormat(c.format);
        const QString path = dir.filePath(QString("%1.%2").arg(paths.size()).arg(QString(c.fileFormat).toLower()));
        QImageWriter writer(path, c.fileFormat);
        ASSERT_TRUE(writer.write(kind)) << c.what;
        paths.push_back(path);
    }

    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    struct Restore {
        int limit;
        ~Restore() { QImageReader::setAllocationLimit(limit); }
    } restore{limit};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QImage thumbnail = Decode(paths[i], 100);
        ASSERT_EQ(thumbnail.size(), QSize(100, 60));
        const QPoint centres[4] = {{25, 15}, {75, 15}, {25, 45}, {75, 45}};
        for (int q = 0; q < 4; ++q) {
            const QRgb want = c.colours[q];
            const QRgb got = thumbnail.pixel(centres[q]);
            if (qAlpha(want) == 0)
                EXPECT_EQ(qAlpha(got), 0) << q;
            else if (std::string(c.fileFormat) == "JPG")
                EXPECT_LE(std::abs(qGray(got) - qGray(want)), 12) << q;
            else
                EXPECT_TRUE(SameArgb(got, want)) << q << std::hex << " got " << got << " want " << want;
        }
    }
}

using testsupport::WriteInterlacedPng;

// An interlaced PNG comes at its drawn size all the same, each quadrant in
// its own colour: read from the pass of the fewest pixels that still holds
// the drawn size (the first, every 8th pixel each way, or a later one),
// or whole when no pass does.
TEST(ContactSheetDecode, AnInterlacedPngComesAtItsDrawnSizeAllTheSame)
{
    testsupport::TempDir dir;
    const QRgb colours[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)};
    struct Case {
        QSize picture;
        int size;
        std::optional<int> pass;
        QSize thumbnail;
    };
    const Case cases[] = {
        {{800, 480}, 100, 0, {100, 60}},
        {{800, 480}, 128, 3, {128, 77}},
        {{800, 480}, 384, 5, {384, 231}},
        {{160, 100}, 128, std::nullopt, {128, 80}},
        {{90, 60}, 128, std::nullopt, {90, 60}}, // smaller than its square: at its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + " at " + std::to_string(c.size));
        const QString path = dir.filePath(QString("interlaced-%1.png").arg(c.picture.width()));
        ASSERT_TRUE(WriteInterlacedPng(QFile::encodeName(path), Quadrants(c.picture.width(), c.picture.height(), colours)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::optional<fw::PngHeader> header = fw::PngHeaderOf(file.peek(64));
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->interlaced);
        EXPECT_EQ(header->size, c.picture);
        EXPECT_EQ(fw::ReducingPass(c.picture, c.thumbnail), c.pass);

        const QImage thumbnail = Decode(path, c.size);
        ASSERT_EQ(thumbnail.size(), c.thumbnail);
        const int w = c.thumbnail.width();
        const int h = c.thumbnail.height();
        const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(SameColour(thumbnail.pixel(centres[q]), colours[q])) << q;
    }
}

// What a decoding asks of the budget follows what it holds: a JPEG decoded
// by eighths asks for its reduced size, a progressive one for all of its
// coefficients too, a PNG read a row at a time for a few rows, an interlaced
// one read from a pass for a few of its rows too.
TEST(ContactSheetDecode, EachDecodingAsksTheBudgetForWhatItHolds)
{
    testsupport::TempDir dir;
    const QImage picture
        = Quadrants(2400, 1600, {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)});
    const std::int64_t pixels = 2400 * 1600;
    const auto write = [&](const QString& name, const char* format, QImage::Format depth, bool progressive) {
        QImageWriter writer(dir.filePath(name), format);
        writer.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(writer.write(picture.convertToFormat(depth))) << name.toStdString();
    };
    write("baseline.jpg", "JPG", QImage::Format_RGB32, false);
    write("progressive.jpg", "JPG", QImage::Format_RGB32, true);
    write("deep.png", "PNG", QImage::Format_RGBX64, false);
    ASSERT_TRUE(WriteInterlacedPng(QFile::encodeName(dir.filePath("interlaced.png")), picture));
    struct Case {
        const char* name;
        std::int64_t least, most;
    };
    const Case cases[] = {
        {"baseline.jpg", 1, pixels / 4},
        // Its coefficients: two bytes a sample, one and a half samples a
        // pixel with the colours halved each way, as the writer makes them.
        {"progressive.jpg", pixels * 3, pixels * 16},
        {"deep.png", 1, pixels / 4},
        {"interlaced.png", 1, pixels / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        contactsheet::DecodeBudget budget(std::int64_t(1) << 40);
        const QImage thumbnail = contactsheet::DecodeForThumbnail(AT_FDCWD, QFile::encodeName(dir.filePath(c.name)),
                                                                  false, 128, budget);
        EXPECT_EQ(thumbnail.size(), QSize(128, 86));
        EXPECT_GE(budget.PeakHeld(), c.least);
        EXPECT_LE(budget.PeakHeld(), c.most);
        EXPECT_EQ(budget.Held(), 0);
    }
}

// What a picture's first bytes say about the memory its decoding takes: a
// PNG's size, depth and interlacing; a JPEG's header, even past a long
// metadata segment: whether it is progressive (all of its coefficients then
// stay in memory, whatever size it is drawn at).
TEST(ContactSheetDecode, TheFirstBytesTellWhatADecodingHolds)
{
    const QImage picture = Quadrants(320, 200, {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(9, 9, 9)});
    const auto bytesOf = [&](const char* format, QImage::Format depth, bool progressive, const QString& text) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setProgressiveScanWrite(progressive);
        if (!text.isEmpty())
            writer.setText(QStringLiteral("Comment"), text);
        EXPECT_TRUE(writer.write(picture.convertToFormat(depth)));
        return bytes;
    };
    const std::optional<fw::PngHeader> png
        = fw::PngHeaderOf(bytesOf("PNG", QImage::Format_RGBA64, false, QString()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size, QSize(320, 200));
    EXPECT_EQ(png->bitDepth, 16);
    EXPECT_FALSE(png->interlaced);
    EXPECT_FALSE(fw::StartsAsJpeg(bytesOf("PNG", QImage::Format_RGB32, false, QString())));

    struct Case {
        const char* what;
        bool progressive;
        QString comment;
        QImage::Format depth;
        int components;
    };
    const Case cases[] = {
        {"baseline", false, QString(), QImage::Format_RGB32, 3},
        {"progressive", true, QString(), QImage::Format_RGB32, 3},
        {"grey", false, QString(), QImage::Format_Grayscale8, 1},
        {"progressive after 30 KB of comment", true, QString(30000, QChar('x')), QImage::Format_RGB32, 3},
        {"baseline after 30 KB of comment", false, QString(30000, QChar('x')), QImage::Format_RGB32, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = bytesOf("JPG", c.depth, c.progressive, c.comment);
        ASSERT_FALSE(fw::PngHeaderOf(bytes));
        ASSERT_TRUE(fw::StartsAsJpeg(bytes));
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        fw::JpegReader jpeg(buffer);
        ASSERT_TRUE(jpeg.ReadHeader());
        EXPECT_EQ(jpeg.Size(), QSize(320, 200));
        EXPECT_EQ(jpeg.HoldsCoefficients(), c.progressive);
        // Two bytes a sample of every component, whatever size it is drawn
        // at: at least the grey samples, at most all of them at full size.
        const std::int64_t pixels = 320 * 200;
        const std::int64_t cost = jpeg.Cost(QSize(16, 10));
        if (c.progressive) {
            EXPECT_GE(cost, pixels * 2);
            EXPECT_LE(cost, pixels * c.components * 2 + 64 * 1024);
        } else {
            EXPECT_LT(cost, pixels);
        }
    }
}

// The budget: decodings that fit together run together; asks are served in
// turn, so one that would fit waits behind one that does not; one larger
// than the whole budget waits until nothing else is held and runs alone.
// Each thread notes, inside its hold, when it got in and what was held then;
// the checks come once both have ended.
TEST(ContactSheetDecode, TheBudgetBoundsWhatIsHeldAtOnce)
{
    contactsheet::DecodeBudget budget(100);
    std::optional<contactsheet::DecodeBudget::Hold> a(std::in_place, budget, 30);
    std::optional<contactsheet::DecodeBudget::Hold> b(std::in_place, budget, 60);
    EXPECT_EQ(budget.Held(), 90);

    struct Entry {
        int order = -1;
        std::int64_t held = -1;
    };
    std::atomic<int> entered{0};
    Entry big, small;
    std::thread bigThread([&] {
        const contactsheet::DecodeBudget::Hold hold(budget, 1000);
        big = {entered++, budget.Held()};
    });
    const bool bigWaits = QTest::qWaitFor([&] { return budget.Waiting() == 1; }, testsupport::kHangMs);
    std::thread smallThread([&] {
        const contactsheet::DecodeBudget::Hold hold(budget, 5);
        small = {entered++, budget.Held()};
    });
    const bool bothWait = QTest::qWaitFor([&] { return budget.Waiting() == 2; }, testsupport::kHangMs);
    a.reset();
    b.reset();
    bigThread.join();
    smallThread.join();

    EXPECT_TRUE(bigWaits);
    EXPECT_TRUE(bothWait);
    // The big one got in first, alone: a and b had gone, and it held the
    // whole budget.
    EXPECT_EQ(big.order, 0);
    EXPECT_EQ(big.held, 100);
    // 5 would have fitted beside 90, but the small one came after the big
    // one: it got in alone too.
    EXPECT_EQ(small.order, 1);
    EXPECT_EQ(small.held, 5);
    EXPECT_EQ(budget.Held(), 0);
    EXPECT_EQ(budget.PeakHeld(), 100);
}

// An ask whose decoding is no longer wanted leaves the queue once woken,
// wherever it stands in it, and those behind it move up: in the middle of
// the queue, then at its front. The asks that stay do not fit together, so
// each notes, inside its hold, when it got in.
TEST(ContactSheetDecode, AnAskGivenUpLeavesTheQueueToThoseBehindIt)
{
    contactsheet::DecodeBudget budget(100);
    struct Ask {
        std::int64_t bytes;
        bool givesUp;
        std::atomic<bool> stop{false};
        bool granted = false;
        int order = -1;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::int64_t, bool>> asks; // bytes, gives up
    };
    const Case cases[] = {
        {"in the middle", {{60, false}, {20, true}, {60, false}}},
        {"at the front", {{50, true}, {20, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t grantsBefore = budget.Grants();
        std::optional<contactsheet::DecodeBudget::Hold> whole(std::in_place, budget, 100);
        std::deque<Ask> asks;
        std::vector<std::thread> threads;
        std::atomic<int> entered{0};
        bool queued = true;
        for (const auto& [bytes, givesUp] : c.asks) {
            Ask& ask = asks.emplace_back();
            ask.bytes = bytes;
            ask.givesUp = givesUp;
            threads.emplace_back([&budget, &ask, &entered] {
                const contactsheet::DecodeBudget::Hold hold(budget, ask.bytes, &ask.stop);
                ask.granted = hold.Granted();
                if (ask.granted)
                    ask.order = entered++;
            });
            // One after the other, in this order.
            queued = queued
                && QTest::qWaitFor([&] { return budget.Waiting() == asks.size(); }, testsupport::kHangMs);
        }
        for (Ask& ask : asks)
            ask.stop = ask.givesUp;
        budget.Wake();
        const std::uint64_t staying = std::uint64_t(std::count_if(asks.begin(), asks.end(), [](const Ask& a) {
            return !a.givesUp;
        }));
        // Gone while the budget is still full.
        const bool left = QTest::qWaitFor([&] { return budget.Waiting() == staying; }, testsupport::kHangMs);
        whole.reset();
        for (std::thread& t : threads)
            t.join();

        EXPECT_TRUE(queued);
        EXPECT_TRUE(left);
        int order = 0;
        for (const Ask& ask : asks) {
            EXPECT_EQ(ask.granted, !ask.givesUp);
            EXPECT_EQ(ask.order, ask.givesUp ? -1 : order++);
        }
        EXPECT_EQ(budget.Grants() - grantsBefore, 1 + staying);
        EXPECT_EQ(budget.Waiting(), 0u);
        EXPECT_EQ(budget.Held(), 0);
    }
}

// A PNG header of any size, as a file may claim: what its decoding is taken
// to hold saturates, so a huge picture costs at least its rows (the most,
// when held whole) and decodes alone; it never wraps to a small or negative
// cost.
TEST(ContactSheetDecode, AHugeHeaderCostsTheMost)
{
    const auto header = [](quint32 width, quint32 height, char depth, char interlace) {
        QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (const quint32 v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char((v >> shift) & 0xFF);
        bytes += depth;
        bytes += char(2); // colour
        bytes += QByteArray(2, '\0');
        bytes += interlace;
        return bytes + QByteArray(4, '\0'); // the chunk's check, unread
    };
    constexpr quint32 kLargest = 0x7FFFFFFF;
    const QSize largest{int(kLargest), int(kLargest)};
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        QByteArray head;
        QSize full;
        bool atItsOwnSize; // else at the size drawn
        std::int64_t least;
    };
    const Case cases[] = {
        {"interlaced, 8 bits: a row of its first pass", header(kLargest, kLargest, 8, 1), largest, false,
         std::int64_t(kLargest) / 8 * 4},
        {"interlaced, 16 bits: a row of its first pass", header(kLargest, kLargest, 16, 1), largest, false,
         std::int64_t(kLargest) / 8 * 4},
        {"not reduced, 16 bits", header(kLargest, kLargest, 16, 0), largest, true, most},
        {"a format the header does not tell", QByteArray(), largest, false, most},
        {"read a row at a time: a row of 8 GB", header(kLargest, 1, 8, 0), QSize(int(kLargest), 1), false,
         std::int64_t(kLargest) * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.head.isEmpty(), !fw::PngHeaderOf(c.head));
        for (const int size : {1, 128, 384}) {
            const QSize drawn = c.atItsOwnSize ? c.full : FittedSize(c.full, size);
            const std::optional<fw::PngHeader> png = fw::PngHeaderOf(c.head);
            const std::int64_t cost = png ? fw::PngDecodeCost(*png, drawn) : fw::WholeDecodeCost(c.full, drawn);
            EXPECT_GE(cost, c.least) << size;
        }
    }
    // Such a cost takes the whole budget: nothing else is held beside it.
    contactsheet::DecodeBudget budget(100);
    {
        const contactsheet::DecodeBudget::Hold hold(
            budget, fw::PngDecodeCost(*fw::PngHeaderOf(header(kLargest, kLargest, 16, 1)), QSize(128, 128)));
        EXPECT_EQ(budget.Held(), 100);
    }
    EXPECT_EQ(budget.Held(), 0);
}

// Counts the queue's calls and brings them to the event thread, as the sheet does.
struct ReadyCounter {
    QObject receiver;
    std::atomic<int> calls{0};
    std::function<void()> Ready()
    {
        return [this] {
            ++calls;
            QMetaObject::invokeMethod(&receiver, [] {}, Qt::QueuedConnection);
        };
    }
};

// A folder held open, as the sheet hands it to the decodings.
std::shared_ptr<const platform::HeldItem> HeldFolder(const QString& path)
{
    return std::make_shared<const platform::HeldItem>(platform::HeldItem::AtPath(QFile::encodeName(path), true));
}

TEST(ContactSheetDecode, EveryCellGetsItsOwnPictureBack)
{
    testsupport::TempDir dir;
    ReadyCounter ready;
    const auto folder = HeldFolder(dir.path());
    const auto queue = contactsheet::DecodeQueue::Make(32, ready.Ready());
    std::vector<contactsheet::DecodeQueue::Job> jobs;
    std::map<std::pair<std::int64_t, int>, QColor> colours;
    for (int i = 0; i < 60; ++i) {
        const QColor c(i * 4, 255 - i * 4, (i * 37) % 256);
        const std::int64_t row = i / 6;
        const int cell = i % 6;
        colours[{row, cell}] = c;
        // Every fifth cell has nothing to decode.
        const QString name = i % 5 == 4 ? QString("t%1.txt").arg(i) : QString("p%1.png").arg(i);
        if (i % 5 == 4)
            dir.writeFile(name, "text");
        else
            WritePng(dir, name, 80, 60, c);
        jobs.push_back({row, cell, QFile::encodeName(name), false, folder});
    }
    queue->Add(jobs);
    std::map<std::pair<std::int64_t, int>, QImage> got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (contactsheet::DecodeQueue::Done& d : queue->Take())
                EXPECT_TRUE(got.emplace(std::make_pair(d.row, d.cell), d.image).second);
            return got.size() == 60;
        },
        testsupport::kHangMs));
    EXPECT_EQ(queue->Unfinished(), 0u);
    EXPECT_GE(ready.calls.load(), 1);
    for (const auto& [key, image] : got) {
        const int i = int(key.first * 6 + key.second);
        if (i % 5 == 4) {
            EXPECT_TRUE(image.isNull()) << i;
            continue;
        }
        ASSERT_EQ(image.size(), QSize(32, 24)) << i;
        EXPECT_TRUE(SameColour(image.pixel(16, 12), colours[key].rgb())) << i;
    }
}

// Rows no longer wanted are dropped; the others come by rank, each row's
// cells in the order they were added.
TEST(ContactSheetDecode, KeepOrdersTheWaitingJobsByRankAndDropsTheRest)
{
    std::deque<contactsheet::DecodeQueue::Job> jobs;
    for (std::int64_t row = 0; row < 6; ++row)
        for (int cell = 0; cell < 3; ++cell)
            jobs.push_back({row, cell, QByteArray("x"), false, nullptr});
    const std::map<std::int64_t, int> rank{{4, 0}, {1, 1}, {5, 2}};
    contactsheet::KeepRanked(jobs, [&](std::int64_t row) {
        const auto it = rank.find(row);
        return it == rank.end() ? -1 : it->second;
    });
    std::vector<std::pair<std::int64_t, int>> order;
    for (const auto& job : jobs)
        order.emplace_back(job.row, job.cell);
    const std::vector<std::pair<std::int64_t, int>> expected{{4, 0}, {4, 1}, {4, 2}, {1, 0}, {1, 1},
                                                              {1, 2}, {5, 0}, {5, 1}, {5, 2}};
    EXPECT_EQ(order, expected);
}

// Abandoning returns at once with pictures still waiting; nothing more is
// handed over or reported, and the workers leave on their own.
TEST(ContactSheetDecode, AnAbandonedQueueReportsNothingMore)
{
    testsupport::TempDir dir;
    WritePng(dir, "p.png", 400, 300, Qt::red);
    ReadyCounter ready;
    std::weak_ptr<contactsheet::DecodeQueue> gone;
    {
        const auto folder = HeldFolder(dir.path());
        const auto queue = contactsheet::DecodeQueue::Make(64, ready.Ready());
        gone = queue;
        std::vector<contactsheet::DecodeQueue::Job> jobs;
        for (int i = 0; i < 2000; ++i)
            jobs.push_back({i / 10, i % 10, QByteArray("p.png"), false, folder});
        queue->Add(jobs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready.calls.load() > 0; }, testsupport::kHangMs));
        queue->Abandon();
        const int calls = ready.calls.load();
        EXPECT_TRUE(queue->Take().empty());
        EXPECT_LT(queue->Unfinished(), 2000u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return queue->Unfinished() == 0; }, testsupport::kHangMs));
        EXPECT_TRUE(queue->Take().empty());
        EXPECT_EQ(ready.calls.load(), calls);
        queue->Add({{0, 0, QByteArray("p.png"), false, folder}});
        EXPECT_EQ(queue->Unfinished(), 0u);
    }
    // The last worker lets go of the queue as it leaves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.expired(); }, testsupport::kHangMs));
}

// Pictures waiting for the budget when their queue is abandoned leave the
// budget's queue at once, while it is still full, and none of them is ever
// decoded.
TEST(ContactSheetDecode, AnAbandonedQueueStartsNoDecoding)
{
    testsupport::TempDir dir;
    std::vector<contactsheet::DecodeQueue::Job> jobs;
    const auto folder = HeldFolder(dir.path());
    for (int i = 0; i < 16; ++i) {
        const QString name = QString("p%1.png").arg(i);
        WritePng(dir, name, 400, 300, Qt::red);
        jobs.push_back({0, i, QFile::encodeName(name), false, folder});
    }
    contactsheet::DecodeBudget budget(std::int64_t(1) << 30);
    std::optional<contactsheet::DecodeBudget::Hold> whole(std::in_place, budget, budget.Bytes());
    ReadyCounter ready;
    const auto queue = contactsheet::DecodeQueue::Make(64, ready.Ready(), budget);
    queue->Add(jobs);
    const bool waited = QTest::qWaitFor([&] { return budget.Waiting() > 0; }, testsupport::kHangMs);
    queue->Abandon();
    const bool left = QTest::qWaitFor([&] { return budget.Waiting() == 0; }, testsupport::kHangMs);
    whole.reset();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->Unfinished() == 0; }, testsupport::kHangMs));
    // Only the test's own hold was ever granted.
    EXPECT_EQ(budget.Grants(), 1u);
    EXPECT_EQ(budget.PeakHeld(), budget.Bytes());
    EXPECT_EQ(ready.calls.load(), 0);
    EXPECT_TRUE(queue->Take().empty());
}

// A picture as noise: every byte of it has to be read.
QImage Noise(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 v = seed;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            v = v * 1664525u + 1013904223u;
            line[x] = qRgb(int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF));
        }
    }
    return img;
}

// A PNG being decoded when its picture is no longer wanted stops at its next
// row, interlaced or not: the rest of the file is never read, no picture
// comes, and the budget is given back. Left alone, the same bytes give the
// picture. (The interlaced one at 384 is read from its sixth pass: the
// passes before it are most of the file.)
TEST(ContactSheetDecode, APngBeingDecodedStopsAtItsNextRow)
{
    testsupport::TempDir dir;
    const QImage noise = Noise(1200, 900, 7);
    const QString interlaced = dir.filePath("interlaced.png");
    ASSERT_TRUE(WriteInterlacedPng(QFile::encodeName(interlaced), noise));
    ASSERT_TRUE(noise.save(dir.filePath("rows.png"), "PNG"));
    struct Case {
        const char* name;
        int size;
        QSize thumbnail;
    };
    for (const Case& c : {Case{"interlaced.png", 384, {384, 288}}, Case{"rows.png", 100, {100, 75}}}) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 1024 * 1024);
        contactsheet::DecodeBudget budget(std::int64_t(1) << 30);
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(stopped);
            // Past what is looked at before the decoding starts.
            const qint64 stopAt = stopped ? bytes.size() / 3 : bytes.size() + 1;
            std::atomic<bool> stop{false};
            StoppingBuffer buffer(&bytes, stop, stopAt);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            const QImage thumbnail = contactsheet::DecodeForThumbnail(buffer, c.size, budget, &stop);
            EXPECT_EQ(budget.Held(), 0);
            if (!stopped) {
                EXPECT_EQ(thumbnail.size(), c.thumbnail);
                continue;
            }
            EXPECT_TRUE(stop);
            EXPECT_TRUE(thumbnail.isNull());
            // Read no further than the read that set it.
            EXPECT_LT(buffer.pos(), stopAt + 64 * 1024);
            EXPECT_LT(buffer.pos(), bytes.size());
        }
        EXPECT_EQ(budget.Grants(), 2u);
    }
}

// ---- pictures that claim more than they hold ---------------------------------

// A chunk whose length claims far more than the file holds makes no decoder
// allocate for it, whichever reads it: a picture no larger than its square,
// one reduced to it, one inside an icon. None of them holds any pixels.
TEST(ContactSheetDecode, AChunkClaimingMoreThanTheFileHoldsTakesNoMemory)
{
    testsupport::TempDir dir;
    constexpr quint32 kClaim = 768u << 20;
    struct Route {
        const char* what;
        int size;
        bool inIcon;
    };
    const Route routes[] = {{"at its own size", 128, false}, {"reduced", 16, false}, {"inside an icon", 128, true}};
    // An icon's PNG picture does reach the image reader's own libpng.
    const QString ordinary = dir.writeFile("ordinary.ico", IconHolding(PngWith(64, 64, Qt::red)));
    ASSERT_EQ(Decode(ordinary, 128).size(), QSize(64, 64));
    for (const Route& route : routes) {
        for (const char* type : kMetadataChunks) {
            SCOPED_TRACE(std::string(route.what) + " " + type);
            const QByteArray png = PngClaiming(type, kClaim);
            const QString path = dir.writeFile(QString("%1-%2").arg(route.what).arg(type),
                                               route.inIcon ? IconHolding(png) : png);
            QImage thumbnail;
            const long grown = PeakGrowthMiB([&] { thumbnail = Decode(path, route.size); });
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_LT(grown, testsupport::PeakMemoryBoundMiB(32)) << "MiB";
        }
    }
}

// A picture with every kind of metadata, each chunk as long as the file
// really holds (together past what is read in one go, and past what the
// sheet reads into memory at once): every chunk is passed over, and the
// picture comes, at its own size or reduced.
TEST(ContactSheetDecode, APictureWithLongMetadataStillComes)
{
    testsupport::TempDir dir;
    for (const int length : {1024, 200 * 1024}) {
        QByteArray extra;
        for (const char* type : kMetadataChunks)
            extra += PngChunk(type, QByteArray(length, 'm'));
        const QString path = dir.writeFile(QString("metadata-%1.png").arg(length), PngWith(64, 48, Qt::blue, extra));
        for (const int size : {128, 16}) {
            SCOPED_TRACE(std::to_string(length) + " bytes a chunk, size " + std::to_string(size));
            const QImage thumbnail = Decode(path, size);
            ASSERT_EQ(thumbnail.size(), size == 128 ? QSize(64, 48) : QSize(16, 12));
            EXPECT_TRUE(SameColour(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 2), qRgb(0, 0, 255)));
        }
    }
}

// An interlaced picture `side` pixels square in four quadrant colours, cut
// after its first pass (every 8th pixel each way), as a file still being
// written, or one that claims far more pixels than it holds.
QByteArray InterlacedFirstPass(int side, const QRgb (&colours)[4])
{
    QByteArray raw;
    const int pass = (side + 7) / 8;
    raw.reserve(qsizetype(pass) * (1 + 3 * pass));
    for (int y = 0; y < side; y += 8) {
        raw += '\0'; // no filter
        for (int x = 0; x < side; x += 8) {
            const QRgb c = colours[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
            raw += char(qRed(c));
            raw += char(qGreen(c));
            raw += char(qBlue(c));
        }
    }
    return PngStart(quint32(side), quint32(side), true) + PngPixels(raw, false);
}

// A large interlaced picture cut after its first pass, as a small file may
// be: its thumbnail comes from that pass alone (every 8th pixel each way)
// read a row at a time, never from the whole picture held.
TEST(ContactSheetDecode, ALargeInterlacedPictureIsReducedFromItsFirstPass)
{
    testsupport::TempDir dir;
    const QRgb colours[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)};
    const QString path = dir.writeFile("cut.png", InterlacedFirstPass(16000, colours));
    ASSERT_LT(QFileInfo(path).size(), 1024 * 1024);

    contactsheet::DecodeBudget budget(std::int64_t(1) << 40);
    QImage thumbnail;
    const long grown = PeakGrowthMiB([&] {
        thumbnail = contactsheet::DecodeForThumbnail(AT_FDCWD, QFile::encodeName(path), false, 128, budget);
    });
    EXPECT_LT(grown, testsupport::PeakMemoryBoundMiB(32)) << "MiB";
    EXPECT_LT(budget.PeakHeld(), std::int64_t(16) << 20);
    ASSERT_EQ(thumbnail.size(), QSize(128, 128));
    const QPoint centres[4] = {{32, 32}, {96, 32}, {32, 96}, {96, 96}};
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(SameColour(thumbnail.pixel(centres[q]), colours[q])) << q;
}

// A JPEG whose frame header says `width` x `height`: a small picture's bytes
// with its size changed, so most of its pixels are missing (the decoder
// fills them in).
QByteArray JpegClaiming(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    EXPECT_TRUE(small.save(&buffer, "JPG"));
    EXPECT_GT(bytes.indexOf(QByteArray("\xFF\xC0", 2)), 0);
    return JpegClaimingSize(bytes, width, height);
}

// A small file may describe a picture of any size: one of more pixels than
// a thumbnail is made from gets none, and no decoding even starts, whichever
// decoder it is for; a picture inside an icon (which the image reader
// decodes whole, whatever size the icon says) is held to an icon's size. A
// picture as wide as a PNG may be, of fewer pixels, still comes.
TEST(ContactSheetDecode, APictureOfMorePixelsThanTheCapGetsNoThumbnail)
{
    testsupport::TempDir dir;
    constexpr png_uint_32 kWidest = 1000000;
    const std::vector<png_byte> blank(kWidest / 8, 0);
    const auto oneBit = [&](const QString& name, png_uint_32 height) {
        testsupport::PngShape shape;
        shape.width = kWidest;
        shape.height = height;
        shape.bitDepth = 1;
        shape.colourType = PNG_COLOR_TYPE_GRAY;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testsupport::WritePngRows(QFile::encodeName(path), shape, [&](png_uint_32) { return blank.data(); }));
        return path;
    };
    const png_uint_32 pastTheCap = png_uint_32(fw::kMaxPixels / kWidest + 1);
    // An icon that says 64 x 64 and holds a 4000 x 4000 picture.
    const auto largeIcon = [&](const QString& name) {
        testsupport::PngShape shape;
        shape.width = shape.height = 4000;
        const std::vector<png_byte> grey(size_t(shape.width) * 3, 128);
        const QString png = dir.filePath(name + ".png");
        EXPECT_TRUE(testsupport::WritePngRows(QFile::encodeName(png), shape, [&](png_uint_32) { return grey.data(); }));
        QFile file(png);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return dir.writeFile(name, IconHolding(file.readAll()));
    };
    struct Case {
        const char* what;
        QString path;
        QSize thumbnail; // empty: none
    };
    const Case cases[] = {
        {"1-bit PNG past the cap", oneBit("past.png", pastTheCap), QSize()},
        {"JPEG past the cap",
         dir.writeFile("past.jpg", JpegClaiming(20000, int(fw::kMaxPixels / 20000 + 1))), QSize()},
        {"PNG far larger than any icon, inside an icon", largeIcon("large.ico"), QSize()},
        {"1-bit PNG as wide, within the cap", oneBit("within.png", 8), QSize(128, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        contactsheet::DecodeBudget budget(std::int64_t(1) << 40);
        const QImage thumbnail
            = contactsheet::DecodeForThumbnail(AT_FDCWD, QFile::encodeName(c.path), false, 128, budget);
        if (c.thumbnail.isEmpty()) {
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_EQ(budget.Grants(), 0u);
        } else {
            EXPECT_EQ(thumbnail.size(), c.thumbnail);
            EXPECT_EQ(budget.Grants(), 1u);
        }
    }
}

// A stop comes while a long chunk is passed over, whatever size the picture
// is read at: it is seen within a read, and the rest of the file is never
// read. Left alone, the same bytes give the picture.
TEST(ContactSheetDecode, AStopIsSeenWhileALongChunkIsPassedOver)
{
    QByteArray bytes = PngWith(64, 48, Qt::blue, PngChunk("tEXt", "Comment" + QByteArray(1, '\0') + QByteArray(4 << 20, 'm')));
    contactsheet::DecodeBudget budget(std::int64_t(1) << 30);
    for (const int size : {128, 16}) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE("size " + std::to_string(size) + (stopped ? ", stopped" : ""));
            const qint64 stopAt = stopped ? 1024 * 1024 : bytes.size() + 1;
            std::atomic<bool> stop{false};
            StoppingBuffer buffer(&bytes, stop, stopAt);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            const QImage thumbnail = contactsheet::DecodeForThumbnail(buffer, size, budget, &stop);
            if (!stopped) {
                EXPECT_EQ(thumbnail.size(), size == 128 ? QSize(64, 48) : QSize(16, 12));
                continue;
            }
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_LT(buffer.pos(), stopAt + 64 * 1024);
        }
    }
    EXPECT_EQ(budget.Held(), 0);
}

// A JPEG costs what its coefficients and scans cost: one of a kilobyte that
// claims 16384 x 16384 progressive pixels (gigabytes of coefficients, in
// colour, four components or grey) gets no thumbnail, and no decoding even
// starts; one whose last scan comes 2,000 times gets none either, the rest
// of its scans unread. A picture of the same kind within the bounds comes.
TEST(ContactSheetDecode, AJpegCostsWhatItsCoefficientsAndScansCost)
{
    const auto progressive = [](int components) {
        return UniformJpeg({64, 64, components, true, 75}, {90, 120, 150, 255});
    };
    const QByteArray grey4096 = UniformJpeg({4096, 4096, 1, true, 75}, {90});
    struct Case {
        const char* what;
        QByteArray bytes;
        bool decodes; // the budget is asked
        bool comes;
    };
    const Case cases[] = {
        {"16384 square, colour", JpegClaimingSize(progressive(3), 16384, 16384), false, false},
        {"16384 square, four components", JpegClaimingSize(progressive(4), 16384, 16384), false, false},
        {"16384 square, grey", JpegClaimingSize(progressive(1), 16384, 16384), false, false},
        {"16 megapixels, 2,000 scans", WithLastScanRepeated(grey4096, 2000), true, false},
        {"16 megapixels", grey4096, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.bytes;
        // Read a little at a time, so that what is left unread shows.
        TricklingBuffer buffer(&bytes, 512);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        contactsheet::DecodeBudget budget(std::int64_t(1) << 40);
        QImage thumbnail;
        const long grown = PeakGrowthMiB([&] { thumbnail = contactsheet::DecodeForThumbnail(buffer, 128, budget); });
        EXPECT_EQ(thumbnail.isNull(), !c.comes);
        if (c.comes) {
            EXPECT_EQ(thumbnail.size(), QSize(128, 128));
        }
        EXPECT_EQ(budget.Grants(), c.decodes ? 1u : 0u);
        EXPECT_EQ(budget.Held(), 0);
        // At most the 16 megapixels' coefficients, two bytes each.
        EXPECT_LT(grown, PeakMemoryBoundMiB(48)) << "MiB";
        if (c.decodes && !c.comes) {
            EXPECT_LT(buffer.pos(), bytes.size() - 1024);
        }
    }
}

// A JPEG being decoded when its picture is no longer wanted stops between
// rows, or between scans: the rest of the file is never read, no picture
// comes, and the budget is given back. Left alone, the same bytes give the
// picture.
TEST(ContactSheetDecode, AJpegBeingDecodedStopsBetweenItsRowsAndScans)
{
    for (const bool progressive : {false, true}) {
        QByteArray bytes = WriteJpeg({1600, 1200, 3, progressive, 90}, [](int y, unsigned char* line) {
            for (int x = 0; x < 1600; ++x) {
                line[3 * x] = static_cast<unsigned char>(x * 7 + y);
                line[3 * x + 1] = static_cast<unsigned char>(x ^ y);
                line[3 * x + 2] = static_cast<unsigned char>(y * 3);
            }
        });
        contactsheet::DecodeBudget budget(std::int64_t(1) << 30);
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(progressive ? "progressive" : "baseline") + (stopped ? ", stopped" : ""));
            const qint64 stopAt = stopped ? bytes.size() / 2 : bytes.size() + 1;
            std::atomic<bool> stop{false};
            StoppingBuffer buffer(&bytes, stop, stopAt, 4096);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            const QImage thumbnail = contactsheet::DecodeForThumbnail(buffer, 100, budget, &stop);
            EXPECT_EQ(budget.Held(), 0);
            if (!stopped) {
                EXPECT_EQ(thumbnail.size(), QSize(100, 75));
                continue;
            }
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_LT(buffer.pos(), stopAt + 64 * 1024);
            EXPECT_LT(buffer.pos(), bytes.size());
        }
    }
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

    // The window open on the contact-sheet page with the fixture folder as
    // source; the page is chosen first, so nothing is built yet.
    WindowPrincipale& OpenOnSheet(const QString& source)
    {
        WindowPrincipale& w = Open();
        C<fw::TabPanel>("TabPanel1").SetValue(2);
        C<fw::EditField>("EditFieldElementChoisiSource").SetText(source);
        return w;
    }

    QString Source() const { return folder.path() + "/"; }

    CanvasAvecImage& Canvas() { return C<CanvasAvecImage>("CanvasPlancheContact"); }
    fw::ScrollBar& Bar() { return C<fw::ScrollBar>("ScrollBarVPlancheContact"); }
    contactsheet::Sheet& Sheet()
    {
        EXPECT_NE(Canvas().ImageFond, nullptr);
        return *Canvas().ImageFond;
    }

    // What the canvas shows once the rows in sight are drawn.
    QImage Shown()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Canvas().ImageFond && Canvas().ImageFond->InSightDrawn(); }, testsupport::kHangMs));
        return Canvas().grab().toImage();
    }
    // The same with the scroll bar at `value`.
    QImage ShownAt(int value)
    {
        Bar().SetValue(value);
        return Shown();
    }
    // The whole sheet as the canvas shows it, a screen at a time.
    QImage WholeSheet()
    {
        const int height = int(Sheet().Height());
        QImage whole(Canvas().Width(), height, QImage::Format_ARGB32);
        QPainter p(&whole);
        for (int top = 0;; top = std::min(top + Canvas().Height(), Bar().Maximum())) {
            p.drawImage(0, top, ShownAt(top));
            if (top == Bar().Maximum())
                break;
        }
        return whole;
    }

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

// Pixels where two pictures differ, `shift` rows apart.
int Mismatches(const QImage& a, const QImage& b, int shift, int rows)
{
    int bad = 0;
    for (int y = 0; y < rows; y += 3)
        for (int x = 0; x < a.width(); x += 3)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y + shift) & 0xFFFFFF))
                ++bad;
    return bad;
}

// The caption band of a cell of that size as the sheet draws it: the name in
// black on white, its baseline in the band's middle, cut at the cell's edge.
QImage CaptionBand(const QString& name, int size)
{
    fw::Picture band(size, kBand);
    fw::Graphics& g = band.Graphics();
    g.setTextSize(Globals::TaillePolice);
    g.setForeColor(fw::Color::FromRGB(0, 0, 0));
    g.DrawString(name, 0, kBand / 2);
    return band.image();
}

// Whether the band below the thumbnail whose top-left corner is at `cell` in
// what the canvas shows holds exactly that caption.
bool ShowsCaption(const QImage& shown, QPoint cell, int size, const QImage& caption)
{
    const QRect band(cell.x(), cell.y() + size, size, kBand);
    if (!QRect(QPoint(0, 0), shown.size()).contains(band))
        return false;
    bool ink = false;
    for (int y = 0; y < kBand; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb want = caption.pixel(x, y);
            if (!SameColour(shown.pixel(band.x() + x, band.y() + y), want))
                return false;
            ink = ink || qGray(want) < 100;
        }
    return ink;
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

    EXPECT_EQ(Sheet().Width(), cw);
    EXPECT_EQ(Sheet().Height(), std::max(rows * (128 + kBand), ch));
    EXPECT_EQ(Bar().Value(), 0);
    EXPECT_EQ(Bar().Maximum(), Sheet().Height() - ch);
    EXPECT_TRUE(Messages().messages.isEmpty());

    const QImage img = WholeSheet();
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
    EXPECT_TRUE(ShowsCaption(img, CellRect(0, columns, 128).topLeft(), 128, CaptionBand("p00.png", 128)));
    // The fitted 40 x 30 picture leaves white above and below it in its square.
    EXPECT_EQ(img.pixel(CellRect(0, columns, 128).topLeft() + QPoint(64, 2)) & 0xFFFFFF, 0xFFFFFFu);
}

// Each cell's square holds exactly the picture that the fitting makes of
// the file's picture, be it opaque or see-through, wider, taller, smaller or
// larger than the square.
TEST_F(ContactSheetTest, EachSquareHoldsWhatTheFittingMakes)
{
    testsupport::TempDir pictures;
    QImage gradient(300, 100, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x % 256, (y * 2) % 256, (x + y) % 256));
    ASSERT_TRUE(gradient.save(pictures.filePath("a_wide.png"), "PNG"));
    ASSERT_TRUE(gradient.transformed(QTransform().rotate(90)).save(pictures.filePath("b_tall.jpg"), "JPG", 90));
    QImage seeThrough(90, 60, QImage::Format_ARGB32);
    for (int y = 0; y < seeThrough.height(); ++y)
        for (int x = 0; x < seeThrough.width(); ++x)
            seeThrough.setPixel(x, y, qRgba(200, x * 2, y * 3, (x * 3) % 256));
    ASSERT_TRUE(seeThrough.save(pictures.filePath("c_alpha.png"), "PNG"));
    ASSERT_TRUE(gradient.copy(0, 0, 3, 2).save(pictures.filePath("d_tiny.png"), "PNG"));
    ASSERT_TRUE(gradient.copy(0, 0, 100, 100).scaled(128, 128).save(pictures.filePath("e_exact.png"), "PNG"));
    ASSERT_TRUE(gradient.copy(0, 0, 97, 131).save(pictures.filePath("f_odd.bmp"), "BMP"));
    const QStringList names{"a_wide.png", "b_tall.jpg", "c_alpha.png", "d_tiny.png", "e_exact.png", "f_odd.bmp"};

    WindowPrincipale& w = OpenOnSheet(pictures.path() + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
    const int columns = w.NbPhotosLargeur;
    const QImage img = WholeSheet();
    const fw::PicturePtr square = fw::NewPicture(128, 128, 32);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QImage decoded = Decode(pictures.filePath(names[i]), 128);
        ASSERT_FALSE(decoded.isNull());
        fw::Picture expected(128, 128);
        expected.Graphics().DrawPicture(
            TheTestApp().AjusterImage1DansImage2(std::make_shared<fw::Picture>(decoded), square), 0, 0);
        const QRect cell = CellRect(i, columns, 128);
        int bad = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                bad += (img.pixel(cell.x() + x, cell.y() + y) & 0xFFFFFF) != (expected.image().pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(bad, 0);
    }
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
        EXPECT_EQ(Sheet().Height(), std::max(rows * (b.size + kBand), Canvas().Height()));
        EXPECT_EQ(Bar().Maximum(), Sheet().Height() - Canvas().Height());
        // The first picture's colour at the middle of its square.
        EXPECT_TRUE(SameColour(Shown().pixel(std::min(b.size / 2, Canvas().Width() - 1), b.size / 2),
                               PictureColour(0).rgb()));
    }
}

TEST_F(ContactSheetTest, ScrollBarShiftsTheDrawingOfTheSheet)
{
    WindowPrincipale& w = OpenOnSheet(Source());
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
    ASSERT_GT(Bar().Maximum(), 60);
    const int ch = Canvas().Height();

    // After a rebuild the canvas shows the sheet's top.
    const QImage top = Shown();
    EXPECT_TRUE(SameColour(top.pixel(64, 64), PictureColour(0).rgb()));

    // Scrolled by 50: the same pixels, 50 rows higher.
    const QImage scrolled = ShownAt(50);
    EXPECT_EQ(Mismatches(scrolled, top, 50, ch - 50), 0);

    // At the maximum the sheet's bottom edge meets the canvas's: the last
    // row's caption band lies at the canvas's bottom.
    const QImage bottom = ShownAt(Bar().Maximum());
    EXPECT_EQ(Bar().Maximum() + ch, Sheet().Height());
    const int columns = w.NbPhotosLargeur;
    const int lastLeft = (23 % columns) * 128;
    EXPECT_TRUE(HasDarkPixel(bottom, QRect(lastLeft, ch - kBand, 64, kBand)));
    EXPECT_TRUE(SameColour(bottom.pixel(lastLeft + 64, ch - kBand - 64), PictureColour(0).rgb()));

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
    EXPECT_EQ(Mismatches(Shown(), top, 0, ch), 0);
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
    const QImage img = Shown();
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
    const QImage img = Shown();
    QList<QRgb> colours;
    for (int i = 0; i < 2; ++i)
        colours << (img.pixel(CellRect(i, columns, 32).topLeft() + QPoint(16, 16)) & 0xFFFFFF);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, QList<QRgb>({0x0000FFu, 0xFF0000u}));
}

// ---- what the sheet opens -----------------------------------------------------

// A character device node of the test's own, with the null device's numbers:
// opening it acts on nothing, and nothing but the code under test would open
// it. None where nodes cannot be made (without root).
std::optional<QByteArray> MakeDeviceNode(const testsupport::TempDir& dir, const QString& name)
{
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    if (::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        return std::nullopt;
    return path;
}

void Link(const QByteArray& target, const QString& at)
{
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// The cell of a file that cannot be read as a picture: its icon in the
// square, whatever colour `notShown` is, and its name beneath.
void ExpectIconCell(const QImage& shown, int index, int columns, int size, const QString& name, QRgb notShown)
{
    SCOPED_TRACE(name.toStdString());
    const QRect cell = CellRect(index, columns, size);
    EXPECT_FALSE(AllWhite(shown, QRect(cell.topLeft(), QSize(size, size))));
    EXPECT_FALSE(SameColour(shown.pixel(cell.topLeft() + QPoint(size / 2, size / 2)), notShown));
    EXPECT_TRUE(ShowsCaption(shown, cell.topLeft(), size, CaptionBand(name, size)));
}

// A FIFO, a link to it and a link to a device in the folder shown: the sheet
// is built and nothing waits on the FIFO. The FIFO is listed with its "|",
// which names no item, so its cell stays blank; the links, listed as links,
// each get the cell of a file that cannot be read. Neither the FIFO nor the
// device is ever opened.
TEST_F(ContactSheetTest, AFifoAndALinkToADeviceAreNeverOpened)
{
    testsupport::TempDir shown, elsewhere;
    WritePng(shown, "a_picture.png", 20, 20, Qt::red);
    const QByteArray fifo = QFile::encodeName(shown.filePath("b_pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    Link("b_pipe", shown.filePath("c_pipe_link"));
    const std::optional<QByteArray> device = MakeDeviceNode(elsewhere, "device");
    Link(device.value_or("/dev/null"), shown.filePath("d_device"));
    testsupport::OpenWatch fifoWatch(fifo);
    ASSERT_TRUE(fifoWatch.Valid());
    // Only a node of our own tells: other programs open /dev/null all the time.
    std::optional<testsupport::OpenWatch> deviceWatch;
    if (device)
        deviceWatch.emplace(*device);

    WindowPrincipale& w = OpenOnSheet(shown.path() + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
    const QImage img = Shown();
    const int columns = w.NbPhotosLargeur;
    EXPECT_TRUE(SameColour(img.pixel(CellRect(0, columns, 128).topLeft() + QPoint(64, 64)), qRgb(255, 0, 0)));
    EXPECT_TRUE(AllWhite(img, CellRect(1, columns, 128)));
    ExpectIconCell(img, 2, columns, 128, "c_pipe_link", qRgb(255, 0, 0));
    ExpectIconCell(img, 3, columns, 128, "d_device", qRgb(255, 0, 0));
    EXPECT_FALSE(fifoWatch.Opened());
    if (deviceWatch) {
        EXPECT_FALSE(deviceWatch->Opened());
    } else {
        std::fprintf(stderr, "no device node could be made here: its opening is not watched\n");
    }
}

// Entries listed as plain files that have become links by the time their
// pictures are read are not followed: their cells show an icon, not the
// picture a link leads to, and a device a link leads to is never opened.
TEST_F(ContactSheetTest, AnEntryThatBecameALinkSinceTheListingIsNotFollowed)
{
    testsupport::TempDir shown, elsewhere;
    WritePng(shown, "a.png", 20, 20, Qt::red);
    WritePng(shown, "b.png", 20, 20, Qt::red);
    const QByteArray green = QFile::encodeName(WritePng(elsewhere, "green.png", 20, 20, Qt::green));
    const std::optional<QByteArray> device = MakeDeviceNode(elsewhere, "device");
    std::optional<testsupport::OpenWatch> deviceWatch;
    if (device)
        deviceWatch.emplace(*device);

    WindowPrincipale& w = OpenOnSheet(shown.path() + "/");
    Globals::LargeurHauteurMiniatures = 32;
    // Lists the folder and returns; the pictures are read from the event loop.
    w.InitialisationlistBoxPlancheContact();
    for (const char* name : {"a.png", "b.png"}) {
        ASSERT_EQ(::unlink(QFile::encodeName(shown.filePath(name)).constData()), 0);
        Link(std::string(name) == "a.png" ? green : device.value_or(green), shown.filePath(name));
    }
    const QImage img = Shown();
    const int columns = w.NbPhotosLargeur;
    ExpectIconCell(img, 0, columns, 32, "a.png", qRgb(0, 255, 0));
    ExpectIconCell(img, 1, columns, 32, "b.png", qRgb(0, 255, 0));
    if (deviceWatch) {
        EXPECT_FALSE(deviceWatch->Opened());
    }
}

// The folder shown is swapped for a link to another one after it was listed:
// the pictures still come from the folder that was listed.
TEST_F(ContactSheetTest, AFolderSwappedAfterTheListingDoesNotRedirectTheReads)
{
    testsupport::TempDir outer;
    outer.makeDir("pics");
    outer.makeDir("other");
    for (int i = 0; i < 3; ++i) {
        WritePng(outer, QString("pics/p%1.png").arg(i), 20, 20, Qt::red);
        WritePng(outer, QString("other/p%1.png").arg(i), 20, 20, Qt::blue);
    }
    WindowPrincipale& w = OpenOnSheet(outer.filePath("pics") + "/");
    Globals::LargeurHauteurMiniatures = 32;
    w.InitialisationlistBoxPlancheContact();
    ASSERT_TRUE(testsupport::RenameOver(outer.filePath("pics"), outer.filePath("pics.old")));
    Link("other", outer.filePath("pics"));
    const QImage img = Shown();
    const int columns = w.NbPhotosLargeur;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameColour(img.pixel(CellRect(i, columns, 32).topLeft() + QPoint(16, 16)), qRgb(255, 0, 0))) << i;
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
        EXPECT_EQ(Sheet().Width(), Canvas().Width());
        EXPECT_EQ(Sheet().Height(), Canvas().Height());
        EXPECT_TRUE(AllWhite(Shown(), QRect(0, 0, Canvas().Width(), Canvas().Height())));
        EXPECT_EQ(Bar().Maximum(), 0);
        EXPECT_TRUE(w.isVisible());
        w.Close();
    }
}

// The rebuild lists the folder and returns: the pictures are decoded and
// the cells drawn afterwards, from the event loop, so the window paints and
// takes input meanwhile. The sheet comes out whole all the same.
TEST_F(ContactSheetTest, TheRebuildReturnsBeforeThePicturesAreDrawn)
{
    WindowPrincipale& w = OpenOnSheet(Source());
    Globals::LargeurHauteurMiniatures = 32;
    w.InitialisationlistBoxPlancheContact();
    ASSERT_NE(Canvas().ImageFond, nullptr);
    const int columns = Canvas().Width() / 32;
    EXPECT_EQ(w.NbPhotosLargeur, columns);
    EXPECT_FALSE(Sheet().InSightDrawn());
    EXPECT_TRUE(AllWhite(Canvas().grab().toImage(), QRect(0, 0, Canvas().Width(), Canvas().Height())));

    const QImage img = Shown();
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
        EXPECT_EQ(Sheet().Width(), Canvas().Width());
        EXPECT_EQ(Sheet().Height(), Canvas().Height());
        EXPECT_TRUE(AllWhite(Shown(), QRect(0, 0, Canvas().Width(), Canvas().Height())));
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

// A font size from the settings file far beyond any drawable size: the
// caption band is twice the size the canvas draws text at, worked out
// without overflow.
TEST_F(ContactSheetTest, AHugeFontSizeGivesTheBandOfTheLargestDrawnText)
{
    WindowPrincipale& w = OpenOnSheet(Source());
    struct Case {
        int fontSize, band;
    };
    for (const Case c : {Case{2147483647, 2048}, Case{1073741824, 2048}, Case{-5, 0}}) {
        SCOPED_TRACE(c.fontSize);
        Globals::TaillePolice = c.fontSize;
        ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
        const int rows = (24 + w.NbPhotosLargeur - 1) / w.NbPhotosLargeur;
        EXPECT_EQ(w.NbPhotoshauteur, rows);
        EXPECT_EQ(Bar().Maximum(), std::max(0, rows * (128 + c.band) - Canvas().Height()));
    }
}

// A newer rebuild that starts while an older one lists its folder (the
// window goes on handling events meanwhile) takes the canvas; the older one
// gives way and leaves nothing of its own behind.
TEST_F(ContactSheetTest, ARebuildStartedDuringAnotherWins)
{
    WindowPrincipale& w = OpenOnSheet(Source());
    Globals::LargeurHauteurMiniatures = 128;
    bool newer = false;
    QTimer::singleShot(0, &w, [&] {
        newer = true;
        ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton8")); // 32
    });
    w.InitialisationlistBoxPlancheContact();
    ASSERT_TRUE(QTest::qWaitFor([&] { return newer; }, testsupport::kHangMs));
    EXPECT_EQ(Globals::LargeurHauteurMiniatures, 32);
    EXPECT_EQ(w.NbPhotosLargeur, Canvas().Width() / 32);
    ASSERT_NE(Canvas().ImageFond, nullptr);
    EXPECT_EQ(Sheet().grid().size, 32);
    const QImage img = Shown();
    const int columns = Canvas().Width() / 32;
    for (int i : {0, 5, 19})
        EXPECT_TRUE(SameColour(img.pixel(CellRect(i, columns, 32).topLeft() + QPoint(16, 16)), PictureColour(i).rgb()))
            << i;
}

// Another folder chosen while the sheet's pictures wait for the decoding
// budget: they leave its queue at once, while it is still full, none of them
// is decoded afterwards, and the new sheet is drawn whole.
TEST_F(ContactSheetTest, AnAbandonedSheetDecodesNothingMore)
{
    testsupport::TempDir pictures, notes;
    for (int i = 0; i < 12; ++i)
        WritePng(pictures, QString("p%1.png").arg(i, 2, 10, QChar('0')), 400, 300, Qt::red);
    for (int i = 0; i < 3; ++i)
        notes.writeFile(QString("n%1.txt").arg(i), "not a picture\n");
    contactsheet::DecodeBudget& budget = contactsheet::DecodeBudget::Shared();
    std::optional<contactsheet::DecodeBudget::Hold> whole(std::in_place, budget, budget.Bytes());
    const std::uint64_t grants = budget.Grants();

    WindowPrincipale& w = OpenOnSheet(pictures.path() + "/");
    const bool built = fw::testing::PressButton(&w, "BevelButton13");
    const bool waited = QTest::qWaitFor([&] { return budget.Waiting() > 0; }, testsupport::kHangMs);
    C<fw::EditField>("EditFieldElementChoisiSource").SetText(notes.path() + "/");
    const bool rebuilt = fw::testing::PressButton(&w, "BevelButton13");
    const bool left = QTest::qWaitFor([&] { return budget.Waiting() == 0; }, testsupport::kHangMs);
    whole.reset();
    EXPECT_TRUE(built);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(left);

    const QImage img = Shown();
    const int columns = w.NbPhotosLargeur;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ShowsCaption(img, CellRect(i, columns, 128).topLeft(), 128,
                                 CaptionBand(QString("n%1.txt").arg(i), 128)))
            << i;
    EXPECT_EQ(budget.Grants(), grants);
    EXPECT_EQ(budget.Waiting(), 0u);
}

// Whether this process holds a descriptor open on the item `item` describes.
bool HeldOpen(const struct stat& item)
{
    for (const int fd : testsupport::OpenDescriptors(::getpid())) {
        struct stat open {};
        if (::fstat(fd, &open) == 0 && open.st_dev == item.st_dev && open.st_ino == item.st_ino)
            return true;
    }
    return false;
}

struct stat StatOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// The sheet holds its folder open only while it reads it (a volume shown
// can be unmounted): rows that come into sight later are read from the
// folder opened again at its path, and only while it is the folder listed.
// Another folder put at that path gives no further cells.
TEST_F(ContactSheetTest, TheFolderIsHeldOnlyWhileItsRowsAreRead)
{
    testsupport::TempDir outer;
    outer.makeDir("pics");
    outer.makeDir("other");
    constexpr int kPictures = 200;
    const QByteArray red = PngBytes(8, 8, Qt::red), blue = PngBytes(8, 8, Qt::blue);
    WriteFiles(outer.filePath("pics"), QStringLiteral("p%1.png"), kPictures, [&](int) -> const QByteArray& { return red; });
    WriteFiles(outer.filePath("other"), QStringLiteral("p%1.png"), kPictures, [&](int) -> const QByteArray& { return blue; });
    const struct stat pics = StatOf(outer.filePath("pics"));
    const struct stat other = StatOf(outer.filePath("other"));

    WindowPrincipale& w = OpenOnSheet(outer.filePath("pics") + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
    const int columns = w.NbPhotosLargeur;
    const int cell = 128 + kBand;
    // Rows far below the first screen and the screen after it.
    ASSERT_GT(Bar().Maximum(), 4 * Canvas().Height());
    const auto redAt = [&](const QImage& shown, int index, int value) {
        const QPoint centre((index % columns) * 128 + 64, (index / columns) * cell - value + 64);
        return SameColour(shown.pixel(centre), qRgb(255, 0, 0));
    };
    EXPECT_TRUE(redAt(Shown(), 0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !HeldOpen(pics); }, testsupport::kHangMs))
        << "the folder shown is held open";

    // Rows of the middle: read from the folder opened again, then let go.
    const int middle = Bar().Maximum() / 2;
    const int middleEntry = (middle / cell + 1) * columns;
    EXPECT_TRUE(redAt(ShownAt(middle), middleEntry, middle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !HeldOpen(pics); }, testsupport::kHangMs));

    // Another folder now stands at the path: the last rows stay blank,
    // without its pictures or captions.
    ASSERT_TRUE(testsupport::RenameOver(outer.filePath("pics"), outer.filePath("pics.old")));
    ASSERT_TRUE(testsupport::RenameOver(outer.filePath("other"), outer.filePath("pics")));
    const int end = Bar().Maximum();
    const QImage last = ShownAt(end);
    const int lastRowTop = ((kPictures - 1) / columns) * cell - end;
    EXPECT_TRUE(AllWhite(last, QRect(0, lastRowTop, columns * 128, cell)));
    EXPECT_FALSE(HeldOpen(pics));
    EXPECT_FALSE(HeldOpen(other));
}

// ---- folders of any size ---------------------------------------------------

// 100,000 entries: the cells at the top, in the middle and in the last row
// show their own captions when scrolled to, while the sheet holds only a
// few screens of drawn rows.
TEST_F(ContactSheetTest, AHundredThousandEntriesEachShowTheirOwnCaption)
{
    testsupport::TempDir many;
    constexpr int kEntries = 100000;
    // Names for a few empty files (quicker to make and remove than files),
    // each named fewer times than a file system allows.
    QByteArray one;
    for (int i = 0; i < kEntries; ++i) {
        if (i % 10000 == 0)
            one = QFile::encodeName(many.writeFile(QString(".one%1").arg(i), QByteArray()));
        const QByteArray name = QFile::encodeName(many.filePath(QString("e%1").arg(i, 6, 10, QChar('0'))));
        ASSERT_EQ(::link(one.constData(), name.constData()), 0) << name.constData() << " " << std::strerror(errno);
    }
    WindowPrincipale& w = OpenOnSheet(many.path() + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));

    const int columns = Canvas().Width() / 128;
    ASSERT_EQ(w.NbPhotosLargeur, columns);
    const int rows = (kEntries + columns - 1) / columns;
    EXPECT_EQ(w.NbPhotoshauteur, rows);
    const int cell = 128 + kBand;
    EXPECT_EQ(Bar().Maximum(), rows * cell - Canvas().Height());

    for (const int entry : {0, 1, kEntries / 2, kEntries / 2 + columns - 1, kEntries - 1}) {
        SCOPED_TRACE(entry);
        const int row = entry / columns;
        const int value = std::min(row * cell, Bar().Maximum());
        Bar().SetValue(value);
        // The cell's caption band as the canvas shows it.
        const QRect band((entry % columns) * 128, row * cell - value + 128, 128, kBand);
        const QImage caption = CaptionBand(QString("e%1").arg(entry, 6, 10, QChar('0')), 128);
        QImage shown;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shown = Canvas().grab(band).toImage();
                return ShowsCaption(shown, QPoint(0, -128), 128, caption);
            },
            testsupport::kHangMs));
        // Its neighbour in the listing is not what this cell shows.
        const int other = entry == 0 ? 1 : entry - 1;
        EXPECT_FALSE(
            ShowsCaption(shown, QPoint(0, -128), 128, CaptionBand(QString("e%1").arg(other, 6, 10, QChar('0')), 128)));

        // A few screens of rows: those in sight and a screen each way, and
        // a few kept for the next rows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Sheet().InSightDrawn(); }, testsupport::kHangMs));
        EXPECT_GE(Sheet().RowsHeld(), size_t(Canvas().Height() / cell));
        const std::int64_t screen = std::int64_t(Canvas().Width()) * Canvas().Height() * 4;
        const std::int64_t rowBytes = std::int64_t(Canvas().Width()) * cell * 4;
        EXPECT_LE(Sheet().BytesHeld(), 3 * screen + 10 * rowBytes);
    }
}

// 400 entries at 384 on a canvas over 1,400 pixels wide: every one of them
// drawn in its cell, with its own caption, down to the last row.
TEST_F(ContactSheetTest, FourHundredEntriesAt384AreAllDrawnOnAWideCanvas)
{
    // Tall too: three rows in sight at a time.
    fw::ScreenInfo wide = TestScreen();
    wide.Width = wide.AvailableWidth = 1960;
    wide.Height = 1400;
    wide.AvailableHeight = 1378;
    fw::SetScreenForTesting(wide);
    testsupport::TempDir entries;
    const QByteArray empty;
    WriteFiles(entries.path(), QStringLiteral("n%1"), 400, [&](int) -> const QByteArray& { return empty; });

    WindowPrincipale& w = OpenOnSheet(entries.path() + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton16"));
    ASSERT_GE(Canvas().Width(), 1420);
    const int columns = Canvas().Width() / 384;
    ASSERT_EQ(w.NbPhotosLargeur, columns);
    const int rows = (400 + columns - 1) / columns;
    const int cell = 384 + kBand;
    EXPECT_EQ(Bar().Maximum(), rows * cell - Canvas().Height());

    // A screen at a time, each row whole in one of them.
    const int rowsInSight = Canvas().Height() / cell;
    ASSERT_GE(rowsInSight, 1);
    int drawn = 0;
    for (int first = 0; first < rows; first += rowsInSight) {
        const int value = std::min(first * cell, Bar().Maximum());
        Bar().SetValue(value);
        const int last = std::min(rows, first + rowsInSight) - 1;
        int cells = 0;
        // Each cell's icon through its middle, and its own caption.
        const auto shows = [&] {
            cells = 0;
            for (int row = first; row <= last; ++row) {
                const int y = row * cell - value;
                const QImage middle = Canvas().grab(QRect(0, y + 192, Canvas().Width(), 1)).toImage();
                const QImage band = Canvas().grab(QRect(0, y + 384, Canvas().Width(), kBand)).toImage();
                for (int c = 0; c < columns && row * columns + c < 400; ++c, ++cells) {
                    const QString name = QString("n%1").arg(row * columns + c, 6, 10, QChar('0'));
                    if (AllWhite(middle, QRect(c * 384, 0, 384, 1))
                        || !ShowsCaption(band, QPoint(c * 384, -384), 384, CaptionBand(name, 384)))
                        return false;
                }
            }
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor(shows, testsupport::kHangMs)) << "row " << first;
        drawn += cells;
    }
    EXPECT_EQ(drawn, 400);
}

// 15 steps of a live resize, 200 ms apart, over 2,000 pictures at 128: each
// step is a completed resize that rebuilds the sheet, and the window settles
// after the last one, showing the thumbnails laid out for its last size.
TEST_F(ContactSheetTest, ALiveResizeSettlesOnTheSheetOfTheLastSize)
{
    testsupport::TempDir pictures;
    std::vector<QByteArray> pngs;
    for (int i = 0; i < 20; ++i)
        pngs.push_back(PngBytes(24, 24, PictureColour(i)));
    WriteFiles(pictures.path(), QStringLiteral("p%1.png"), 2000,
               [&](int i) -> const QByteArray& { return pngs[size_t(i % 20)]; });
    WindowPrincipale& w = OpenOnSheet(pictures.path() + "/");
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));

    // Widths that change the number of columns at every step.
    const int widths[] = {700, 850, 1000};
    int steps = 0;
    // The window's own handler, watched: settling counts once the Resized
    // that follows the last step has come.
    bool resizedAfterLastStep = false;
    struct Watch {
        WindowPrincipale& w;
        std::function<void()> resized;
        ~Watch() { w.Resized = resized; }
    } watch{w, w.Resized};
    w.Resized = [&] {
        resizedAfterLastStep = resizedAfterLastStep || steps == 15;
        watch.resized();
    };
    QTimer stepper;
    stepper.setInterval(200);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        w.resize(widths[steps % 3], 700 - (steps % 2) * 60);
        if (++steps == 15)
            stepper.stop();
    });
    stepper.start();

    // Settled: the sheet is the one for the canvas's last width, and the
    // rows in sight show each entry's own picture.
    const auto settled = [&] {
        if (!resizedAfterLastStep || w.NbPhotosLargeur != Canvas().Width() / 128)
            return false;
        const int columns = w.NbPhotosLargeur;
        const int rowsInSight = Canvas().Height() / (128 + kBand);
        for (int row = 0; row < rowsInSight; ++row) {
            const int middle = row * (128 + kBand) + 64;
            const QImage line = Canvas().grab(QRect(0, middle, Canvas().Width(), 1)).toImage();
            for (int c = 0; c < columns; ++c)
                if (!SameColour(line.pixel(c * 128 + 64, 0), PictureColour((row * columns + c) % 20).rgb()))
                    return false;
        }
        return rowsInSight > 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps == 15; }, testsupport::kHangMs));
    ASSERT_TRUE(QTest::qWaitFor(settled, testsupport::kHangMs));
    EXPECT_EQ(w.width(), 1000);
}


// ---- hostile pictures ------------------------------------------------------

// A folder of hostile pictures after ordinary ones, one of each kind: a
// chunk claiming far more than its file holds (each metadata chunk, and one
// inside an icon), a large interlaced picture cut after its first pass, a
// 1-bit picture of more pixels than the cap, JPEGs whose coefficients or
// scans cost far more than their pixels. The whole sheet is drawn within
// the memory that the decodings' budget allows, every ordinary picture in
// its cell, the cut one from what it holds, and each other hostile file
// shows an icon.
TEST_F(ContactSheetTest, AFolderOfHostilePicturesStaysWithinTheSheetsMemory)
{
    testsupport::TempDir mixed;
    // The ordinary ones first in the listing.
    const QColor ordinary[] = {Qt::red, Qt::green, Qt::blue, Qt::darkYellow};
    mixed.writeFile("a0.png", PngBytes(300, 200, ordinary[0]));
    mixed.writeFile("a1.png", PngBytes(60, 40, ordinary[1]));
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(ordinary[2]);
    ASSERT_TRUE(photo.save(mixed.filePath("a2.jpg"), "JPG"));
    photo.fill(ordinary[3]);
    ASSERT_TRUE(testsupport::WriteInterlacedPng(QFile::encodeName(mixed.filePath("a3.png")), photo));

    // The hostile ones after them, h00 to h11.
    int hostile = 0;
    const auto next = [&](const char* suffix) {
        return QString("h%1.%2").arg(hostile++, 2, 10, QChar('0')).arg(suffix);
    };
    constexpr quint32 kClaim = 256u << 20;
    for (const char* type : kMetadataChunks)
        mixed.writeFile(next("png"), PngClaiming(type, kClaim));
    mixed.writeFile(next("ico"), IconHolding(PngClaiming("tEXt", kClaim)));
    const QRgb quadrants[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)};
    const int cutIndex = 4 + hostile;
    mixed.writeFile(next("png"), InterlacedFirstPass(16000, quadrants));
    const std::vector<png_byte> blank(1000000 / 8, 0);
    testsupport::PngShape huge;
    huge.width = 1000000;
    huge.height = png_uint_32(fw::kMaxPixels / 1000000 + 1);
    huge.bitDepth = 1;
    huge.colourType = PNG_COLOR_TYPE_GRAY;
    ASSERT_TRUE(testsupport::WritePngRows(QFile::encodeName(mixed.filePath(next("png"))), huge,
                                          [&](png_uint_32) { return blank.data(); }));
    // JPEGs of a kilobyte that claim 16384 x 16384 progressive pixels (their
    // coefficients gigabytes), in colour, four components and grey, and one
    // of 16 megapixels whose last scan comes 2,000 times.
    for (const int components : {3, 4, 1})
        mixed.writeFile(next("jpg"), JpegClaimingSize(UniformJpeg({64, 64, components, true, 75}, {90, 120, 150, 255}),
                                                      16384, 16384));
    mixed.writeFile(next("jpg"), WithLastScanRepeated(UniformJpeg({4096, 4096, 1, true, 75}, {90}), 2000));
    const int entries = 4 + hostile;

    WindowPrincipale& w = OpenOnSheet(mixed.path() + "/");
    QImage sheet;
    const long grown = PeakGrowthMiB([&] {
        EXPECT_TRUE(fw::testing::PressButton(&w, "BevelButton13"));
        sheet = WholeSheet();
    });
    const int columns = w.NbPhotosLargeur;
    ASSERT_GE(columns, 1);
    ASSERT_EQ(w.NbPhotoshauteur, (entries + columns - 1) / columns);
    for (int i = 0; i < 4; ++i) {
        const QPoint centre = CellRect(i, columns, 128).topLeft() + QPoint(64, 64);
        EXPECT_TRUE(SameColour(sheet.pixel(centre), ordinary[i].rgb())) << i;
    }
    const QPoint cutCell = CellRect(cutIndex, columns, 128).topLeft();
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(SameColour(sheet.pixel(cutCell + QPoint(32 + 64 * (q % 2), 32 + 64 * (q / 2))), quadrants[q])) << q;
    for (int i = 4; i < entries; ++i) {
        if (i == cutIndex)
            continue;
        EXPECT_FALSE(AllWhite(sheet, CellRect(i, columns, 128).adjusted(0, 0, 0, -kBand))) << i;
    }
    // Within what the decodings' budget lets them hold at once.
    RecordProperty("peak_growth_mib", int(grown));
    EXPECT_LT(grown, testsupport::PeakMemoryBoundMiB(64)) << "MiB";
}

} // namespace

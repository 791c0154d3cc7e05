/*
 * Exercises fw::Picture and its fw::Graphics: new pictures, masks made on request, drawing through
 * a mask, scaled source rectangles, fills, outlines, lines, text, a Graphics over an existing
 * painter, drawing notifications, and opening files by their content. The helpers read pixels
 * through toImage, fill pictures with one colour, and encode a QImage as PNG bytes in memory. A
 * mask comes into being only through Mask(true), and the same mask is returned after that. The
 * file tests write into a temporary folder; one writes a name that is not UTF-8 with POSIX calls
 * and removes it itself.
 */
#include "framework/picture.h"
#include "support/tempdir.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using fw::Color;
using fw::NewPicture;
using fw::Picture;
using fw::PicturePtr;

namespace {

QRgb pixel(const Picture& p, int x, int y)
{
    // Reading through toImage lets a mask's transparency show as the pixel's alpha, which the mask
    // tests rely on.
    return p.toImage().pixel(x, y);
}

// A picture filled with one colour.
PicturePtr filled(int w, int h, QRgb rgb)
{
    // Every picture in these tests has depth 32.
    auto p = NewPicture(w, h, 32);
    p->image().fill(rgb);
    return p;
}

bool isWhite(QRgb c)
{
    // Alpha is checked too, so a pixel made transparent by a mask never counts as white.
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255 && qAlpha(c) == 255;
}

QByteArray pngBytes(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // PNG keeps the alpha channel, which the Open test relies on for its transparent pixel.
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

TEST(Picture, NewPictureIsOpaqueWhiteOfTheSizeAsked)
{
    const PicturePtr p = NewPicture(300, 200, 32);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width(), 300);
    EXPECT_EQ(p->Height(), 200);
    EXPECT_EQ(p->Depth(), 32);
    EXPECT_TRUE(isWhite(pixel(*p, 0, 0)));
    EXPECT_TRUE(isWhite(pixel(*p, 299, 199)));
    EXPECT_FALSE(p->HasMask());

    // A zero or negative width or height gives no picture at all.
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {5, -3}})
        EXPECT_EQ(NewPicture(w, h, 32), nullptr) << w << "x" << h;
}

TEST(Picture, MaskIsMadeOnRequestOnlyAndKeepsTheLook)
{
    const PicturePtr p = NewPicture(4, 2, 32);
    // Mask(false) only looks for a mask and makes none.
    EXPECT_EQ(p->Mask(false), nullptr);
    // A half-transparent and a fully transparent pixel.
    p->image().setPixel(1, 0, qRgba(255, 0, 0, 128));
    p->image().setPixel(2, 0, qRgba(0, 0, 255, 0));
    const QImage before = p->toImage();

    const PicturePtr m = p->Mask(true);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Width(), 4);
    EXPECT_EQ(m->Height(), 2);
    // Later calls, with either argument, give back the same mask.
    EXPECT_EQ(p->Mask(false), m);
    EXPECT_EQ(p->Mask(true), m);
    // Opaque pixels black, transparent white, half-transparent grey.
    EXPECT_EQ(qGray(m->image().pixel(0, 0)), 0);
    // The mask's grey is 255 minus the alpha: 128 gives 127, 0 gives 255, and an opaque 255 gives
    // 0.
    EXPECT_EQ(qGray(m->image().pixel(1, 0)), 127);
    EXPECT_EQ(qGray(m->image().pixel(2, 0)), 255);
    // Making the mask leaves the picture's own pixels as they were.
    EXPECT_EQ(p->toImage(), before);
    EXPECT_FALSE(m->HasMask());
}

TEST(Picture, DrawingHonoursTheMask)
{
    const PicturePtr red = filled(10, 10, qRgb(255, 0, 0));
    const PicturePtr mask = red->Mask(true);
    // Left half white (transparent), right half black (opaque), one grey pixel.
    mask->Graphics().setForeColor(Color(0xFFFFFF));
    mask->Graphics().FillRect(0, 0, 5, 10);
    mask->image().setPixel(7, 7, qRgb(128, 128, 128));

    const PicturePtr target = filled(10, 10, qRgb(0, 0, 255));
    // Drawn at the origin, the white left half of the mask leaves the target blue, and the black
    // right half lets the red through.
    target->Graphics().DrawPicture(red, 0, 0);
    EXPECT_EQ(pixel(*target, 2, 5), qRgb(0, 0, 255));
    EXPECT_EQ(pixel(*target, 8, 5), qRgb(255, 0, 0));
    const QRgb mixed = pixel(*target, 7, 7);
    // Grey 128 lets about half the red through: 255 × 127/255 gives 127 red, over 128 of the blue
    // beneath.
    EXPECT_NEAR(qRed(mixed), 127, 3);
    EXPECT_NEAR(qBlue(mixed), 128, 3);

    // A null picture draws nothing and does not fail.
    target->Graphics().DrawPicture(PicturePtr(), 0, 0);
    EXPECT_EQ(pixel(*target, 2, 5), qRgb(0, 0, 255));
}

TEST(Picture, SourceRectangleIsScaledIntoTheTarget)
{
    // Four 2 x 2 quadrants: red, green / blue, black.
    const PicturePtr src = NewPicture(4, 4, 32);
    src->image().fill(qRgb(255, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            QRgb c = y < 2 ? (x < 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : (x < 2 ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
            src->image().setPixel(x, y, c);
        }
    const PicturePtr target = NewPicture(20, 20, 32);
    // The source rectangle (2, 0, 2, 2) is the green top-right quadrant; scaled into 12 × 12 at
    // (2, 2), it covers 2 to 13, so (1, 1) and (15, 15) stay white.
    target->Graphics().DrawPicture(src, 2, 2, 12, 12, 2, 0, 2, 2);
    EXPECT_EQ(pixel(*target, 8, 8), qRgb(0, 255, 0));
    EXPECT_EQ(pixel(*target, 3, 3), qRgb(0, 255, 0));
    EXPECT_TRUE(isWhite(pixel(*target, 1, 1)));
    EXPECT_TRUE(isWhite(pixel(*target, 15, 15)));

    // A mask drawn scaled into another picture's mask (a 16-pixel icon into 15 x 15).
    const PicturePtr iconMask = NewPicture(16, 16, 32);
    iconMask->Graphics().setForeColor(Color(0xFFFFFF));
    iconMask->Graphics().FillRect(0, 0, 16, 8);
    iconMask->Graphics().setForeColor(Color(0x000000));
    iconMask->Graphics().FillRect(0, 8, 16, 8);
    const PicturePtr icon = filled(16, 16, qRgb(0, 128, 0));
    const PicturePtr cell = NewPicture(16, 16, 32);
    cell->Graphics().DrawPicture(icon, 0, 0, 15, 15, 0, 0, 16, 16);
    // The mask's white top half, scaled from 16 rows to 15, makes the cell's top rows transparent.
    cell->Mask(true)->Graphics().DrawPicture(iconMask, 0, 0, 15, 15, 0, 0, 16, 16);
    EXPECT_EQ(qAlpha(pixel(*cell, 5, 1)), 0);
    EXPECT_EQ(pixel(*cell, 5, 12), qRgb(0, 128, 0));
    // The last column and row are left as the new picture was: opaque white.
    EXPECT_TRUE(isWhite(pixel(*cell, 15, 12)));
}

TEST(Picture, FillClearAndRectangles)
{
    const PicturePtr p = NewPicture(10, 10, 32);
    fw::Graphics& g = p->Graphics();
    // Graphics gives the same object on every call.
    EXPECT_EQ(&g, &p->Graphics());
    // A new picture's fore colour is black.
    EXPECT_EQ(g.ForeColor(), Color(0x000000));
    EXPECT_EQ(g.Width(), 10);
    EXPECT_EQ(g.Height(), 10);

    g.setForeColor(Color(0x808080));
    g.FillRect(0, 0, 10, 10);
    EXPECT_EQ(pixel(*p, 9, 9), qRgb(128, 128, 128));
    // ClearRect paints white over 3 × 3 from (2, 2), so 2 to 4 clear and 5 keeps the grey.
    g.ClearRect(2, 2, 3, 3);
    EXPECT_TRUE(isWhite(pixel(*p, 2, 2)));
    EXPECT_TRUE(isWhite(pixel(*p, 4, 4)));
    EXPECT_EQ(pixel(*p, 5, 5), qRgb(128, 128, 128));

    g.ClearRect(0, 0, 10, 10);
    g.setForeColor(Color(0xFF0000));
    // The outline of 4 × 4 from (1, 1) takes rows and columns 1 to 4, so nothing at 5.
    g.DrawRect(1, 1, 4, 4);
    // The outline lies inside the 4 x 4 rectangle.
    EXPECT_EQ(pixel(*p, 1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(*p, 4, 4), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(*p, 4, 2), qRgb(255, 0, 0));
    EXPECT_TRUE(isWhite(pixel(*p, 2, 2)));
    EXPECT_TRUE(isWhite(pixel(*p, 5, 5)));
    EXPECT_TRUE(isWhite(pixel(*p, 5, 1)));

    // Both end points of the line are drawn.
    g.DrawLine(0, 8, 9, 8);
    EXPECT_EQ(pixel(*p, 0, 8), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(*p, 9, 8), qRgb(255, 0, 0));
    EXPECT_TRUE(isWhite(pixel(*p, 5, 9)));
}

TEST(Picture, StringsAreDrawnOnTheirBaselineInTheForeColour)
{
    const PicturePtr p = NewPicture(120, 60, 32);
    fw::Graphics& g = p->Graphics();
    g.setTextSize(20);
    EXPECT_EQ(g.TextSize(), 20);
    g.setForeColor(Color(0xFF0000));
    // The y of 40 is the baseline.
    g.DrawString("HXH", 10, 40);

    int top = 60, bottom = -1, left = 120;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const QRgb c = pixel(*p, x, y);
            if (isWhite(c))
                continue;
            // Only the fore colour over white: red stays full, green and blue equal.
            EXPECT_EQ(qRed(c), 255) << x << "," << y;
            // Smoothed edges blend red into white, which lowers green and blue together and keeps
            // red at 255.
            EXPECT_EQ(qGreen(c), qBlue(c));
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
        }
    // Top, bottom and left are the bounds of every pixel that is not white.
    ASSERT_GE(bottom, 0) << "nothing drawn";
    // Capitals stand on the baseline and rise about the text size above it.
    EXPECT_LE(bottom, 40);
    EXPECT_GE(bottom, 38);
    EXPECT_GE(top, 40 - 20);
    EXPECT_LE(top, 40 - 10);
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 13);
}

TEST(Picture, TextMeasuresFollowTheTextSize)
{
    const PicturePtr p = NewPicture(10, 10, 32);
    fw::Graphics& g = p->Graphics();
    // A text size of 0 still gives a usable font with positive measures.
    EXPECT_EQ(g.TextSize(), 0);
    EXPECT_GT(g.TextHeight(), 0);
    EXPECT_GT(g.StringWidth("abc"), 0);
    // An empty string measures 0.
    EXPECT_EQ(g.StringWidth(QString()), 0);

    g.setTextSize(9);
    const int small = g.TextHeight();
    const int smallWidth = g.StringWidth("Planche contact");
    g.setTextSize(30);
    EXPECT_GT(g.TextHeight(), small);
    EXPECT_GT(g.StringWidth("Planche contact"), smallWidth);
    EXPECT_GT(g.StringWidth("WW"), g.StringWidth("W"));
    EXPECT_LE(g.TextAscent(), g.TextHeight());
    g.setBold(true);
    EXPECT_TRUE(g.font().bold());
    // Turning on bold keeps the pixel size set before.
    EXPECT_EQ(g.font().pixelSize(), 30);
}

TEST(Picture, GraphicsOverAWidgetPainter)
{
    QImage surface(20, 10, QImage::Format_ARGB32);
    surface.fill(qRgb(0, 0, 0));
    {
        QPainter painter(&surface);
        // The colour passed here is what ClearRect paints, not white.
        fw::Graphics g(painter, 20, 10, QColor(0x33, 0x33, 0x33));
        EXPECT_EQ(g.Width(), 20);
        EXPECT_EQ(g.Height(), 10);
        g.setForeColor(Color(0x00FF00));
        g.FillRect(0, 0, 10, 10);
        g.ClearRect(10, 0, 10, 10);
        // The 2 × 2 blue picture is drawn over the green fill at the origin.
        g.DrawPicture(filled(2, 2, qRgb(0, 0, 255)), 0, 0);
    }
    EXPECT_EQ(surface.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(surface.pixel(15, 5), qRgb(0x33, 0x33, 0x33));
    EXPECT_EQ(surface.pixel(1, 1), qRgb(0, 0, 255));
}

TEST(Picture, DrawingOnAPictureIsReported)
{
    const PicturePtr p = NewPicture(5, 5, 32);
    int drawn = 0;
    p->Graphics().setOnDrawn([&] { ++drawn; });
    p->Graphics().FillRect(0, 0, 2, 2);
    p->Graphics().DrawString("x", 0, 4);
    // Each drawing call reports once: a fill and a string make 2.
    EXPECT_EQ(drawn, 2);
}

TEST(Picture, OpenReadsPicturesByTheirBytes)
{
    testsupport::TempDir dir;
    QImage img(7, 5, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 255));
    // One fully transparent pixel, to see that transparency survives the reading.
    img.setPixel(0, 0, qRgba(200, 0, 0, 0));
    const QByteArray png = pngBytes(img);

    const PicturePtr p = Picture::Open(dir.writeFile("a picture.png", png));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width(), 7);
    EXPECT_EQ(p->Height(), 5);
    EXPECT_EQ(pixel(*p, 3, 3), qRgb(10, 20, 30));
    // Its transparency comes along.
    EXPECT_EQ(qAlpha(pixel(*p, 0, 0)), 0);
    // Where the file's alpha is 0, the mask is white.
    EXPECT_EQ(qGray(p->Mask(true)->image().pixel(0, 0)), 255);

    // The content decides, not the name.
    EXPECT_NE(Picture::Open(dir.writeFile("named as text.txt", png)), nullptr);
    EXPECT_EQ(Picture::Open(dir.writeFile("text.png", "not a picture\n")), nullptr);
    EXPECT_EQ(Picture::Open(dir.writeFile("empty.png", QByteArray())), nullptr);
    EXPECT_EQ(Picture::Open(dir.filePath("missing.png")), nullptr);
    // A folder, even one named as a picture, is no picture.
    EXPECT_EQ(Picture::Open(dir.makeDir("folder.png")), nullptr);
    EXPECT_EQ(Picture::Open(QString()), nullptr);
}

TEST(Picture, OpenNativeReachesNamesThatAreNotUtf8)
{
    testsupport::TempDir dir;
    QImage img(3, 4, QImage::Format_ARGB32);
    img.fill(qRgb(1, 2, 3));
    const QByteArray png = pngBytes(img);
    // The bytes 0xFF and 0xFE are not valid UTF-8, so the path stays a byte string all along.
    const QByteArray path = QFile::encodeName(dir.path()) + "/pic\xFF\xFE.png";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, png.constData(), size_t(png.size())), png.size());
    ::close(fd);
    // QTemporaryDir cannot remove a name it cannot decode; remove it here.
    struct Unlink {
        QByteArray path;
        // The destructor removes the file whenever the test leaves from here on, a failed
        // assertion included.
        ~Unlink() { ::unlink(path.constData()); }
    } unlinkLater{path};

    const PicturePtr p = Picture::OpenNative(path);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Width(), 3);
    EXPECT_EQ(p->Height(), 4);
    // Another byte name, of a file that does not exist, gives no picture.
    EXPECT_EQ(Picture::OpenNative(QFile::encodeName(dir.path()) + "/pic\xFF.png"), nullptr);
}

TEST(Picture, SpecialFilesAreNoPicturesAndNeverBlock)
{
    testsupport::TempDir dir;
    const QString fifo = dir.filePath("pipe.png");
    // Opening a FIFO for reading waits for a writer, so this checks that Open gives up without
    // blocking.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(Picture::Open(fifo), nullptr);
    EXPECT_EQ(Picture::OpenNative(QFile::encodeName(fifo)), nullptr);
    // A character device that reads on without end is refused as well.
    EXPECT_EQ(Picture::OpenNative("/dev/zero"), nullptr);
}

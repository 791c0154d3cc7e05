// The JPEG reader: every kind of JPEG at the size asked, and what a file
// claims refused or stopped by the bounds, within a fraction of a second:
// coefficients past the decoder's memory, scans past their number and
// their work, a stop between reads, scans and rows.

#include "framework/jpegreader.h"
#include "framework/picturereader.h"
#include "support/jpegfiles.h"
#include "support/peakmemory.h"
#include "support/processes.h"
#include "support/stoppingbuffer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Four quadrants of colour, top-left, top-right, bottom-left, bottom-right.
const QRgb kQuadrants[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)};

// A picture of those quadrants, in grey (their grey levels), colour or
// CMYK (as Adobe writes it: inverted, with no black).
QByteArray QuadrantJpeg(int width, int height, int components, bool progressive)
{
    const JpegShape shape{width, height, components, progressive, 90};
    return WriteJpeg(shape, [&](int y, unsigned char* line) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = kQuadrants[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            unsigned char* p = line + size_t(x) * size_t(components);
            if (components == 1) {
                p[0] = static_cast<unsigned char>(qGray(c));
                continue;
            }
            p[0] = static_cast<unsigned char>(qRed(c));
            p[1] = static_cast<unsigned char>(qGreen(c));
            p[2] = static_cast<unsigned char>(qBlue(c));
            if (components == 4)
                p[3] = 255;
        }
    });
}

bool Near(QRgb a, QRgb b, int by)
{
    return std::abs(qRed(a) - qRed(b)) <= by && std::abs(qGreen(a) - qGreen(b)) <= by
        && std::abs(qBlue(a) - qBlue(b)) <= by;
}

// The picture read whole, asked for at `wanted`.
QImage Read(QByteArray bytes, QSize wanted, const std::atomic<bool>* stop = nullptr)
{
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    fw::PictureRequest request;
    request.size = [wanted](QSize) { return wanted; };
    request.stop = stop;
    return fw::ReadPicture(buffer, request);
}

// What the reader makes of a header, before anything is decoded.
bool HeaderTaken(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    fw::JpegReader jpeg(buffer);
    return jpeg.ReadHeader();
}

} // namespace

// Grey, colour and CMYK, baseline and progressive, at their own size, by
// eighths as the decoder reduces, and at any size between: each comes at
// the size asked, each quadrant in its own colour.
TEST(JpegReader, EveryKindComesAtTheSizeAsked)
{
    const QSize sizes[] = {{400, 240}, {100, 60}, {50, 30}, {130, 78}, {7, 4}};
    for (const int components : {1, 3, 4}) {
        for (const bool progressive : {false, true}) {
            const QByteArray bytes = QuadrantJpeg(400, 240, components, progressive);
            ASSERT_FALSE(bytes.isEmpty());
            for (const QSize size : sizes) {
                SCOPED_TRACE(std::to_string(components) + " components" + (progressive ? ", progressive" : "")
                             + " at " + std::to_string(size.width()));
                const QImage image = Read(bytes, size);
                ASSERT_EQ(image.size(), size);
                if (size.width() < 16)
                    continue;
                const int w = size.width();
                const int h = size.height();
                const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
                for (int q = 0; q < 4; ++q) {
                    const QRgb want = components == 1 ? qRgb(qGray(kQuadrants[q]), qGray(kQuadrants[q]), qGray(kQuadrants[q]))
                                                      : kQuadrants[q];
                    EXPECT_TRUE(Near(image.pixel(centres[q]), want, 12))
                        << q << std::hex << " got " << image.pixel(centres[q]) << " want " << want;
                }
            }
        }
    }
}

// A file may claim any size: a picture whose coefficients would take more
// than the decoder may hold, or of more pixels than any picture read, or
// of colours no screen shows, is refused at its header, before anything of
// it is held; the same picture claiming a size within the bounds is read,
// its missing rows filled in.
TEST(JpegReader, WhatAHeaderClaimsIsRefusedBeforeAnythingIsHeld)
{
    const QByteArray grey = UniformJpeg({64, 64, 1, true, 75}, {90});
    const QByteArray colour = UniformJpeg({64, 64, 3, true, 75}, {200, 100, 50});
    const QByteArray inked = UniformJpeg({64, 64, 4, true, 75}, {200, 100, 50, 255});
    const QByteArray baseline = UniformJpeg({64, 64, 3, false, 75}, {200, 100, 50});
    const QByteArray twoComponents = WriteJpeg({64, 64, 2, false, 75}, [](int, unsigned char* line) {
        std::fill(line, line + 128, static_cast<unsigned char>(77));
    });
    const int pastTheCap = int(fw::kMaxPixels / 20000 + 1);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool taken;
    };
    const Case cases[] = {
        {"progressive, 16384 square, colour", JpegClaimingSize(colour, 16384, 16384), false},
        {"progressive, 16384 square, grey", JpegClaimingSize(grey, 16384, 16384), false},
        {"progressive, 5792 square, four components", JpegClaimingSize(inked, 5792, 5792), false},
        {"baseline past the pixel cap", JpegClaimingSize(baseline, 20000, pastTheCap), false},
        {"baseline, 65500 square", JpegClaimingSize(baseline, 65500, 65500), false},
        {"no scan: cut before its pixels", baseline.left(baseline.indexOf(QByteArray("\xFF\xDA", 2))), false},
        {"two components", twoComponents, false},
        {"not a JPEG", QByteArray("\xFF\xD8 and then nothing", 20), false},
        {"progressive, 4096 square, grey", JpegClaimingSize(grey, 4096, 4096), true},
        {"baseline, 16384 square", JpegClaimingSize(baseline, 16384, 16384), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        bool taken = false;
        const long grown = PeakGrowthMiB([&] { taken = HeaderTaken(c.bytes); });
        EXPECT_EQ(taken, c.taken);
        EXPECT_LT(grown, PeakMemoryBoundMiB(8)) << "MiB";
        if (c.taken)
            EXPECT_EQ(Read(c.bytes, QSize(128, 128)).size(), QSize(128, 128));
        else
            EXPECT_TRUE(Read(c.bytes, QSize(128, 128)).isNull());
    }
}

// Scans past their number, or whose work over the coefficients goes past
// the bound, end the reading with no picture, the rest of the file unread:
// a small picture of thousands of copies of its last scan, a picture of 16
// megapixels of hundreds. A few copies still give the picture.
TEST(JpegReader, ScansPastTheBoundsEndTheReading)
{
    const QByteArray small = UniformJpeg({64, 64, 1, true, 75}, {90});
    const QByteArray large = UniformJpeg({4096, 4096, 1, true, 75}, {90});
    ASSERT_FALSE(large.isEmpty());
    struct Case {
        const char* what;
        QByteArray bytes;
        bool comes;
    };
    const Case cases[] = {
        {"small, 20,000 scans", WithLastScanRepeated(small, 20000), false},
        {"small, scans up to the bound", WithLastScanRepeated(small, fw::kMaxJpegScans - ScanCount(small)), true},
        {"16 megapixels, 200 full scans", WithLastScanRepeated(large, 200), false},
        {"16 megapixels, 4 full scans more", WithLastScanRepeated(large, 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.bytes;
        // Read a little at a time, so that what is left unread shows.
        TricklingBuffer buffer(&bytes, 512);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        fw::PictureRequest request;
        request.size = [](QSize) { return QSize(64, 64); };
        const QImage image = fw::ReadPicture(buffer, request);
        EXPECT_EQ(!image.isNull(), c.comes);
        if (!c.comes) {
            EXPECT_LT(buffer.pos(), bytes.size() - 1024);
        }
    }
}

// A stop comes while the picture is read: seen between reads, between
// scans and between rows. No picture comes, and the rest of the file is
// never read; left alone, the same bytes give the picture.
TEST(JpegReader, AStopIsSeenBetweenReadsScansAndRows)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"baseline, its rows", QuadrantJpeg(1600, 1200, 3, false)},
        {"progressive, its scans", QuadrantJpeg(1600, 1200, 3, true)},
        {"grey, many scans", WithLastScanRepeated(UniformJpeg({1024, 1024, 1, true, 75}, {90}), 200)},
    };
    for (const Case& c : cases) {
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (stopped ? ", stopped" : ""));
            QByteArray bytes = c.bytes;
            const qint64 stopAt = stopped ? bytes.size() / 2 : bytes.size() + 1;
            std::atomic<bool> stop{false};
            StoppingBuffer buffer(&bytes, stop, stopAt, 256);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            fw::PictureRequest request;
            request.size = [](QSize) { return QSize(100, 100); };
            request.stop = &stop;
            const QImage image = fw::ReadPicture(buffer, request);
            if (!stopped) {
                EXPECT_FALSE(image.isNull());
                continue;
            }
            EXPECT_TRUE(image.isNull());
            EXPECT_LT(buffer.pos(), stopAt + 1024);
        }
    }
}

// A picture cut short, as a file still being written: what it holds shows,
// the rest filled in by the decoder.
TEST(JpegReader, APictureCutShortShowsWhatItHolds)
{
    const QByteArray whole = QuadrantJpeg(400, 240, 3, false);
    const QImage image = Read(whole.left(whole.size() / 2), QSize(100, 60));
    ASSERT_EQ(image.size(), QSize(100, 60));
    EXPECT_TRUE(Near(image.pixel(25, 15), kQuadrants[0], 12));
    EXPECT_TRUE(Near(image.pixel(75, 15), kQuadrants[1], 12));
}

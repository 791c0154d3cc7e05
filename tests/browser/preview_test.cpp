// The picture preview of a click, through the real main window: a photo
// larger than the screen is kept reduced to what the screen can show and
// turns and mirrors without loss; hostile files leave the preview as it
// was, in little memory; and while a picture is read the windows wait as
// for a command, Ctrl+C giving the reading up, a click on another file too,
// which then shows that file.

#include "browser/panestest.h"

#include "app/fitting.h"
#include "framework/canvas.h"
#include "framework/picture.h"
#include "framework/runningcommand.h"
#include "framework/testing.h"
#include "support/hangbound.h"
#include "support/jpegfiles.h"
#include "support/peakmemory.h"
#include "support/pngfiles.h"
#include "support/processes.h"

#include <QImage>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

using namespace windowtest;
using namespace panestest;
using namespace testsupport;

namespace {

const QRgb kQuadrants[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)};

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16
        && std::abs(qBlue(a) - qBlue(b)) <= 16;
}

// Whether each quadrant of the picture holds its colour.
bool HoldsQuadrants(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int q = 0; q < 4; ++q)
        if (!Near(image.pixel(centres[q]), kQuadrants[q]))
            return false;
    return true;
}

// A photo of the size many cameras and phones make, 8256 x 5504 (45
// megapixels), in four quadrants of colour, written a row at a time.
QByteArray FortyFiveMegapixels()
{
    constexpr int kWidth = 8256;
    constexpr int kHeight = 5504;
    return WriteJpeg({kWidth, kHeight, 3, false, 50}, [](int y, unsigned char* line) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = kQuadrants[(y < kHeight / 2 ? 0 : 2) + (x < kWidth / 2 ? 0 : 1)];
            line[3 * x] = static_cast<unsigned char>(qRed(c));
            line[3 * x + 1] = static_cast<unsigned char>(qGreen(c));
            line[3 * x + 2] = static_cast<unsigned char>(qBlue(c));
        }
    });
}

// A whole PNG of `colour` with `chunks` chunks of `length` bytes that no
// reader knows between its header and its pixels, held as holes on disk: a
// file that takes no room, and seconds to read through once it is large.
bool WriteSparsePng(const QString& path, QColor colour, int chunks, quint32 length = 0x7FFFFFFF)
{
    const QByteArray png = PngBytes(40, 20, colour);
    const qsizetype afterHeader = 8 + 25;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::pwrite(fd, png.constData(), size_t(afterHeader), 0) == afterHeader;
    off_t at = afterHeader;
    for (int i = 0; i < chunks && ok; ++i) {
        const QByteArray header = BigEndian32(length) + QByteArray("prVt", 4);
        ok = ::pwrite(fd, header.constData(), size_t(header.size()), at) == header.size();
        at += off_t(header.size()) + off_t(length) + 4; // data and check left as holes
    }
    const QByteArray rest = png.mid(afterHeader);
    ok = ok && ::pwrite(fd, rest.constData(), size_t(rest.size()), at) == rest.size();
    return ::close(fd) == 0 && ok;
}

class PreviewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TheTestApp().ImageOuverte = nullptr;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        TheTestApp().ImageOuverte = nullptr;
        MainWindowTest::TearDown();
    }

    fw::Listbox& Source() { return C<fw::Listbox>("ListBoxListingDossier"); }
    fw::Canvas& Canvas1() { return C<fw::Canvas>("Canvas1"); }
    fw::EditField& Terminal() { return C<fw::EditField>("EditFieldterminal"); }
    const fw::PicturePtr& Previewed() { return TheTestApp().ImageOuverte; }

    // The window on the pictures tab, the folder listed in the source list.
    WindowPrincipale& OpenOnPictures()
    {
        WindowPrincipale& w = Open();
        WindowPrincipaleTestAccess::List(w, dir.path() + "/", Source());
        C<fw::TabPanel>("TabPanel1").SetValue(1);
        return w;
    }
    void Click(const QString& name) { ClickRow(Source(), FindRow(Source(), name)); }

    // Runs `act` once the click on `name` has listed it and its picture is
    // being read (the windows waiting on the reading), then lets the click
    // end; whether `act` ran.
    bool DuringTheReadingOf(const QString& name, const std::function<void()>& act)
    {
        Terminal().SetText(QString());
        bool acted = false;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (acted || !Terminal().Text().contains(name) || !fw::CommandRunning())
                return;
            acted = true;
            act();
        });
        poll.start();
        Click(name);
        return acted;
    }

    testsupport::TempDir dir;
};

} // namespace

// A 45-megapixel photo, which the image reader refuses whole, is shown: kept
// no larger than the screen's longest side either way, each quadrant in its
// colour, and fitted into the canvas. Turns and mirrors work on that kept
// picture: a quarter turn swaps its sides, and presses compound without loss.
TEST_F(PreviewTest, AFortyFiveMegapixelPhotoIsShownReducedAndTurnsWithoutLoss)
{
    dir.writeFile("photo.jpg", FortyFiveMegapixels());
    WindowPrincipale& w = OpenOnPictures();
    Click("photo.jpg");
    ASSERT_NE(Previewed(), nullptr);
    const QSize kept = FittedSize(QSize(8256, 5504), TestScreen().Width);
    ASSERT_EQ(Previewed()->image().size(), kept);
    EXPECT_TRUE(HoldsQuadrants(Previewed()->image()));
    const fw::PicturePtr backdrop = Canvas1().Backdrop();
    ASSERT_NE(backdrop, nullptr);
    const FitResult fit = ComputeFit(kept.width(), kept.height(), Canvas1().Width(), Canvas1().Height());
    EXPECT_TRUE(Near(backdrop->toImage().pixel(fit.x + fit.dW / 4, fit.y + fit.dH / 4), kQuadrants[0]));

    const QImage original = Previewed()->image();
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton3"));
    EXPECT_EQ(Previewed()->image().size(), kept.transposed());
    ASSERT_TRUE(fw::testing::PressButton(&w, "BevelButton4"));
    EXPECT_EQ(Previewed()->image(), original);
    struct Sequence {
        const char* what;
        std::vector<const char*> buttons;
    };
    const Sequence sequences[] = {
        {"four turns to the left", {"BevelButton3", "BevelButton3", "BevelButton3", "BevelButton3"}},
        {"two mirrors each way", {"BevelButton5", "BevelButton6", "BevelButton5", "BevelButton6"}},
        {"both mirrors and a half turn", {"BevelButton5", "BevelButton6", "BevelButton4", "BevelButton4"}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        for (const char* button : s.buttons)
            ASSERT_TRUE(fw::testing::PressButton(&w, button));
        EXPECT_EQ(Previewed()->image(), original);
    }
}

// Files of a few bytes to a few kilobytes that claim gigabytes: a PNG text
// chunk (alone and inside an icon), JPEG coefficients of 16384 x 16384
// pixels or of four components, a JPEG of thousands of scans. Each click
// leaves the picture shown before, and the preview's memory grows by no
// more than a picture the screen shows.
TEST_F(PreviewTest, HostileFilesLeaveThePreviewAsItWasInLittleMemory)
{
    constexpr quint32 kClaim = 512u << 20;
    const auto progressive = [](int components) {
        return UniformJpeg({64, 64, components, true, 75}, {90, 120, 150, 255});
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"text chunk.png", PngClaiming("tEXt", kClaim)},
        {"text chunk inside.ico", IconHolding(PngClaiming("tEXt", kClaim))},
        {"colour 16384.jpg", JpegClaimingSize(progressive(3), 16384, 16384)},
        {"grey 16384.jpg", JpegClaimingSize(progressive(1), 16384, 16384)},
        {"four components 5792.jpg", JpegClaimingSize(progressive(4), 5792, 5792)},
        {"20,000 scans.jpg", WithLastScanRepeated(UniformJpeg({4096, 4096, 1, true, 75}, {90}), 20000)},
    };
    dir.writeFile("good.png", PngBytes(40, 20, Qt::green));
    for (const Case& c : cases)
        dir.writeFile(c.name, c.bytes);
    OpenOnPictures();
    Click("good.png");
    const fw::PicturePtr good = Previewed();
    ASSERT_NE(good, nullptr);
    const fw::PicturePtr backdrop = Canvas1().Backdrop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long grown = PeakGrowthMiB([&] { Click(c.name); });
        EXPECT_EQ(Previewed(), good);
        EXPECT_EQ(Canvas1().Backdrop(), backdrop);
        // The scans' coefficients (32 MiB) at the most.
        EXPECT_LT(grown, PeakMemoryBoundMiB(48)) << "MiB";
        EXPECT_TRUE(Terminal().Text().contains(QString(c.name).left(8))) << Terminal().Text().toStdString();
    }
    EXPECT_FALSE(fw::CommandRunning());
}

// While a picture is read the windows wait as for a command, and Ctrl+C
// gives the reading up at once: the picture shown before stays, although
// the file holds a picture, which a file read through shows.
TEST_F(PreviewTest, CtrlCGivesUpTheReadingAndLeavesThePictureShown)
{
    dir.writeFile("good.png", PngBytes(40, 20, Qt::green));
    ASSERT_TRUE(WriteSparsePng(dir.filePath("short.png"), Qt::red, 1, 16u << 20));
    ASSERT_TRUE(WriteSparsePng(dir.filePath("long.png"), Qt::red, 64));
    WindowPrincipale& w = OpenOnPictures();
    // Read through, the same kind of file shows its picture.
    Click("short.png");
    ASSERT_NE(Previewed(), nullptr);
    EXPECT_TRUE(Near(Previewed()->image().pixel(5, 5), qRgb(255, 0, 0)));

    Click("good.png");
    const fw::PicturePtr good = Previewed();
    ASSERT_NE(good, nullptr);
    const bool stopped = DuringTheReadingOf("long.png", [&] {
        QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    });
    EXPECT_TRUE(stopped) << "the reading never waited";
    EXPECT_EQ(Previewed(), good);
    EXPECT_FALSE(fw::CommandRunning());
}

// A click on another file while a picture is read gives the reading up and
// shows that file, as if the windows had not waited.
TEST_F(PreviewTest, AClickOnAnotherFileGivesUpTheReadingAndShowsThatFile)
{
    dir.writeFile("other.png", PngBytes(30, 60, Qt::blue));
    ASSERT_TRUE(WriteSparsePng(dir.filePath("long.png"), Qt::red, 64));
    OpenOnPictures();
    const bool clicked = DuringTheReadingOf("long.png", [&] { Click("other.png"); });
    EXPECT_TRUE(clicked) << "the reading never waited";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Previewed() != nullptr; }, kHangMs));
    EXPECT_EQ(Previewed()->image().size(), QSize(30, 60));
    EXPECT_TRUE(Near(Previewed()->image().pixel(5, 5), qRgb(0, 0, 255)));
    EXPECT_EQ(C<fw::EditField>("EditFieldElementChoisiSource").Text(), dir.filePath("other.png"));
    EXPECT_TRUE(Terminal().Text().contains("other.png")) << Terminal().Text().toStdString();
    EXPECT_FALSE(fw::CommandRunning());
}

/*
 * Drives the main window's picture tools through the real UI: a marked picture becomes the open
 * picture and is fitted to Canvas1, buttons are pressed, and the result is judged by its size and
 * by which corner holds the red mark. SetUp and TearDown both clear the open picture, so none
 * carries over between tests. The tests check one press per button and the canvas refit, sequences
 * that must come back to the original, presses with no picture open, and that the file on disk is
 * left untouched.
 */
#include "mainwindow/windowtest.h"

#include "app/fitting.h"
#include "framework/picture.h"

#include <QFile>
#include <QImage>

using namespace windowtest;

namespace {

// A 300 x 200 blue picture whose top-left 10 x 10 corner is red.
QImage MarkedPicture()
{
    // The red 10 x 10 corner makes orientation readable: after any turn or mirror, exactly one
    // corner pixel is red.
    QImage img(300, 200, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

// Thresholds rather than exact equality let a pixel whose channels shift slightly in conversion
// still count as red.
bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 50 && qBlue(p) < 50; }

// Which corner of the picture holds the red mark.
QString RedCorner(const QImage& img)
{
    // r and b are the last column and row, 299 and 199 for the 300 x 200 picture.
    const int r = img.width() - 1, b = img.height() - 1;
    QStringList corners;
    if (IsRed(img.pixel(0, 0)))
        corners << "top-left";
    if (IsRed(img.pixel(r, 0)))
        corners << "top-right";
    if (IsRed(img.pixel(0, b)))
        corners << "bottom-left";
    if (IsRed(img.pixel(r, b)))
        corners << "bottom-right";
    // Joining every red corner means a mark in two corners or in none (empty string) cannot match
    // a single expected corner name.
    return corners.join(',');
}

class PictureToolsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Cleared so a picture left in the shared app object cannot change this test's outcome.
        TheTestApp().ImageOuverte = nullptr;
    }
    void TearDown() override
    {
        TheTestApp().ImageOuverte = nullptr;
        MainWindowTest::TearDown();
    }

    WindowPrincipale& OpenOnPictures()
    {
        WindowPrincipale& w = Open();
        // Shows page 1 of TabPanel1 before any press.
        C<fw::TabPanel>("TabPanel1").SetValue(1);
        return w;
    }

    // The picture as the preview would have it after a click on its file.
    void Preview(const QImage& img)
    {
        // Sets the open picture and fits it on Canvas1 the way a click would, so the canvas has a
        // backdrop before any button is pressed.
        TheTestApp().ImageOuverte = std::make_shared<fw::Picture>(img);
        TheTestApp().AjusterImagePleinEcranCanvas(TheTestApp().ImageOuverte, &C<fw::Canvas>("Canvas1"));
    }

    QImage Shown() { return TheTestApp().ImageOuverte->image(); }
};

TEST_F(PictureToolsTest, EachButtonTurnsOrMirrorsThePreviewAndFitsItAgain)
{
    struct Case {
        const char* button;
        QSize size;
        const char* corner;
    };
    const Case cases[] = {
        {"BevelButton3", QSize(200, 300), "bottom-left"}, // a quarter turn to the left
        {"BevelButton4", QSize(200, 300), "top-right"},   // a quarter turn to the right
        {"BevelButton5", QSize(300, 200), "bottom-left"}, // top and bottom swap
        {"BevelButton6", QSize(300, 200), "top-right"},   // left and right swap
    };
    WindowPrincipale& w = OpenOnPictures();
    fw::Canvas& canvas = C<fw::Canvas>("Canvas1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Preview(MarkedPicture());
        // Kept to prove the press put a new picture object in place rather than leaving the old
        // pointer.
        const fw::PicturePtr before = TheTestApp().ImageOuverte;
        ASSERT_TRUE(fw::testing::PressButton(&w, c.button));
        ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
        EXPECT_NE(TheTestApp().ImageOuverte, before);
        EXPECT_EQ(Shown().size(), c.size);
        EXPECT_EQ(RedCorner(Shown()), QString::fromLatin1(c.corner));

        // The canvas shows the new shape fitted anew on the grey ground.
        const fw::PicturePtr backdrop = canvas.Backdrop();
        ASSERT_NE(backdrop, nullptr);
        ASSERT_EQ(backdrop->Width(), canvas.Width());
        ASSERT_EQ(backdrop->Height(), canvas.Height());
        const QImage shown = backdrop->toImage();
        // ComputeFit says where the turned shape sits on the canvas; fit.x > 0 means side margins
        // and fit.y > 0 means top and bottom margins, so only existing margins are checked for
        // grey.
        const FitResult fit = ComputeFit(c.size.width(), c.size.height(), canvas.Width(), canvas.Height());
        const QRgb grey = qRgb(0x57, 0x57, 0x57);
        if (fit.x > 0) {
            EXPECT_EQ(shown.pixel(0, canvas.Height() / 2) & 0xFFFFFF, grey & 0xFFFFFF);
        }
        if (fit.y > 0) {
            EXPECT_EQ(shown.pixel(canvas.Width() / 2, 0) & 0xFFFFFF, grey & 0xFFFFFF);
        }
        // The centre of the fitted area must be blue, since the mark covers only a corner; masking
        // with 0xFFFFFF compares colour and ignores alpha.
        EXPECT_EQ(shown.pixel(fit.x + fit.dW / 2, fit.y + fit.dH / 2) & 0xFFFFFF, QColor(Qt::blue).rgb() & 0xFFFFFF);
    }
}

TEST_F(PictureToolsTest, PressesCompoundOnTheFullSizePicture)
{
    struct Sequence {
        const char* what;
        std::vector<const char*> buttons;
    };
    const Sequence sequences[] = {
        {"left then right", {"BevelButton3", "BevelButton4"}},
        {"four turns to the left", {"BevelButton3", "BevelButton3", "BevelButton3", "BevelButton3"}},
        {"four turns to the right", {"BevelButton4", "BevelButton4", "BevelButton4", "BevelButton4"}},
        {"two mirrors top to bottom", {"BevelButton5", "BevelButton5"}},
        {"two mirrors left to right", {"BevelButton6", "BevelButton6"}},
        {"both mirrors and a half turn", {"BevelButton5", "BevelButton6", "BevelButton3", "BevelButton3"}},
    };
    WindowPrincipale& w = OpenOnPictures();
    const QImage original = MarkedPicture();
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        Preview(original);
        for (const char* b : s.buttons)
            ASSERT_TRUE(fw::testing::PressButton(&w, b));
        // Each sequence adds up to no change; in the last, the two mirrors make a half turn and
        // two left turns undo it, so the exact image must return.
        EXPECT_EQ(Shown(), original);
    }
}

TEST_F(PictureToolsTest, NothingHappensWithoutAPicture)
{
    WindowPrincipale& w = OpenOnPictures();
    fw::Canvas& canvas = C<fw::Canvas>("Canvas1");
    const fw::PicturePtr shownBefore = canvas.Backdrop();
    for (const char* b : {"BevelButton3", "BevelButton4", "BevelButton5", "BevelButton6"}) {
        ASSERT_TRUE(fw::testing::PressButton(&w, b));
        EXPECT_EQ(TheTestApp().ImageOuverte, nullptr);
        EXPECT_EQ(canvas.Backdrop(), shownBefore);
    }
    // With no picture open, presses must also raise no message.
    EXPECT_TRUE(Messages().messages.isEmpty());
}

TEST_F(PictureToolsTest, TheFileOnDiskStaysAsItWas)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath("marked.png");
    ASSERT_TRUE(MarkedPicture().save(path, "PNG"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Bytes read before any press, to compare with the file afterwards.
    const QByteArray bytes = f.readAll();
    f.close();

    WindowPrincipale& w = OpenOnPictures();
    TheTestApp().ImageOuverte = fw::Picture::Open(path);
    ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
    for (const char* b : {"BevelButton3", "BevelButton5", "BevelButton6", "BevelButton4", "BevelButton3"})
        ASSERT_TRUE(fw::testing::PressButton(&w, b));
    // The presses net one quarter turn (three turns, one undone, plus two mirrors making a half
    // turn), so only the shown picture becomes 200 x 300.
    EXPECT_EQ(Shown().size(), QSize(200, 300));

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

} // namespace

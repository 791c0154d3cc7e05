/*
 * Checks pictkit's quarter turns, mirrors and scaling on pictures built here. One has a coloured
 * pixel at each corner to show where corners go; the other has seeded random pixels, optionally
 * with a random grey mask, so any misplaced pixel shows. Each transform is expected to return a
 * new picture, leave its source unchanged, and carry a mask along when one is present. Op lets the
 * transforms be chained into sequences that should undo themselves.
 */
#include "pictkit/pictkit.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using fw::NewPicture;
using fw::Picture;
using fw::PicturePtr;

namespace {

// Opaque colours, one per corner, so each corner's landing place can be checked after a transform.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;

// A 300 x 200 picture, white, with each corner pixel marked in its own colour.
PicturePtr markedCorners()
{
    // Sides of 300 and 200 differ, so a quarter turn shows in Width and Height as well as in the
    // corners.
    PicturePtr p = NewPicture(300, 200, 32);
    p->image().setPixel(0, 0, kRed);
    p->image().setPixel(299, 0, kGreen);
    p->image().setPixel(0, 199, kBlue);
    p->image().setPixel(299, 199, kYellow);
    return p;
}

// Every pixel different (alpha included), with a mask of its own, so that any
// pixel put in the wrong place shows.
PicturePtr noisy(int w, int h, bool withMask)
{
    // A fixed seed gives the same pixels on every call; the image's values are drawn before the
    // mask's, so a picture with a mask has the same image as one without.
    QRandomGenerator rng(42);
    PicturePtr p = NewPicture(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->image().setPixel(x, y, rng.generate());
    if (withMask) {
        PicturePtr m = NewPicture(w, h, 32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int g = int(rng.bounded(256));
                m->image().setPixel(x, y, qRgb(g, g, g));
            }
        p->setMask(m);
    }
    return p;
}

using Op = std::function<PicturePtr(const Picture&)>;

} // namespace

TEST(PictKitTransform, QuarterTurnsSwapTheSidesAndMoveTheCorners)
{
    const PicturePtr src = markedCorners();

    // Rotate90 maps (x, y) of the 300 x 200 source to (y, 299 - x): green at (299, 0) lands at (0,
    // 0), blue at (0, 199) at (199, 299).
    const PicturePtr left = pictkit::Rotate90(*src);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Width(), 200);
    EXPECT_EQ(left->Height(), 300);
    // A left turn takes the top-left corner to the bottom-left, the top-right to the top-left.
    EXPECT_EQ(left->image().pixel(0, 299), kRed);
    EXPECT_EQ(left->image().pixel(0, 0), kGreen);
    EXPECT_EQ(left->image().pixel(199, 299), kBlue);
    EXPECT_EQ(left->image().pixel(199, 0), kYellow);

    // Rotate270 maps (x, y) to (199 - y, x): red at (0, 0) lands at (199, 0), yellow at (299, 199)
    // at (0, 299).
    const PicturePtr right = pictkit::Rotate270(*src);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->Width(), 200);
    EXPECT_EQ(right->Height(), 300);
    // A right turn takes the top-left corner to the top-right.
    EXPECT_EQ(right->image().pixel(199, 0), kRed);
    EXPECT_EQ(right->image().pixel(199, 299), kGreen);
    EXPECT_EQ(right->image().pixel(0, 0), kBlue);
    EXPECT_EQ(right->image().pixel(0, 299), kYellow);

    // The source is left as it was.
    EXPECT_EQ(src->Width(), 300);
    EXPECT_EQ(src->image().pixel(0, 0), kRed);
}

TEST(PictKitTransform, MirrorsSwapTheRightSides)
{
    const PicturePtr src = markedCorners();
    // VMirror keeps x and maps y to 199 - y; HMirror below keeps y and maps x to 299 - x.
    const PicturePtr v = pictkit::VMirror(*src);
    EXPECT_EQ(v->Width(), 300);
    EXPECT_EQ(v->Height(), 200);
    EXPECT_EQ(v->image().pixel(0, 199), kRed);
    EXPECT_EQ(v->image().pixel(299, 199), kGreen);
    EXPECT_EQ(v->image().pixel(0, 0), kBlue);

    const PicturePtr h = pictkit::HMirror(*src);
    EXPECT_EQ(h->Width(), 300);
    EXPECT_EQ(h->Height(), 200);
    EXPECT_EQ(h->image().pixel(299, 0), kRed);
    EXPECT_EQ(h->image().pixel(0, 0), kGreen);
    EXPECT_EQ(h->image().pixel(299, 199), kBlue);
}

TEST(PictKitTransform, SequencesThatUndoThemselvesGiveTheOriginalPixelsBack)
{
    struct Case {
        const char* name;
        std::vector<Op> ops;
    };
    const Op left = [](const Picture& p) { return pictkit::Rotate90(p); };
    const Op right = [](const Picture& p) { return pictkit::Rotate270(p); };
    const Op vm = [](const Picture& p) { return pictkit::VMirror(p); };
    const Op hm = [](const Picture& p) { return pictkit::HMirror(p); };
    // The last case holds because a half turn equals both mirrors together, so two turns followed
    // by both mirrors give the original.
    const Case cases[] = {
        {"left then right", {left, right}},
        {"right then left", {right, left}},
        {"four left turns", {left, left, left, left}},
        {"four right turns", {right, right, right, right}},
        {"two vertical mirrors", {vm, vm}},
        {"two horizontal mirrors", {hm, hm}},
        {"two left turns are both mirrors", {left, left, vm, hm}},
    };
    for (const bool withMask : {false, true}) {
        // Odd, unequal sides of 31 and 17 make a swapped or shifted row or column show.
        const PicturePtr original = noisy(31, 17, withMask);
        const QImage pixels = original->image();
        for (const Case& c : cases) {
            PicturePtr p = original;
            for (const Op& op : c.ops) {
                p = op(*p);
                ASSERT_NE(p, nullptr) << c.name;
                EXPECT_EQ(p->HasMask(), withMask) << c.name;
            }
            // Pointers are compared: even a sequence that restores every pixel must yield a new
            // picture, not the original.
            EXPECT_NE(p, original) << c.name;
            EXPECT_EQ(p->image(), pixels) << c.name;
            if (withMask) {
                EXPECT_EQ(p->Mask(false)->image(), original->Mask(false)->image()) << c.name;
            }
        }
        EXPECT_EQ(original->image(), pixels);
    }
}

TEST(PictKitTransform, MaskTurnsWithThePicture)
{
    PicturePtr src = NewPicture(4, 2, 32);
    // Mask(true) is called on a picture that has none, and its top-left pixel is set white, which
    // the comment marks transparent.
    PicturePtr mask = src->Mask(true);
    mask->image().setPixel(0, 0, qRgb(255, 255, 255)); // top-left transparent
    const PicturePtr left = pictkit::Rotate90(*src);
    ASSERT_TRUE(left->HasMask());
    EXPECT_EQ(left->Mask(false)->Width(), 2);
    EXPECT_EQ(left->Mask(false)->Height(), 4);
    // The left turn maps (x, y) to (y, 3 - x), so the source's top-left (0, 0) lands at (0, 3),
    // while left's (0, 0) comes from the source's (3, 0), whose mask pixel was left untouched.
    EXPECT_EQ(qAlpha(left->toImage().pixel(0, 3)), 0);
    EXPECT_EQ(qAlpha(left->toImage().pixel(0, 0)), 255);
    // The new picture's mask is its own.
    EXPECT_NE(left->Mask(false), mask);
}

TEST(PictKitScale, GivesExactlyTheSizeAskedAndLeavesTheSourceAlone)
{
    const PicturePtr src = noisy(40, 30, true);
    const QImage pixels = src->image();
    const QImage maskPixels = src->Mask(false)->image();
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{40, 30}, Size{20, 15}, Size{64, 64}, Size{1, 1}, Size{400, 3}, Size{13, 97}}) {
        for (const bool smooth : {true, false}) {
            const PicturePtr out = pictkit::Scale(*src, s.w, s.h, smooth, 0);
            ASSERT_NE(out, nullptr) << s.w << "x" << s.h;
            EXPECT_EQ(out->Width(), s.w);
            EXPECT_EQ(out->Height(), s.h);
            ASSERT_TRUE(out->HasMask());
            EXPECT_EQ(out->Mask(false)->Width(), s.w);
            EXPECT_EQ(out->Mask(false)->Height(), s.h);
            // Drawing on the result never reaches the source.
            out->Graphics().FillRect(0, 0, s.w, s.h);
            out->Mask(false)->Graphics().FillRect(0, 0, s.w, s.h);
        }
    }
    EXPECT_EQ(src->image(), pixels);
    EXPECT_EQ(src->Mask(false)->image(), maskPixels);

    EXPECT_EQ(pictkit::Scale(*src, 0, 10, true, 0), nullptr);
    EXPECT_EQ(pictkit::Scale(*src, 10, -1, true, 0), nullptr);
}

TEST(PictKitScale, AntialiasBlendsWhereNearestKeepsThePixels)
{
    // Black and white columns, enlarged by 1.5: smooth scaling shows greys.
    PicturePtr src = NewPicture(8, 8, 32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; x += 2)
            src->image().setPixel(x, y, qRgb(0, 0, 0));
    auto greys = [](const Picture& p) {
        int n = 0;
        for (int y = 0; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x) {
                const int g = qGray(p.image().pixel(x, y));
                // Only values strictly between 10 and 245 count as grey, so near-black and
                // near-white from rounding are ignored.
                n += (g > 10 && g < 245);
            }
        return n;
    };
    EXPECT_EQ(greys(*pictkit::Scale(*src, 12, 12, false, 0)), 0);
    EXPECT_GT(greys(*pictkit::Scale(*src, 12, 12, true, 0)), 0);
}

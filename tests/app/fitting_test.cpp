/*
 * Checks ComputeFit, which scales a picture to fit inside a container, keeping its proportions,
 * and centres it there. It returns the scale, the top-left offset, the drawn size and a validity
 * flag. Cases cover each side deciding, enlargement, rounding and uneven margins.
 */
#include "app/fitting.h"

#include <gtest/gtest.h>

#include <array>

TEST(PictureFitting, WorkedExamples)
{
    // Picture width and height, container width and height, then the expected offset and drawn
    // size.
    struct Case { int pW, pH, cW, cH; int x, y, dW, dH; };
    const Case cases[] = {
        {400, 300, 200, 200, 0, 25, 200, 150},   // width decides
        {300, 400, 200, 200, 25, 0, 150, 200},   // height decides
        {50, 25, 200, 200, 0, 50, 200, 100},     // enlarged four times
        {400, 400, 200, 200, 0, 0, 200, 200},    // tie: width decides, no margin
        {301, 400, 200, 200, 25, 0, 151, 200},   // margins 25 left, 24 right
        {3, 1, 10, 10, 0, 4, 10, 4},             // 4 rows above, 2 below
        {7, 7, 29, 29, 0, 0, 30, 30},            // 7 * (29/7) is a hair above 29
        {640, 480, 64, 64, 0, 8, 64, 48},        // thumbnail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pW << "x" << c.pH << " in " << c.cW << "x" << c.cH);
        const FitResult r = ComputeFit(c.pW, c.pH, c.cW, c.cH);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.dW, c.dW);
        EXPECT_EQ(r.dH, c.dH);
    }
    // The scale is the smaller ratio: 200/400 = 0.5 against 200/300. Enlarging 3 x 1 to a width of
    // 10 gives 10/3.
    EXPECT_DOUBLE_EQ(ComputeFit(400, 300, 200, 200).s, 0.5);
    EXPECT_DOUBLE_EQ(ComputeFit(3, 1, 10, 10).s, 10.0 / 3.0);
}

TEST(PictureFitting, EmptySidesGiveNothingToDraw)
{
    // A zero or negative side on either the picture or the container gives an invalid result with
    // nothing drawn.
    for (auto sizes : {std::array<int, 4>{0, 10, 10, 10}, std::array<int, 4>{10, 0, 10, 10},
                       std::array<int, 4>{10, 10, 0, 10}, std::array<int, 4>{10, 10, 10, -1}}) {
        const FitResult r = ComputeFit(sizes[0], sizes[1], sizes[2], sizes[3]);
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(r.dW, 0);
        EXPECT_EQ(r.dH, 0);
    }
}

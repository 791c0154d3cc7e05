#include "mainwindow/layoutmath.h"

#include <gtest/gtest.h>

using mainwindow::Box;

TEST(SplitterSnap, NeighboursMeetTheSplitterAndKeepTheirOuterEdges)
{
    const struct {
        Box splitter, left, right;
        Box leftAfter, rightAfter;
    } cases[] = {
        // The main splitter between the two tab panels.
        {{416, 243, 6, 25}, {9, 32, 395, 477}, {434, 32, 426, 477}, {9, 32, 407, 477}, {422, 32, 438, 477}},
        // The splitter between the two byte views.
        {{685, 203, 6, 25}, {503, 65, 170, 439}, {712, 65, 137, 439}, {503, 65, 182, 439}, {691, 65, 158, 439}},
    };
    for (const auto& c : cases) {
        Box l = c.left, r = c.right;
        mainwindow::SnapToSplitter(c.splitter, l, r);
        EXPECT_EQ(l, c.leftAfter);
        EXPECT_EQ(r, c.rightAfter);
        EXPECT_EQ(r.left + r.width, c.right.left + c.right.width);
    }
}

TEST(FolderListLayout, WidthFromTheLeftPanel)
{
    const std::pair<int, int> cases[] = {
        {406, 193}, {395, 187}, {407, 193}, {101, 40}, {20, 0}, {21, 0}, {872, 426},
    };
    for (const auto& [panel, width] : cases)
        EXPECT_EQ(mainwindow::ListWidth(panel), width) << panel;
}

TEST(FolderListLayout, FirstLayoutLeavesTenPixelsAndTheSplitter)
{
    Box src{14, 114, 190, 387}, dst{220, 114, 190, 387};
    mainwindow::FirstListsLayout(406, src, dst);
    EXPECT_EQ(src, (Box{14, 114, 193, 387}));
    EXPECT_EQ(dst, (Box{217, 114, 193, 387}));
}

TEST(FolderListLayout, SpreadPutsTheSplitterInTheGap)
{
    const struct {
        int panel;
        Box splitter;
        int srcWidth, dstLeft, splitterLeft;
    } cases[] = {
        {406, {209, 226, 6, 25}, 193, 213, 207},
        // A wider splitter widens the gap with it.
        {406, {209, 226, 9, 25}, 193, 216, 207},
        {101, {209, 226, 6, 25}, 40, 60, 54},
    };
    for (const auto& c : cases) {
        // A user's uneven split gives way to equal widths.
        Box src{14, 114, 250, 387}, dst{280, 114, 90, 387}, s = c.splitter;
        mainwindow::SpreadLists(c.panel, src, dst, s);
        EXPECT_EQ(src, (Box{14, 114, c.srcWidth, 387}));
        EXPECT_EQ(dst, (Box{c.dstLeft, 114, c.srcWidth, 387}));
        EXPECT_EQ(s, (Box{c.splitterLeft, 226, c.splitter.width, 25}));
    }
}

TEST(SplitterCentring, OnItsLeftControl)
{
    const struct {
        Box left;
        int top;
    } cases[] = {
        {{9, 32, 395, 477}, 258},    // main splitter on the left tab panel
        {{503, 65, 170, 439}, 272},  // byte-view splitter on the hexadecimal view
        {{14, 114, 190, 387}, 295},  // list splitter on the source list
        {{9, 32, 395, 478}, 258},    // 258.5 before the conversion
        {{0, 0, 10, 10}, -7},        // -7.5: toward zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainwindow::CentredSplitterTop(c.left, 25), c.top);
}

TEST(OpeningFrame, SpreadsBelowTheMenuBar)
{
    const struct {
        mainwindow::AvailableArea area;
        int maxW, maxH;
        Box frame;
    } cases[] = {
        {{0, 22, 1024, 746}, 32000, 32000, {0, 44, 1024, 724}},
        {{50, 0, 1300, 900}, 1200, 32000, {50, 22, 1200, 878}},
        {{0, 0, 800, 622}, 32000, 600, {0, 22, 800, 600}},  // exactly MaxHeight + 22
        {{0, 0, 800, 623}, 32000, 600, {0, 22, 800, 600}},
        {{0, 0, 800, 621}, 32000, 600, {0, 22, 800, 599}},
        {{-1280, 10, 1280, 1014}, 1280, 32000, {-1280, 32, 1280, 992}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainwindow::OpeningFrame(c.area, c.maxW, c.maxH), c.frame);
}

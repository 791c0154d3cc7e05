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

TEST(MainSplitterLimit, TheRightPanelKeepsItsMinimumWidth)
{
    const struct {
        const char* what;
        Box left, splitter, right;
        bool changed;
        Box leftAfter, splitterAfter, rightAfter;
    } cases[] = {
        {"wide enough: nothing moves", {9, 32, 700, 477}, {709, 258, 6, 25}, {715, 32, 300, 477}, false,
         {9, 32, 700, 477}, {709, 258, 6, 25}, {715, 32, 300, 477}},
        {"exactly the minimum", {9, 32, 750, 477}, {759, 258, 6, 25}, {765, 32, 250, 477}, false,
         {9, 32, 750, 477}, {759, 258, 6, 25}, {765, 32, 250, 477}},
        {"dragged to 101: back to 250, right edge kept", {9, 32, 899, 477}, {908, 258, 6, 25},
         {914, 32, 101, 477}, true, {9, 32, 750, 477}, {759, 258, 6, 25}, {765, 32, 250, 477}},
        {"no room: the left panel keeps more than 100", {9, 32, 150, 477}, {159, 258, 6, 25},
         {165, 32, 200, 477}, false, {9, 32, 150, 477}, {159, 258, 6, 25}, {165, 32, 200, 477}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Box l = c.left, s = c.splitter, r = c.right;
        EXPECT_EQ(mainwindow::KeepRightPanelWidth(l, s, r, mainwindow::kRightPanelMinimumWidth), c.changed);
        EXPECT_EQ(l, c.leftAfter);
        EXPECT_EQ(s, c.splitterAfter);
        EXPECT_EQ(r, c.rightAfter);
    }
}

TEST(ByteViewsFit, TheRightViewKeepsItsMinimumAndBothStayInside)
{
    const struct {
        const char* what;
        Box left, splitter, right;
        bool changed;
        int leftWidth, splitterLeft, rightWidth;
    } cases[] = {
        {"room enough: the user's split stays", {491, 65, 182, 439}, {673, 272, 6, 25}, {679, 65, 158, 439},
         false, 182, 673, 158},
        {"the right view at its minimum stays", {491, 65, 182, 439}, {673, 272, 6, 25}, {679, 65, 101, 439},
         false, 182, 673, 101},
        // The hexadecimal view widened, then its panel narrowed: the character
        // view, locked on both sides, had shrunk past nothing.
        {"right view gone: the left view gives way", {580, 65, 605, 439}, {1185, 272, 6, 25},
         {1191, 65, -96, 439}, true, 408, 988, 101},
        {"room for less than both minimums: halves", {580, 65, 300, 439}, {880, 272, 6, 25},
         {886, 65, -150, 439}, true, 75, 655, 75},
        {"a left view narrower than its half keeps its width", {580, 65, 40, 439}, {620, 272, 6, 25},
         {626, 65, 60, 439}, false, 40, 620, 60},
        {"no room at all", {580, 65, 300, 439}, {880, 272, 6, 25}, {886, 65, -400, 439}, true, 0, 580, -100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Box l = c.left, s = c.splitter, r = c.right;
        mainwindow::ViewSplit split;
        EXPECT_EQ(mainwindow::FitViewsBesideSplitter(l, s, r, mainwindow::kSplitNeighbourMinimumWidth, split),
                  c.changed);
        EXPECT_EQ(l, (Box{c.left.left, 65, c.leftWidth, 439}));
        EXPECT_EQ(s, (Box{c.splitterLeft, 272, 6, 25}));
        EXPECT_EQ(r, (Box{s.left + s.width, 65, c.rightWidth, 439}));
        EXPECT_EQ(r.left + r.width, c.right.left + c.right.width); // the right edge stays
    }
}

// The panel narrowed and widened again in steps: the left view gives width
// and takes it back, up to what it had; resized by the user in between, it
// owes nothing.
TEST(ByteViewsFit, WhatTheLeftViewGaveComesBack)
{
    Box l{491, 65, 400, 439}, s{891, 272, 6, 25}, r{897, 65, 150, 439};
    mainwindow::ViewSplit split;
    const auto narrowBy = [&](int dw) { r.width -= dw; }; // the right view's locks
    narrowBy(100);
    EXPECT_TRUE(mainwindow::FitViewsBesideSplitter(l, s, r, 101, split));
    EXPECT_EQ(l.width, 349);
    EXPECT_EQ(r.width, 101);
    narrowBy(50);
    mainwindow::FitViewsBesideSplitter(l, s, r, 101, split);
    EXPECT_EQ(l.width, 299);
    narrowBy(-70);
    EXPECT_TRUE(mainwindow::FitViewsBesideSplitter(l, s, r, 101, split));
    EXPECT_EQ(l.width, 299 + 70); // given back while the right view keeps its minimum
    EXPECT_EQ(r.width, 101);
    narrowBy(-500);
    mainwindow::FitViewsBesideSplitter(l, s, r, 101, split);
    EXPECT_EQ(l.width, 400); // all given back, and no more
    EXPECT_EQ(r.width, 101 + 500 - 31);
    EXPECT_FALSE(mainwindow::FitViewsBesideSplitter(l, s, r, 101, split));

    // Taken again, then the user drags the splitter: the new width is the one kept.
    narrowBy(600);
    mainwindow::FitViewsBesideSplitter(l, s, r, 101, split);
    ASSERT_LT(l.width, 400);
    l.width -= 20;
    s.left -= 20;
    r.left -= 20;
    r.width += 20;
    const int chosen = l.width;
    narrowBy(-600);
    EXPECT_FALSE(mainwindow::FitViewsBesideSplitter(l, s, r, 101, split));
    EXPECT_EQ(l.width, chosen);
}

/*
 * Pure geometry helpers for the main window: each takes Box values and rewrites only the fields it
 * documents, so callers pass current frames and apply the results. KeepRightPanelWidth and
 * FitViewsBesideSplitter first move the splitter's left edge, then call SnapToSplitter to rebuild
 * both neighbours' widths around it.
 */
#include "mainwindow/layoutmath.h"

#include "app/numbers.h"

#include <algorithm>

namespace mainwindow {

int ListWidth(int tabPanel2Width)
{
    // For example, a panel 395 wide gives (395 - 20) / 2 = 187.5, which is truncated to 187.
    return ::DoubleToInt32(double(tabPanel2Width - 20) / 2.0);
}

void SnapToSplitter(const Box& splitter, Box& left, Box& right)
{
    left.width = splitter.left - left.left;
    // The right edge is kept. With right at left 220, width 190 and a splitter at 209 of width 6,
    // right.left becomes 215 and width becomes 195, so it still ends at 410.
    right.width = right.width + (right.left - (splitter.left + splitter.width));
    right.left = splitter.left + splitter.width;
}

void FirstListsLayout(int tabPanel2Width, Box& source, Box& destination)
{
    source.width = ListWidth(tabPanel2Width);
    destination.width = source.width;
    destination.left = source.left + source.width + kFirstListsGap;
}

void SpreadLists(int tabPanel2Width, Box& source, Box& destination, Box& splitter)
{
    source.width = ListWidth(tabPanel2Width);
    destination.width = source.width;
    destination.left = source.left + source.width + splitter.width;
    splitter.left = source.left + source.width;
}

int CentredSplitterTop(const Box& leftControl, int splitterHeight)
{
    const double t = double(leftControl.top);
    const double h = double(leftControl.height) / 2.0;
    const double s = double(splitterHeight) / 2.0;
    return ::DoubleToInt32((t + h) - s);
}

bool KeepRightPanelWidth(Box& leftPanel, Box& splitter, Box& rightPanel, int minimum)
{
    if (rightPanel.width >= minimum)
        return false;
    const int rightEdge = rightPanel.left + rightPanel.width;
    const int splitterLeft = rightEdge - minimum - splitter.width;
    // The move is refused, leaving every box unchanged, when it would leave the left panel 100
    // pixels or fewer.
    if (splitterLeft - leftPanel.left < kSplitNeighbourMinimumWidth)
        return false;
    splitter.left = splitterLeft;
    SnapToSplitter(splitter, leftPanel, rightPanel);
    return true;
}

bool FitViewsBesideSplitter(Box& leftView, Box& splitter, Box& rightView, int minimum, ViewSplit& split)
{
    if (leftView.width != split.leftWidthSet)
        split.taken = 0;
    const int rightEdge = rightView.left + rightView.width;
    // room is the width both views share beside the splitter. With room 300, minimum 120 and
    // wanted 250, 300 - 250 < 120, so left becomes 180 and taken becomes 70, which is given back
    // as room returns.
    const int room = std::max(0, rightEdge - leftView.left - splitter.width);
    const int wanted = leftView.width + split.taken;
    int left = wanted;
    if (room - wanted < minimum)
        left = room >= 2 * minimum ? room - minimum : room - room / 2;
    left = std::min(left, wanted);
    split.taken = wanted - left;
    split.leftWidthSet = left;
    if (left == leftView.width)
        return false;
    splitter.left = leftView.left + left;
    SnapToSplitter(splitter, leftView, rightView);
    return true;
}

Box OpeningFrame(const AvailableArea& area, int maxWidth, int maxHeight)
{
    Box b;
    b.width = area.width;
    b.height = area.height;
    b.top = area.top + kMenuBarAllowance;
    b.left = area.left;
    b.width = area.width <= maxWidth ? area.width : maxWidth;
    b.height = area.height - kMenuBarAllowance <= maxHeight ? area.height - kMenuBarAllowance : maxHeight;
    return b;
}

} // namespace mainwindow

#include "mainwindow/layoutmath.h"

#include "app/numbers.h"

namespace mainwindow {

int ListWidth(int tabPanel2Width)
{
    return ::DoubleToInt32(double(tabPanel2Width - 20) / 2.0);
}

void SnapToSplitter(const Box& splitter, Box& left, Box& right)
{
    left.width = splitter.left - left.left;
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

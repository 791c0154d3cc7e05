#pragma once

// The main window's geometry rules on plain values: splitter snapping, the two
// folder lists' spread, vertical centring of a splitter and the opening frame.
// All in Int32 pixels of window coordinates; the few halvings go through
// Double and back through the program's one Double-to-Int32 conversion
// (toward zero).
namespace mainwindow {

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box& a, const Box& b)
    {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    }
};

// Width of each folder list for a left tab panel of that width.
int ListWidth(int tabPanel2Width);

// Left neighbour ends at the splitter, right neighbour starts after it with its
// right edge kept. The splitter and every top and height stay.
void SnapToSplitter(const Box& splitter, Box& left, Box& right);

// Lists at their first layout: equal widths, a 10-pixel gap; the splitter stays.
void FirstListsLayout(int tabPanel2Width, Box& source, Box& destination);

// Lists spread again: equal widths, the splitter between them filling the gap.
void SpreadLists(int tabPanel2Width, Box& source, Box& destination, Box& splitter);

// Top that centres a splitter of that height on its left control.
int CentredSplitterTop(const Box& leftControl, int splitterHeight);

struct AvailableArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where the window opens: 22 pixels below the available area's top, as wide as
// the area and 22 less high, within the window's maximum size.
Box OpeningFrame(const AvailableArea& area, int maxWidth, int maxHeight);

inline constexpr int kMenuBarAllowance = 22;
inline constexpr int kFirstListsGap = 10;

} // namespace mainwindow

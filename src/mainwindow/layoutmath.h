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

// The main splitter dragged right: the right-hand panel keeps at least
// `minimum` pixels (the splitter and the left panel's edge go back left as far
// as needed), as long as the left panel keeps more than 100. The right panel's
// right edge stays. Returns whether anything changed.
bool KeepRightPanelWidth(Box& leftPanel, Box& splitter, Box& rightPanel, int minimum);

// What fitting two views has taken from the left one, and the width it left
// it (a left view found at another width was resized since: nothing is owed).
struct ViewSplit {
    int taken = 0;
    int leftWidthSet = -1;
};

// Two views side by side with a splitter between them, the right one's right
// edge kept where its locks put it. When the right view comes down to fewer
// than `minimum` pixels (their panel grew narrower), the left view gives up
// width so that the right one keeps `minimum`, or both half the room when
// there is not room for both; as the room comes back, the left view gets back
// what it gave, up to the width it had. The left view's left edge stays.
// Returns whether anything changed.
bool FitViewsBesideSplitter(Box& leftView, Box& splitter, Box& rightView, int minimum, ViewSplit& split);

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
// The terminal page at this width keeps its path fields, command button and
// command line 101 pixels wide, and Execute clear of the colour swatches.
inline constexpr int kRightPanelMinimumWidth = 250;
// A splitter never leaves either neighbour 100 pixels wide or narrower.
inline constexpr int kSplitNeighbourMinimumWidth = 101;
inline constexpr int kFirstListsGap = 10;

} // namespace mainwindow

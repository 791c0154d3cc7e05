#pragma once

// The contact sheet's grid as plain arithmetic: how many columns and rows a
// folder takes, where each cell lies, how tall the sheet is, which rows a
// stretch of it holds and how the scroll bar maps onto it.
//
// Lengths along the sheet are 64-bit and saturate instead of overflowing:
// a folder of millions of entries at the largest size is taller than an
// Int32 can count.

#include "framework/saturating.h"

#include <cstdint>

namespace contactsheet {

// Largest thumbnail side drawn: one square at this size is 256 MB already. A
// larger size (any number the settings file holds) draws no cell.
constexpr int kMaxThumbnailSize = 8192;

struct Grid {
    int size = 0;                 // thumbnail width and height
    int band = 0;                 // caption band beneath each thumbnail
    int columns = 0;              // cells per row; 0 when no thumbnail can be drawn
    std::int64_t rows = 0;        // rows that the entries need
    int sheetWidth = 0;           // the canvas's width
    int canvasHeight = 0;         // the canvas's height when the grid was made
    std::int64_t sheetHeight = 0; // rows x cell height, at least the canvas's height
    std::int64_t cellHeight() const { return std::int64_t(size) + band; }
};

// Grid of `entries` cells of size x (size + band) on a canvas of the given
// size. A size below 1 or above kMaxThumbnailSize gives no columns (a blank
// sheet of the canvas's size); a size wider than the canvas still gets one
// column, its thumbnails cut at the right edge.
Grid ComputeGrid(int canvasWidth, int canvasHeight, int size, int band, std::int64_t entries);

// Left edge of a column and top edge of a row of cells.
int ColumnLeft(const Grid& grid, int column);
std::int64_t RowTop(const Grid& grid, std::int64_t row);

// The row and column of entry `index` (counted from 0).
std::int64_t RowOf(const Grid& grid, std::int64_t index);
int ColumnOf(const Grid& grid, std::int64_t index);

// The entries of a row: [first, first + count).
struct RowEntries {
    std::int64_t first = 0;
    int count = 0;
};
RowEntries EntriesOfRow(const Grid& grid, std::int64_t row, std::int64_t entries);

// Baseline of a caption measured from its cell's top: the middle of its band.
int CaptionBaseline(const Grid& grid);

// The rows that have some pixel in [top, top + height) of the sheet; empty
// (last < first) when none has.
struct RowSpan {
    std::int64_t first = 0;
    std::int64_t last = -1;
    bool contains(std::int64_t row) const { return row >= first && row <= last; }
};
RowSpan RowsIn(const Grid& grid, std::int64_t top, std::int64_t height);

// How far the sheet scrolls: its height less the canvas's, never negative.
std::int64_t ScrollRange(const Grid& grid);

// The scroll bar holds an Int32: its maximum is the range itself while that
// fits, else the largest Int32, each step then moving the sheet by about
// range / maximum pixels.
int ScrollBarMaximum(std::int64_t range);
// The sheet's pixel row at the canvas's top for a scroll bar value.
std::int64_t SheetTopAt(int value, std::int64_t range);

// Saturating arithmetic on lengths.
using fw::AddClamped;
using fw::MulClamped;

} // namespace contactsheet

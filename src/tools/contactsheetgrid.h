#pragma once

// The contact sheet's grid as plain arithmetic: how many columns and rows a
// folder takes, where each cell lies, how tall the sheet picture is and how
// far the scroll bar goes.

#include <QPoint>

#include <cstdint>

namespace contactsheet {

// Largest sheet picture we ask for (32-bit pixels): a huge folder at a large
// thumbnail size would otherwise ask for gigabytes. The rows below it are cut.
constexpr std::int64_t kMaxSheetBytes = std::int64_t(256) * 1024 * 1024;
// Largest thumbnail side whose square picture stays within that budget; a
// larger size (any number the settings file holds) draws no cell.
constexpr int kMaxThumbnailSize = 8192;
static_assert(std::int64_t(kMaxThumbnailSize) * kMaxThumbnailSize * 4 <= kMaxSheetBytes);

struct Grid {
    int size = 0;        // thumbnail width and height
    int band = 0;        // caption band beneath each thumbnail
    int columns = 0;     // cells per row; 0 when no thumbnail can be drawn
    int rows = 0;        // rows that the entries need
    int sheetWidth = 0;  // the canvas's width
    int sheetHeight = 0; // rows x cell height, at least the canvas's height, at most the byte budget allows
    std::int64_t cellHeight() const { return std::int64_t(size) + band; }
};

// Grid of `entries` cells of size x (size + band) on a canvas of the given
// size. A size below 1 or above kMaxThumbnailSize gives no columns (a blank
// sheet of the canvas's size); a size wider than the canvas still gets one
// column, its thumbnails cut at the right edge.
Grid ComputeGrid(int canvasWidth, int canvasHeight, int size, int band, int entries,
                 std::int64_t maxSheetBytes = kMaxSheetBytes);

// Top-left corner of the cell of entry `index` (counted from 0).
QPoint CellOrigin(const Grid& grid, int index);

// Baseline of a cell's caption: the middle of its band.
int CaptionBaseline(const Grid& grid, int cellTop);

// How many of `entries` have their cell's top on the sheet (all, unless the
// byte budget cut the sheet).
int CellsOnSheet(const Grid& grid, int entries);

// Scroll range that brings the sheet's bottom edge to the canvas's bottom edge.
int ScrollMaximum(int sheetHeight, int canvasHeight);

} // namespace contactsheet

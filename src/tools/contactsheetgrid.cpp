/*
 * Lays out the contact sheet as a grid: how many thumbnail columns fit the canvas width, how many
 * rows the entries need, and how tall the sheet is. It then maps entry indices, row spans and
 * scroll-bar values onto that layout. Heights are worked out in 64 bits and clamped, so a large
 * folder cannot overflow int. ScrollRange, ScrollBarMaximum and SheetTopAt work together: the
 * scroll bar gets an int maximum, and its value is scaled back to the sheet's 64-bit range.
 */
#include "tools/contactsheetgrid.h"

#include <algorithm>
#include <climits>

namespace contactsheet {

Grid ComputeGrid(int canvasWidth, int canvasHeight, int size, int band, std::int64_t entries)
{
    Grid g;
    g.size = size;
    g.band = std::max(0, band);
    g.sheetWidth = std::max(0, canvasWidth);
    g.canvasHeight = std::max(0, canvasHeight);
    entries = std::max<std::int64_t>(0, entries);

    // Otherwise columns and rows stay as Grid starts them, and the sheet is only as tall as the
    // canvas.
    if (size >= 1 && size <= kMaxThumbnailSize && canvasWidth >= 1) {
        // A thumbnail wider than the canvas still shows, cut at the right.
        g.columns = std::max(1, canvasWidth / size);
        // This rounds the division up: 10 entries in 3 columns give 3 + 1 = 4 rows.
        g.rows = entries / g.columns + (entries % g.columns != 0 ? 1 : 0);
    }
    g.sheetHeight = std::max<std::int64_t>(MulClamped(g.rows, g.cellHeight()), g.canvasHeight);
    return g;
}

int ColumnLeft(const Grid& grid, int column)
{
    // column < columns <= width / size: the product stays within the width.
    return int(std::min<std::int64_t>(std::int64_t(column) * grid.size, INT_MAX));
}

std::int64_t RowTop(const Grid& grid, std::int64_t row)
{
    return MulClamped(row, grid.cellHeight());
}

std::int64_t RowOf(const Grid& grid, std::int64_t index)
{
    return grid.columns < 1 ? 0 : index / grid.columns;
}

int ColumnOf(const Grid& grid, std::int64_t index)
{
    return grid.columns < 1 ? 0 : int(index % grid.columns);
}

RowEntries EntriesOfRow(const Grid& grid, std::int64_t row, std::int64_t entries)
{
    RowEntries r;
    if (grid.columns < 1 || row < 0 || row >= grid.rows)
        return r;
    r.first = MulClamped(row, grid.columns);
    // The last row may be short: with 10 entries, 3 columns and row 3, first is 9 and count is 1.
    r.count = int(std::clamp<std::int64_t>(entries - r.first, 0, grid.columns));
    return r;
}

int CaptionBaseline(const Grid& grid)
{
    // The caption sits half a band below the thumbnail: size 64 and band 24 give 76.
    const std::int64_t baseline = std::int64_t(grid.size) + std::int64_t(double(grid.band) / 2.0);
    return int(std::clamp<std::int64_t>(baseline, INT_MIN, INT_MAX));
}

RowSpan RowsIn(const Grid& grid, std::int64_t top, std::int64_t height)
{
    RowSpan span;
    const std::int64_t cell = grid.cellHeight();
    if (grid.rows < 1 || cell < 1 || height < 1)
        return span;
    const std::int64_t from = std::max<std::int64_t>(0, top);
    // to is the last pixel inside the view: top 0, height 100 and cell 88 give rows 0 to 1.
    const std::int64_t to = AddClamped(top, height - 1);
    if (to < 0)
        return span;
    span.first = from / cell;
    span.last = std::min(grid.rows - 1, to / cell);
    if (span.first > span.last)
        span = RowSpan();
    return span;
}

std::int64_t ScrollRange(const Grid& grid)
{
    return std::max<std::int64_t>(0, grid.sheetHeight - grid.canvasHeight);
}

int ScrollBarMaximum(std::int64_t range)
{
    return int(std::clamp<std::int64_t>(range, 0, INT_MAX));
}

std::int64_t SheetTopAt(int value, std::int64_t range)
{
    const int maximum = ScrollBarMaximum(range);
    const std::int64_t v = std::clamp(value, 0, maximum);
    if (range <= INT_MAX)
        return v;
    // range * v / maximum without the product: both parts stay below 2^62.
    return (range / maximum) * v + (range % maximum) * v / maximum;
}

} // namespace contactsheet

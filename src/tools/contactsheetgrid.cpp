#include "tools/contactsheetgrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace contactsheet {

Grid ComputeGrid(int canvasWidth, int canvasHeight, int size, int band, int entries, std::int64_t maxSheetBytes)
{
    Grid g;
    g.size = size;
    g.band = std::max(0, band);
    g.sheetWidth = canvasWidth;
    entries = std::max(0, entries);

    if (size >= 1 && size <= kMaxThumbnailSize && canvasWidth >= 1) {
        g.columns = int(std::floor(double(canvasWidth) / double(size)));
        // A thumbnail wider than the canvas still shows, cut at the right.
        g.columns = std::max(1, g.columns);
        g.rows = int(std::ceil(double(entries) / double(g.columns)));
    }

    const std::int64_t needed = std::int64_t(g.rows) * g.cellHeight();
    std::int64_t height = std::max<std::int64_t>(needed, canvasHeight);
    const std::int64_t budget = maxSheetBytes / (4 * std::int64_t(std::max(1, canvasWidth)));
    height = std::min(height, std::max<std::int64_t>(budget, canvasHeight));
    g.sheetHeight = int(std::min<std::int64_t>(height, INT_MAX));
    return g;
}

QPoint CellOrigin(const Grid& grid, int index)
{
    if (grid.columns < 1)
        return QPoint(0, 0);
    const int column = index % grid.columns;
    const int row = index / grid.columns;
    return QPoint(column * grid.size, int(row * grid.cellHeight()));
}

int CaptionBaseline(const Grid& grid, int cellTop)
{
    return int(std::min<std::int64_t>(std::int64_t(cellTop) + grid.size + std::int64_t(double(grid.band) / 2.0), INT_MAX));
}

int CellsOnSheet(const Grid& grid, int entries)
{
    if (grid.columns < 1 || entries < 1 || grid.sheetHeight < 1)
        return 0;
    const std::int64_t cell = std::max<std::int64_t>(1, grid.cellHeight());
    const std::int64_t rowsOnSheet = std::min<std::int64_t>(grid.rows, (grid.sheetHeight + cell - 1) / cell);
    return int(std::min<std::int64_t>(entries, rowsOnSheet * grid.columns));
}

int ScrollMaximum(int sheetHeight, int canvasHeight)
{
    return std::max(0, sheetHeight - canvasHeight);
}

} // namespace contactsheet

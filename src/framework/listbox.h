#pragma once

// A hierarchical list of rows with several columns, drawn by itself so that
// tens of thousands of rows cost nothing until they scroll into view.
//
// Rows are counted from 0 in display order; every row present is shown
// (collapsing a folder row removes the rows under it). Rows added while the
// list raises ExpandRow for a row become that row's children, one level
// deeper, in the order added; elsewhere AddRow/AddFolder append top-level
// rows at the end. LastIndex names the row added last.
//
// Mouse: the first click of a double-click raises CellClick (row, column,
// x, y within the cell; true claims the click, false lets the list select the
// row), the second raises DoubleClick, on that same row only: elsewhere the
// second press is a click of its own. A click on a folder row's disclosure
// triangle expands or collapses it.
//
// Painting: CellBackgroundPaint(g, row, column) before a cell's background is
// drawn (true: the handler drew it); CellTextPaint(g, row, column, x, y)
// before its text is drawn at (x, baseline y) with g's ForeColor (true: the
// handler drew it).

#include "framework/control.h"

#include <QAbstractScrollArea>
#include <QStringList>
#include <QVariant>

namespace fw {

class ListboxView;

class Listbox : public Control {
    Q_OBJECT
public:
    explicit Listbox(QWidget* parent);
    ~Listbox() override;
    // The list whose rows `widget` is the area of, or nullptr.
    static Listbox* OfRowArea(const QWidget* widget);
    QByteArray ClassName() const override { return "Listbox"; }

    // Rows.
    void AddRow(const QString& text);
    void AddRow(const QStringList& cells);
    void AddFolder(const QString& text);
    int LastIndex() const { return lastIndex_; }
    int ListCount() const;
    void RemoveRow(int row);
    void DeleteAllRows();
    // Out-of-range rows or columns read "" and write nothing.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    PicturePtr RowPicture(int row) const;
    void SetRowPicture(int row, PicturePtr picture);
    // Any value kept with the row, out of sight; none for an invalid row.
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    bool RowIsFolder(int row) const;
    int RowDepth(int row) const;
    // Expanding raises ExpandRow (children added by the handler); collapsing
    // removes the children and raises CollapseRow.
    bool Expanded(int row) const;
    void SetExpanded(int row, bool expanded);

    // The selected row, -1 for none. Setting it raises Change when it differs.
    int ListIndex() const { return listIndex_; }
    void SetListIndex(int row);
    bool Selected(int row) const { return row == listIndex_ && row >= 0; }

    // Layout.
    int ColumnCount() const { return columnCount_; }
    void SetColumnCount(int count);
    // Comma-separated: pixels, "n%" of the list's width or "*"; missing
    // columns share what is left. "100%,0" gives all to column 0.
    QString ColumnWidths() const { return columnWidths_; }
    void SetColumnWidths(const QString& widths);
    // The width of a column in pixels as ColumnWidths gives it now.
    int ColumnWidth(int column) const;
    int DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(int height);
    bool Hierarchical() const { return hierarchical_; }
    void SetHierarchical(bool on) { hierarchical_ = on; }
    bool HasHeading() const { return hasHeading_; }
    void SetHasHeading(bool on) { hasHeading_ = on; }
    bool Border() const { return border_; }
    void SetBorder(bool on);
    void SetScrollBarVertical(bool on);
    void SetScrollbarHorizontal(bool on);
    // Design rows separated by carriage returns (columns by tabs).
    void SetInitialValue(const QString& rows);
    // First row shown.
    int ScrollPosition() const;
    void SetScrollPosition(int row);

    // Row and column at a point of the list (window coordinates); -1 outside.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;


    // Events.
    std::function<void(int row)> ExpandRow;
    std::function<void(int row)> CollapseRow;
    std::function<bool(int row, int column, int x, int y)> CellClick;
    std::function<void()> DoubleClick;
    std::function<void()> Change;
    std::function<bool(fw::Graphics& g, int row, int column, int x, int y)> CellTextPaint;
    std::function<bool(fw::Graphics& g, int row, int column)> CellBackgroundPaint;

    // The drawing widget (tests click on it).
    QAbstractScrollArea* view() const;

protected:
    void textSettingsChanged() override;
    void geometryApplied() override;

private:
    struct Row {
        QStringList cells;
        PicturePtr picture;
        QVariant tag;
        int depth = 0;
        bool folder = false;
        bool expanded = false;
    };

    void addRow(const QStringList& cells, bool folder);
    // Rows added during ExpandRow wait in pending_ and are moved into rows_
    // in one insertion when the handler returns (or before any other change),
    // so a large expansion costs one move of the rows below it.
    Row& rowAt(int row);
    const Row& rowAt(int row) const;
    void flushPending();
    void rowsChanged();
    // One past the last row under `row` (its children, at any depth).
    int subtreeEnd(int row) const;
    // Removes rows [first, end), keeping the insertion point, the selection
    // and LastIndex in step; raises Change when the selected row went.
    void eraseRows(int first, int end);
    bool validRow(int row) const { return row >= 0 && row < ListCount(); }
    int depthIndent() const;

    std::vector<Row> rows_;
    std::vector<Row> pending_;
    bool inserting_ = false;   // inside ExpandRow
    int insertAt_ = 0;         // where pending_ rows go
    int insertDepth_ = 0;
    int expandingRow_ = -1;
    int lastIndex_ = -1;
    int listIndex_ = -1;
    int columnCount_ = 1;
    QString columnWidths_;
    int rowHeight_ = 0;
    bool hierarchical_ = false;
    bool hasHeading_ = false;
    bool border_ = true;

    ListboxView* view_ = nullptr;
    friend class ListboxView;
};

} // namespace fw

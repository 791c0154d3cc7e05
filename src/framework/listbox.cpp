/*
 * Shows a list of rows, optionally a tree, in columns; a ListboxView draws them and turns clicks
 * and keys into calls on the Listbox, reading its rows, column widths and selection directly. Rows
 * live in rows_, except children added while a folder expands: those wait in pending_, logically
 * spliced in at insertAt_, and rowAt maps a visible index across both. SetExpanded sets up that
 * insertion state, runs ExpandRow so its AddRow calls land under the folder, then moves the
 * pending rows into rows_. Each change to the rows schedules one deferred scroll bar update, and
 * selection changes and removals of the selection raise Change.
 */
#include "framework/listbox.h"

#include "framework/nilobject.h"
#include "framework/picture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

namespace fw {

namespace {
constexpr int kIndent = 16;       // per level of depth
constexpr int kTriangleWidth = 12; // the disclosure triangle's column
constexpr int kTextGap = 3;
} // namespace

// Draws the rows in view and turns mouse and keys into the list's events.
class ListboxView : public QAbstractScrollArea {
public:
    // The view is a child of the list and keeps a plain pointer to it, reading the list's private
    // fields directly.
    explicit ListboxView(Listbox* list) : QAbstractScrollArea(list), list_(list)
    {
        setObjectName(QStringLiteral("listView"));
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(true);
        // The viewport is filled with the palette's Base colour, the same colour paintCell puts
        // behind unselected cells.
        QPalette pal = viewport()->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Base));
        viewport()->setPalette(pal);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    int rowHeight() const
    {
        // A positive rowHeight_ set through SetDefaultRowHeight wins; otherwise the row is the
        // text font's height plus two pixels.
        if (list_->rowHeight_ > 0)
            return list_->rowHeight_;
        return QFontMetrics(list_->textQFont()).height() + 2;
    }

    int contentWidth() const
    {
        // Sum of all column widths; it sets the horizontal scroll range.
        int total = 0;
        for (int c = 0; c < list_->columnCount_; ++c)
            total += list_->ColumnWidth(c);
        return total;
    }

    // Row counts change in bursts (a whole folder at a time): the scroll
    // bars follow once the burst is over, or as soon as someone needs them.
    void scheduleScrollBars()
    {
        viewport()->update();
        // Already dirty means a queued call is waiting, so many AddRow calls in one event cost a
        // single scroll bar update.
        if (scrollBarsDirty_)
            return;
        scrollBarsDirty_ = true;
        QMetaObject::invokeMethod(this, [this] { syncScrollBars(); }, Qt::QueuedConnection);
    }

    void syncScrollBars()
    {
        // Code that reads or sets the scroll position calls this first, so the range reflects the
        // current rows before Qt clamps a value into it.
        if (scrollBarsDirty_)
            updateScrollBars();
    }

    // Repaints a row only when it is in view.
    void updateRow(int row)
    {
        const int rh = rowHeight();
        // With row 10, height 20 and a scroll of 150, y is 50; a row partly above the top still
        // counts as in view.
        const int y = row * rh - verticalScrollBar()->value();
        if (y + rh >= 0 && y < viewport()->height())
            viewport()->update(0, y, viewport()->width(), rh);
    }

    void updateScrollBars()
    {
        // Cleared first, so a queued syncScrollBars that arrives later does nothing.
        scrollBarsDirty_ = false;
        const int rh = rowHeight();
        // With 50 rows of 20 pixels and a 300-pixel viewport, the vertical range is 0 to 700.
        const int total = list_->ListCount() * rh;
        const int page = viewport()->height();
        verticalScrollBar()->setRange(0, std::max(0, total - page));
        verticalScrollBar()->setPageStep(std::max(1, page));
        verticalScrollBar()->setSingleStep(std::max(1, rh));
        const int width = contentWidth();
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
        horizontalScrollBar()->setSingleStep(8);
    }

    void ensureVisible(int row)
    {
        // A row of -1 (no selection) scrolls nothing.
        if (row < 0)
            return;
        syncScrollBars();
        const int rh = rowHeight();
        // With height 20, a 100-pixel viewport and a scroll of 0, row 6 spans 120 to 140, so the
        // value becomes 40 and the row shows at the bottom.
        const int top = row * rh;
        const int scroll = verticalScrollBar()->value();
        if (top < scroll)
            verticalScrollBar()->setValue(top);
        else if (top + rh > scroll + viewport()->height())
            verticalScrollBar()->setValue(top + rh - viewport()->height());
    }

    // Column at x (viewport coordinates) and its left edge in content coordinates.
    int columnAt(int x, int* columnLeft = nullptr) const
    {
        // Adds the horizontal scroll to get a content x; with widths 100 and 50, content x 120
        // gives column 1 with left edge 100, and any x from 150 on gives -1.
        const int cx = x + horizontalScrollBar()->value();
        int left = 0;
        for (int c = 0; c < list_->columnCount_; ++c) {
            const int w = list_->ColumnWidth(c);
            if (cx >= left && cx < left + w) {
                if (columnLeft)
                    *columnLeft = left;
                return c;
            }
            left += w;
        }
        return -1;
    }

    int rowAt(int y) const
    {
        const int rh = rowHeight();
        if (y < 0 || rh <= 0)
            return -1;
        // The scroll value is added before dividing, so the result is a list index, or -1 past the
        // last row.
        const int row = (y + verticalScrollBar()->value()) / rh;
        return row < list_->ListCount() ? row : -1;
    }

    // Where column 0's content begins for a row: after the indent and the triangle.
    int contentStart(int row) const
    {
        int x = 0;
        // Depth 2 gives 2 × 16 + 12 = 44 pixels; a flat list starts content at 0.
        if (list_->hierarchical_)
            x += list_->rowAt(row).depth * kIndent + kTriangleWidth;
        return x;
    }

    bool onTriangle(int row, int column, int xInColumn) const
    {
        if (!list_->hierarchical_ || column != 0 || !list_->rowAt(row).folder)
            return false;
        // The triangle spans depth × 16 up to depth × 16 + 12 within column 0, and only folder
        // rows have one.
        const int start = list_->rowAt(row).depth * kIndent;
        return xInColumn >= start && xInColumn < start + kTriangleWidth;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Page sizes depend on the viewport, so the scroll bars are updated at once rather than
        // deferred.
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    }

    void paintEvent(QPaintEvent* event) override
    {
        // Pending scroll bar changes are applied first so scrollY below is already clamped to the
        // current rows.
        syncScrollBars();
        QPainter painter(viewport());
        const int rh = rowHeight();
        const int count = list_->ListCount();
        const int scrollY = verticalScrollBar()->value();
        const int scrollX = horizontalScrollBar()->value();
        const QRect dirty = event->rect();
        const QFont font = list_->textQFont();
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // Centres the text in the row: the midpoint between ascent and descent falls at half the
        // row height.
        const int baseline = (rh + metrics.ascent() - metrics.descent()) / 2;
        const QColor base = palette().color(QPalette::Base);
        const QColor highlight = palette().color(QPalette::Highlight);
        const Color text = Color::fromQColor(palette().color(QPalette::Text));
        const Color highlightedText = Color::fromQColor(palette().color(QPalette::HighlightedText));

        // Only rows touching the dirty rectangle are painted: with height 20, a scroll of 50 and a
        // dirty band from 0 to 99, that is rows 2 to 7. An empty list gives last -1 and paints no
        // row.
        const int first = std::max(0, (scrollY + dirty.top()) / std::max(1, rh));
        const int last = std::min(count - 1, (scrollY + dirty.bottom()) / std::max(1, rh));
        for (int row = first; row <= last; ++row) {
            const int y = row * rh - scrollY;
            const bool selected = list_->Selected(row);
            int left = -scrollX;
            for (int column = 0; column < list_->columnCount_; ++column) {
                const int width = list_->ColumnWidth(column);
                // Zero-width columns, including shared ones when the fixed widths use up the
                // viewport, are skipped and take no space.
                if (width <= 0)
                    continue;
                if (left + width >= 0 && left < viewport()->width())
                    paintCell(painter, row, column, left, y, width, rh, baseline, selected, base, highlight,
                              selected ? highlightedText : text);
                left += width;
            }
            // Fills the strip right of the last column so a selected row's highlight spans the
            // whole viewport.
            if (left < viewport()->width())
                painter.fillRect(QRect(left, y, viewport()->width() - left, rh), selected ? highlight : base);
        }
    }

    void paintCell(QPainter& painter, int row, int column, int left, int y, int width, int height, int baseline,
                   bool selected, const QColor& base, const QColor& highlight, Color textColor)
    {
        // The translation and clip put handlers in cell coordinates, with (0,0) at the cell's
        // top-left and nothing drawn past its edges.
        painter.save();
        painter.translate(left, y);
        painter.setClipRect(0, 0, width, height);
        painter.fillRect(0, 0, width, height, selected ? highlight : base);
        fw::Graphics g(painter, width, height, selected ? highlight : base);
        g.setTextFont(list_->TextFont());
        g.setTextSize(list_->TextSize());
        g.setBold(list_->Bold());
        g.setItalic(list_->Italic());
        g.setForeColor(textColor);
        // CellBackgroundPaint runs after the base fill and before the triangle, picture and text.
        if (list_->CellBackgroundPaint)
            Guarded([&] { return list_->CellBackgroundPaint(g, row, column); });

        int x = kTextGap;
        if (column == 0) {
            const auto& r = list_->rowAt(row);
            if (list_->hierarchical_) {
                if (r.folder)
                    paintTriangle(painter, r.depth * kIndent, height, r.expanded, textColor);
                x = contentStart(row);
            }
            if (r.picture) {
                // The picture is centred vertically, pinned to the top when it is taller than the
                // row, and pushes the text right by its width plus the gap.
                const int py = std::max(0, (height - r.picture->Height()) / 2);
                g.DrawPicture(r.picture, x, py);
                x += r.picture->Width() + kTextGap;
            }
        }
        bool drawn = false;
        if (list_->CellTextPaint)
            drawn = Guarded([&] { return list_->CellTextPaint(g, row, column, x, baseline); });
        // A CellTextPaint that returns true has drawn the text itself; otherwise the cell's string
        // is drawn at x on the baseline.
        if (!drawn)
            g.DrawString(list_->Cell(row, column), x, baseline);
        painter.restore();
    }

    void paintTriangle(QPainter& painter, int x, int height, bool expanded, Color color)
    {
        const double cx = x + kTriangleWidth / 2.0;
        const double cy = height / 2.0;
        // The half-size s is at most 4 pixels, and less in rows under 12 pixels tall; an expanded
        // folder points down, a collapsed one right.
        const double s = std::min(4.0, height / 3.0);
        QPainterPath path;
        if (expanded) {
            path.moveTo(cx - s, cy - s / 2);
            path.lineTo(cx + s, cy - s / 2);
            path.lineTo(cx, cy + s / 2 + 1);
        } else {
            path.moveTo(cx - s / 2, cy - s);
            path.lineTo(cx + s / 2 + 1, cy);
            path.lineTo(cx - s / 2, cy + s);
        }
        path.closeSubpath();
        // Antialiasing is on for the triangle only and off again for the rest of the cell.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(path, color.toQColor());
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button selects or toggles; other buttons go to the base class.
        if (event->button() != Qt::LeftButton) {
            QAbstractScrollArea::mousePressEvent(event);
            return;
        }
        handleClick(event->position().toPoint(), false);
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QAbstractScrollArea::mouseDoubleClickEvent(event);
            return;
        }
        handleClick(event->position().toPoint(), true);
        event->accept();
    }

    void handleClick(const QPoint& pos, bool secondClick)
    {
        setFocus(Qt::MouseFocusReason);
        // The platform pairs two quick presses a few pixels apart even across
        // rows: a double-click counts only on the row whose first click
        // raised CellClick, else it is a click on its own row.
        const int clickedBefore = cellClickRow_;
        cellClickRow_ = -1;
        const int row = rowAt(pos.y());
        // A click below the last row clears the selection; the second click of a pair there does
        // nothing.
        if (row < 0) {
            if (!secondClick)
                list_->SetListIndex(-1);
            return;
        }
        int columnLeft = 0;
        int column = columnAt(pos.x(), &columnLeft);
        const int xInColumn = pos.x() + horizontalScrollBar()->value() - columnLeft;
        // Each click on a folder's triangle, including each click of a double-click, toggles it,
        // and since cellClickRow_ is already -1, neither click counts toward a double-click.
        if (column >= 0 && onTriangle(row, column, xInColumn)) {
            list_->SetExpanded(row, !list_->Expanded(row));
            return;
        }
        if (secondClick && row == clickedBefore) {
            // The first click of the pair has raised CellClick already.
            Guarded([&] {
                if (list_->DoubleClick)
                    list_->DoubleClick();
            });
            return;
        }
        // A click right of the last column is reported as column 0, with xInColumn then measured
        // from the content's left edge.
        if (column < 0)
            column = 0;
        const int yInRow = pos.y() + verticalScrollBar()->value() - row * rowHeight();
        cellClickRow_ = row;
        // A CellClick that returns true claims the click and leaves the selection as it is; the
        // row count is read again after the handler has run.
        const bool claimed = list_->CellClick
                                 ? Guarded([&] { return list_->CellClick(row, column, xInColumn, yInRow); })
                                 : false;
        if (!claimed && row < list_->ListCount())
            list_->SetListIndex(row);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const int count = list_->ListCount();
        const int current = list_->ListIndex();
        // Rows in a page: viewport height over row height, at least 1.
        const int pageRows = std::max(1, viewport()->height() / std::max(1, rowHeight()));
        int target = current;
        switch (event->key()) {
        // With no selection (-1), Up and Down both go to row 0.
        case Qt::Key_Up: target = current <= 0 ? 0 : current - 1; break;
        case Qt::Key_Down: target = std::min(count - 1, current + 1); break;
        case Qt::Key_Home: target = 0; break;
        case Qt::Key_End: target = count - 1; break;
        case Qt::Key_PageUp: target = std::max(0, current - pageRows); break;
        case Qt::Key_PageDown: target = std::min(count - 1, current + pageRows); break;
        // Right and Left only expand or collapse the current row and are accepted even when
        // nothing changes, so they never reach the base class.
        case Qt::Key_Right:
            if (current >= 0 && list_->RowIsFolder(current) && !list_->Expanded(current))
                list_->SetExpanded(current, true);
            event->accept();
            return;
        case Qt::Key_Left:
            if (current >= 0 && list_->Expanded(current))
                list_->SetExpanded(current, false);
            event->accept();
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // In an empty list, End and the keys clamped to count - 1 give -1 and Up is blocked by the
        // count check, so nothing is selected.
        if (count > 0 && target >= 0)
            list_->SetListIndex(target);
        event->accept();
    }

private:
    Listbox* list_;
    // Set while a queued syncScrollBars is waiting.
    bool scrollBarsDirty_ = false;
    // The row of the last press that raised CellClick, -1 when the last
    // press did not.
    int cellClickRow_ = -1;
};

// --- Listbox -------------------------------------------------------------------

Listbox* Listbox::OfRowArea(const QWidget* widget)
{
    // Maps a viewport widget back to its Listbox: the widget must be the viewport of a ListboxView
    // whose parent is the Listbox; anything else gives null.
    const auto* view = widget ? dynamic_cast<const ListboxView*>(widget->parentWidget()) : nullptr;
    return view && view->viewport() == widget ? qobject_cast<Listbox*>(view->parentWidget()) : nullptr;
}

Listbox::Listbox(QWidget* parent) : Control(parent)
{
    view_ = new ListboxView(this);
    setInnerWidget(view_);
    view_->setFont(textQFont());
}

Listbox::~Listbox() = default;

QAbstractScrollArea* Listbox::view() const
{
    return view_;
}

int Listbox::ListCount() const
{
    // Counts rows still waiting under an expanding folder, so the indexes that handlers see
    // already include them.
    return int(rows_.size() + pending_.size());
}

Listbox::Row& Listbox::rowAt(int row)
{
    // With rows_ holding A, B and C and pending x and y at insertAt_ 1, the list reads A, x, y, B,
    // C; index 3 maps to rows_[1], which is B.
    if (!pending_.empty()) {
        const int p = int(pending_.size());
        if (row < insertAt_)
            return rows_[size_t(row)];
        if (row < insertAt_ + p)
            return pending_[size_t(row - insertAt_)];
        return rows_[size_t(row - p)];
    }
    return rows_[size_t(row)];
}

const Listbox::Row& Listbox::rowAt(int row) const
{
    return const_cast<Listbox*>(this)->rowAt(row);
}

void Listbox::flushPending()
{
    if (pending_.empty())
        return;
    const int p = int(pending_.size());
    rows_.insert(rows_.begin() + insertAt_, std::make_move_iterator(pending_.begin()),
                 std::make_move_iterator(pending_.end()));
    pending_.clear();
    // insertAt_ moves past the rows moved in, so children added later by the same ExpandRow still
    // follow them.
    insertAt_ += p;
}

void Listbox::rowsChanged()
{
    view_->scheduleScrollBars();
}

void Listbox::addRow(const QStringList& cells, bool folder)
{
    Row row;
    row.cells = cells;
    row.folder = folder;
    if (inserting_) {
        // A child of the row being expanded, after the children added so far.
        row.depth = insertDepth_;
        // The new child's index; a selection at or after it moves down one so it stays on the same
        // row.
        const int index = insertAt_ + int(pending_.size());
        if (listIndex_ >= index)
            ++listIndex_;
        pending_.push_back(std::move(row));
        lastIndex_ = index;
    } else {
        rows_.push_back(std::move(row));
        // Appended rows come after any pending ones, so the last index counts both.
        lastIndex_ = int(rows_.size()) - 1 + int(pending_.size());
    }
    rowsChanged();
}

void Listbox::AddRow(const QString& text)
{
    addRow(QStringList{text}, false);
}

void Listbox::AddRow(const QStringList& cells)
{
    addRow(cells, false);
}

void Listbox::AddFolder(const QString& text)
{
    addRow(QStringList{text}, true);
}

QString Listbox::Cell(int row, int column) const
{
    if (!validRow(row) || column < 0)
        return QString();
    const QStringList& cells = rowAt(row).cells;
    return column < cells.size() ? cells.at(column) : QString();
}

void Listbox::SetCell(int row, int column, const QString& text)
{
    // Allows up to max(columnCount_, 1) columns, so a list without columns set still takes column
    // 0; short cell lists are padded with empty strings.
    if (!validRow(row) || column < 0 || column >= std::max(columnCount_, 1))
        return;
    QStringList& cells = rowAt(row).cells;
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    view_->updateRow(row);
}

PicturePtr Listbox::RowPicture(int row) const
{
    return validRow(row) ? rowAt(row).picture : nullptr;
}

void Listbox::SetRowPicture(int row, PicturePtr picture)
{
    if (!validRow(row))
        return;
    rowAt(row).picture = std::move(picture);
    view_->updateRow(row);
}

QVariant Listbox::RowTag(int row) const
{
    return validRow(row) ? rowAt(row).tag : QVariant();
}

void Listbox::SetRowTag(int row, const QVariant& tag)
{
    if (validRow(row))
        rowAt(row).tag = tag;
}

bool Listbox::RowIsFolder(int row) const
{
    return validRow(row) && rowAt(row).folder;
}

int Listbox::RowDepth(int row) const
{
    return validRow(row) ? rowAt(row).depth : 0;
}

bool Listbox::Expanded(int row) const
{
    return validRow(row) && rowAt(row).expanded;
}


void Listbox::SetExpanded(int row, bool expanded)
{
    // Pending rows are merged first so rows_ holds every row and indexes address it directly;
    // RemoveRow relies on the same.
    flushPending();
    if (!validRow(row) || !rows_[size_t(row)].folder || rows_[size_t(row)].expanded == expanded)
        return;
    if (expanded) {
        rows_[size_t(row)].expanded = true;
        // Nested expansions (a handler expanding another row) keep the outer one's place.
        const bool outerInserting = inserting_;
        const int outerAt = insertAt_;
        const int outerDepth = insertDepth_;
        const int outerRow = expandingRow_;
        // Lets the count of added rows be taken afterwards, net of any rows the handler removed.
        const int before = ListCount();
        inserting_ = true;
        expandingRow_ = row;
        insertAt_ = row + 1;
        // Children go right under the folder, one level deeper; each AddRow during ExpandRow goes
        // to pending_ at insertAt_.
        insertDepth_ = rows_[size_t(row)].depth + 1;
        rowsChanged();
        Guarded([&] {
            if (ExpandRow)
                ExpandRow(row);
        });
        // eraseRows clears inserting_ when the row being expanded is removed during its handler;
        // the outer expansion then stops inserting too.
        const bool stillInserting = inserting_;
        flushPending();
        const int added = ListCount() - before;
        inserting_ = outerInserting && stillInserting;
        // An inner expansion above the outer insertion point pushes that point down: an outer
        // insertion at 5 and an inner row 3 that gains 4 children move it to 9.
        insertAt_ = outerAt + (row < outerAt ? added : 0);
        insertDepth_ = outerDepth;
        expandingRow_ = outerRow + (row < outerRow ? added : 0);
        rowsChanged();
        return;
    }
    rows_[size_t(row)].expanded = false;
    // Collapsing removes every deeper row after the folder, then runs CollapseRow.
    eraseRows(row + 1, subtreeEnd(row));
    Guarded([&] {
        if (CollapseRow)
            CollapseRow(row);
    });
}

void Listbox::RemoveRow(int row)
{
    flushPending();
    if (!validRow(row))
        return;
    // A folder row goes with the rows under it.
    eraseRows(row, subtreeEnd(row));
}

int Listbox::subtreeEnd(int row) const
{
    // Descendants are the following rows deeper than this one: with depths 0, 1, 1, 0 starting at
    // row 2, the subtree ends at 5.
    const int depth = rows_[size_t(row)].depth;
    int end = row + 1;
    while (end < int(rows_.size()) && rows_[size_t(end)].depth > depth)
        ++end;
    return end;
}

void Listbox::eraseRows(int first, int end)
{
    const int removed = end - first;
    rows_.erase(rows_.begin() + first, rows_.begin() + end);
    // Only a removal lying wholly above the insertion point shifts it; any other removal that
    // leaves the expanding row in place leaves it unchanged.
    if (inserting_) {
        if (first <= expandingRow_ && expandingRow_ < end) {
            // The row being expanded is gone: later rows are top-level rows.
            inserting_ = false;
        } else if (end <= insertAt_) {
            insertAt_ -= removed;
            if (end <= expandingRow_)
                expandingRow_ -= removed;
        }
    }
    bool selectionLost = false;
    // A removed selection becomes -1 and raises Change; a selection below the removed rows moves
    // up without raising it.
    if (listIndex_ >= first && listIndex_ < end) {
        listIndex_ = -1;
        selectionLost = true;
    } else if (listIndex_ >= end) {
        listIndex_ -= removed;
    }
    if (lastIndex_ >= ListCount())
        lastIndex_ = ListCount() - 1;
    rowsChanged();
    if (selectionLost)
        Guarded([&] {
            if (Change)
                Change();
        });
}

void Listbox::DeleteAllRows()
{
    rows_.clear();
    pending_.clear();
    // Rows added after this are top-level rows again.
    inserting_ = false;
    insertAt_ = 0;
    lastIndex_ = -1;
    // Scrolls back to the top; Change is raised only if a row had been selected.
    view_->verticalScrollBar()->setValue(0);
    const bool hadSelection = listIndex_ != -1;
    listIndex_ = -1;
    rowsChanged();
    if (hadSelection)
        Guarded([&] {
            if (Change)
                Change();
        });
}

void Listbox::SetListIndex(int row)
{
    // -1 clears the selection; an out-of-range row or the current row changes nothing and raises
    // no Change.
    if (row < -1 || row >= ListCount() || row == listIndex_)
        return;
    listIndex_ = row;
    view_->ensureVisible(row);
    view_->viewport()->update();
    Guarded([&] {
        if (Change)
            Change();
    });
}

void Listbox::SetColumnCount(int count)
{
    columnCount_ = std::max(0, count);
    rowsChanged();
}

void Listbox::SetColumnWidths(const QString& widths)
{
    columnWidths_ = widths;
    rowsChanged();
}

int Listbox::ColumnWidth(int column) const
{
    if (column < 0 || column >= columnCount_)
        return 0;
    // Widths are recomputed from columnWidths_ on each call: comma-separated tokens, where "N%" is
    // a share of the viewport width, a plain integer is pixels, and "*", empty or unparsable
    // tokens split what is left equally.
    const int available = view_->viewport()->width();
    const QStringList tokens = columnWidths_.split(QLatin1Char(','));
    std::vector<int> widths(size_t(columnCount_), -1);
    int fixed = 0;
    int shared = 0;
    for (int c = 0; c < columnCount_; ++c) {
        const QString token = c < tokens.size() ? tokens.at(c).trimmed() : QString();
        bool ok = false;
        if (token.endsWith(QLatin1Char('%'))) {
            const double percent = token.chopped(1).trimmed().toDouble(&ok);
            if (ok)
                widths[size_t(c)] = int(available * percent / 100.0);
        } else if (!token.isEmpty() && token != QLatin1String("*")) {
            const int px = token.toInt(&ok);
            if (ok)
                widths[size_t(c)] = std::max(0, px);
        }
        if (widths[size_t(c)] >= 0)
            fixed += widths[size_t(c)];
        else
            ++shared;
    }
    if (widths[size_t(column)] >= 0)
        return widths[size_t(column)];
    // With a 300-pixel viewport, "100,*,*" gives 100 to each shared column, and "50%,*" gives 150
    // and 150.
    return shared > 0 ? std::max(0, available - fixed) / shared : 0;
}

void Listbox::SetDefaultRowHeight(int height)
{
    rowHeight_ = height;
    rowsChanged();
}

void Listbox::SetBorder(bool on)
{
    border_ = on;
    view_->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void Listbox::SetScrollBarVertical(bool on)
{
    view_->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Listbox::SetScrollbarHorizontal(bool on)
{
    view_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Listbox::SetInitialValue(const QString& rows)
{
    // Replaces all rows; each line from DesignRows becomes one row, its tabs separating the cells.
    DeleteAllRows();
    for (const QString& line : DesignRows(rows))
        AddRow(line.split(QLatin1Char('\t')));
}

int Listbox::ScrollPosition() const
{
    view_->syncScrollBars();
    // The top row's index: the vertical scroll value divided by the row height, rounded down.
    return view_->verticalScrollBar()->value() / std::max(1, view_->rowHeight());
}

void Listbox::SetScrollPosition(int row)
{
    view_->syncScrollBars();
    view_->verticalScrollBar()->setValue(std::max(0, row) * view_->rowHeight());
}

int Listbox::RowFromXY(int x, int y) const
{
    // x and y, less Left() and Top(), are mapped into the viewport; a point outside it gives -1,
    // as one past the last row does.
    const QPoint inView = view_->viewport()->mapFrom(this, QPoint(x - Left(), y - Top()));
    if (!view_->viewport()->rect().contains(inView))
        return -1;
    return view_->rowAt(inView.y());
}

int Listbox::ColumnFromXY(int x, int y) const
{
    const QPoint inView = view_->viewport()->mapFrom(this, QPoint(x - Left(), y - Top()));
    if (!view_->viewport()->rect().contains(inView))
        return -1;
    return view_->columnAt(inView.x());
}

void Listbox::textSettingsChanged()
{
    view_->setFont(textQFont());
    // Row height can follow the font, so the scroll bars are rescheduled.
    rowsChanged();
}

void Listbox::geometryApplied()
{
    // Does nothing while view_ is null.
    if (view_)
        view_->updateScrollBars();
}

int Listbox::depthIndent() const
{
    return kIndent;
}

} // namespace fw

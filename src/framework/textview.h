#pragma once

// A read-only multi-line text view for texts of any length: it reads and lays
// out only the lines in sight, from a TextSource that gives the text by
// position (a string, or a file's bytes formatted on demand). Lines wrap at
// the view's width, at a blank when the line has one, else anywhere; where a
// wrapped line starts is found from the characters' advance widths alone.
//
// Up to kExactUnits units the whole text is wrapped as one: the start of every
// 64th line is kept, any line is reached by measuring at most 63 lines, and
// the vertical scroll bar counts lines (its value is the first line shown).
// A longer text is never wrapped as a whole: it is cut into segments that
// wrap on their own, each from a start known from the text around it alone
// (after a line end; or near each multiple of kSegmentUnits that no line end
// comes shortly before, after the last blank shortly before it, else right
// there), and only the segments in sight are wrapped. The scroll bar then
// follows positions (its value is the first position shown, divided by a
// fixed step), while lines, keys and the wheel still move exactly a line.
//
// Selection by mouse and keyboard (with Shift), Copy and Select All; colours
// from the palette (Text, Base, Highlight) and the widget's font, like the
// other text fields. Positions count UTF-16 units from 0, in 64 bits.

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <vector>

namespace fw {

// The text a TextView shows, read a part at a time.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Units in the text. It never grows, and shrinks only when what the text
    // is made of was shortened meanwhile (a file truncated while shown).
    virtual qint64 length() const = 0;
    // Writes the units [start, start + count) at out. Units past the end
    // (gone since the view took the length) are written as blanks, and
    // length() then tells the new end.
    virtual void read(qint64 start, qint64 count, char16_t* out) const = 0;
};

class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Texts up to this length are wrapped as a whole, with lines counted.
    static constexpr qint64 kExactUnits = qint64(64) * 1024 * 1024;
    // Longer texts: the segment grid, and how far before a grid position a
    // line end makes it cut nothing.
    static constexpr qint64 kSegmentUnits = qint64(1) * 1024 * 1024;
    static constexpr qint64 kSegmentLookBack = 4096;
    // The most a line holds, so that characters without width (or blanks,
    // which hang past the edge) never make one line of a whole file.
    static constexpr qint64 kMaxLineUnits = 8192;
    // The most Copy puts on the clipboard (256 MiB of UTF-16).
    static constexpr qint64 kCopyLimit = qint64(128) * 1024 * 1024;

    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // A new text; nothing selected, first line shown, no colours.
    void setText(const QString& text);
    void setSource(std::shared_ptr<TextSource> source);

    // Colours asked for as lines come into sight, so a text of any length is
    // coloured at no cost of its own: the formats of the units [start, end)
    // that one line shows, positions counted from start.
    using LineFormats = std::function<QList<QTextLayout::FormatRange>(qint64 start, qint64 end)>;
    void setLineFormats(LineFormats formats);
    QList<QTextLayout::FormatRange> lineFormats(qint64 start, qint64 end) const;

    qint64 length() const { return length_; }
    // The units [from, to), clamped to the text; empty when longer than kCopyLimit.
    QString textRange(qint64 from, qint64 to) const;
    // The whole text, or empty when it is longer than kCopyLimit.
    QString text() const { return textRange(0, length_); }

    // The anchor stays, the position moves.
    qint64 position() const { return position_; }
    qint64 selectionStart() const { return std::min(anchor_, position_); }
    qint64 selectionEnd() const { return std::max(anchor_, position_); }
    void setSelection(qint64 anchor, qint64 position);
    // The selected text; empty when longer than kCopyLimit.
    QString selectedText() const;
    void selectAll();
    // Puts the selection on the clipboard; a selection longer than kCopyLimit
    // is left off it and copyRefused is called instead.
    void copy() const;
    std::function<void()> copyRefused;

    // Whether a vertical scroll bar shows when the lines do not all fit (the
    // view decides it as it wraps, so a long text is wrapped once, not again
    // when the bar appears).
    void setVerticalBarWanted(bool on);

    // Lines by position, whatever the length: the start of the line holding
    // a position; the line after a line start (-1 after the last line, `end`
    // getting the end of what the line shows, before its line end); the line
    // before (-1 before the first).
    qint64 lineStartOf(qint64 position) const;
    qint64 lineAfter(qint64 lineStart, qint64* end = nullptr) const;
    qint64 lineBefore(qint64 lineStart) const;
    // The start of the first line shown; scrolling by lines.
    qint64 topPosition() const { return top_; }
    void scrollLines(qint64 count);

    // Whether the lines are counted (texts up to kExactUnits).
    bool linesCounted() const { return counted_; }
    // Counted lines only: how many (at least 1), the line of a position, and
    // a line's start (`end` as in lineAfter).
    qint64 lineCount() const { return counted_ ? whole_.lines : 0; }
    qint64 lineOf(qint64 position) const;
    qint64 lineStart(qint64 line, qint64* end = nullptr) const;
    // The scroll bar's value: the first line shown, or for a longer text its
    // first position divided by the bar's step.
    int topLine() const;
    void setTopLine(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A run of the text read from the source.
    struct Page {
        qint64 index = -1;
        quint64 used = 0;
        char16_t* units = nullptr; // in store_
    };
    // One line: where it starts, where what it shows ends, and where the next
    // line starts (-1 for the last line of the text).
    struct Line {
        qint64 start = 0;
        qint64 end = 0;
        qint64 next = -1;
        bool closesSegment = false;
    };
    // Lines wrapped from a known start: the whole text, or one segment.
    struct Region {
        qint64 start = 0;
        qint64 end = 0;   // where the next segment starts (the text's length for the last)
        qint64 lines = 0;
        bool last = false; // its last line is the text's: it holds the end position too
        std::vector<qint64> checkpoints; // start of lines 0, 64, 128, ...
        quint64 used = 0;
    };

    // The page holding a position (the view's text ends inside the last one).
    const char16_t* pageAt(qint64 position, qint64* pageStart) const;
    char16_t unitAt(qint64 position) const;
    void noteSourceLength() const;
    void followShrunkSource();
    // Width of one character in 1/64 pixel.
    int advance(char32_t c) const;
    // The line starting at a line start.
    Line lineFrom(qint64 start) const;
    qint64 limitAfter(qint64 start) const;
    qint64 segmentCutNear(qint64 grid) const;
    qint64 lastLineEndIn(qint64 from, qint64 to) const;
    qint64 segmentStart(qint64 position) const;
    Region wrap(qint64 start, bool whole) const;
    const Region& regionHolding(qint64 position) const;
    qint64 lineIndexIn(const Region& region, qint64 position, qint64* start) const;
    qint64 lineStartIn(const Region& region, qint64 index) const;
    qint64 linesBack(qint64 start, qint64 count) const;
    qint64 linesForward(qint64 start, qint64 count) const;

    void measureFont();
    int wrapWidthFor(bool withBar) const;
    void relayout();
    void updateScrollBar();
    int valueOf(qint64 top) const;
    void setTop(qint64 lineStart);
    void barMoved(int value);
    void barAction(int action);
    int visibleLines() const;
    qint64 positionAt(const QPoint& point) const;
    void layoutLine(QTextLayout& layout, const Line& line) const;
    qreal xOf(qint64 position) const;
    qint64 positionInLine(const Line& line, qreal x) const;
    void moveTo(qint64 position, bool keepAnchor);
    void ensureVisible(qint64 position);

    std::shared_ptr<TextSource> source_;
    LineFormats lineFormats_;
    qint64 length_ = 0;
    qint64 anchor_ = 0;
    qint64 position_ = 0;
    qreal desiredX_ = -1;     // kept while moving up and down
    bool dragging_ = false;
    int wheelRest_ = 0;       // wheel turn not yet a whole line

    int wrapWidth_ = 1;       // in 1/64 pixel
    int lineHeight_ = 1;
    std::vector<int> latin1Advances_;
    mutable QHash<char32_t, int> otherAdvances_;

    std::unique_ptr<char16_t[]> store_;
    size_t storePages_ = 0;
    mutable std::vector<Page> pages_;
    mutable Page* lastPage_ = nullptr;
    mutable quint64 clock_ = 0;
    mutable bool shrinkNoticed_ = false;

    bool counted_ = true;
    Region whole_;                        // counted lines: the whole text
    mutable std::vector<Region> segments_; // longer texts: the segments last wrapped
    mutable QHash<qint64, qint64> segmentCuts_; // by grid position; -1 for none

    qint64 top_ = 0;
    qint64 lastTop_ = 0;                  // the top that shows the last line at the bottom
    qint64 barStep_ = 1;                  // longer texts: positions per scroll bar value
    bool barWanted_ = true;
    bool relayingOut_ = false;
};

} // namespace fw

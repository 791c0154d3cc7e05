#pragma once

// A read-only multi-line text view for texts of many megabytes: it lays out
// only the lines in sight. Lines wrap at the view's width, at a blank when
// the line has one, else anywhere; where a wrapped line starts is found from
// the characters' advance widths alone, so nothing before the lines shown is
// ever laid out. The start of every 64th line is kept, so any line is reached
// by measuring at most 63 lines.
//
// Selection by mouse and keyboard (with Shift), Copy and Select All of the
// real text; colours from the palette (Text, Base, Highlight) and the
// widget's font, like the other text fields. The vertical scroll bar counts
// lines: its value is the first line shown.

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>

#include <vector>

class QTextLayout;

namespace fw {

class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Takes the text over (shared, not copied); nothing selected, first line shown.
    void setText(const QString& text);
    const QString& text() const { return text_; }

    // Positions count UTF-16 units from 0; the anchor stays, the position moves.
    qsizetype position() const { return position_; }
    qsizetype selectionStart() const { return std::min(anchor_, position_); }
    qsizetype selectionEnd() const { return std::max(anchor_, position_); }
    void setSelection(qsizetype anchor, qsizetype position);
    QString selectedText() const;
    void selectAll();
    void copy() const;

    // Whether a vertical scroll bar shows when the lines do not all fit (the
    // view decides it as it wraps, so a long text is wrapped once, not again
    // when the bar appears).
    void setVerticalBarWanted(bool on);

    // Lines at the current width (at least 1).
    int lineCount() const { return lineCount_; }
    int topLine() const;
    void setTopLine(int line);
    // The line that holds a position.
    int lineOf(qsizetype position) const;
    // Start of a line, and the end of what it shows (before its line end).
    qsizetype lineStart(int line, qsizetype* end = nullptr) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Width of one character in 1/64 pixel.
    int advance(char32_t c) const;
    // The start of the line after the one starting at `start`, or -1 when that
    // line is the last; `end` gets the end of what the line shows.
    qsizetype nextLine(qsizetype start, qsizetype* end) const;
    void measureFont();
    int wrapWidthFor(bool withBar) const;
    void scan(int width);
    void relayout();
    void updateScrollBar();
    int visibleLines() const;
    int lineHeight() const { return lineHeight_; }
    qsizetype positionAt(const QPoint& point) const;
    void layoutLine(QTextLayout& layout, qsizetype start, qsizetype end) const;
    qreal xOf(qsizetype position) const;
    void moveTo(qsizetype position, bool keepAnchor);
    void ensureVisible(qsizetype position);

    QString text_;
    qsizetype anchor_ = 0;
    qsizetype position_ = 0;
    qreal desiredX_ = -1;     // kept while moving up and down
    bool dragging_ = false;

    int wrapWidth_ = 1;       // in 1/64 pixel
    int lineHeight_ = 1;
    int ascentPad_ = 0;
    std::vector<int> latin1Advances_;
    mutable QHash<char32_t, int> otherAdvances_;
    std::vector<qsizetype> checkpoints_; // start of lines 0, 64, 128, ...
    int lineCount_ = 1;
    bool barWanted_ = true;
    bool relayingOut_ = false;
};

} // namespace fw

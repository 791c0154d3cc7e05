#include "framework/textview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace fw {

namespace {

constexpr int kCheckpointEvery = 64;
constexpr int kMargin = 4;

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    measureFont();
    relayout();
}

TextView::~TextView() = default;

// ---- measuring ------------------------------------------------------------

void TextView::measureFont()
{
    const QFontMetricsF fm(font());
    latin1Advances_.assign(256, 0);
    for (int c = 0; c < 256; ++c)
        latin1Advances_[size_t(c)] = qRound(fm.horizontalAdvance(QChar(c)) * 64);
    otherAdvances_.clear();
    lineHeight_ = std::max(1, qCeil(fm.lineSpacing()));
}

int TextView::advance(char32_t c) const
{
    if (c < 256)
        return latin1Advances_[size_t(c)];
    const auto it = otherAdvances_.constFind(c);
    if (it != otherAdvances_.constEnd())
        return *it;
    const char32_t one[1] = {c};
    const int w = qRound(QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(one, 1)) * 64);
    otherAdvances_.insert(c, w);
    return w;
}

qsizetype TextView::nextLine(qsizetype start, qsizetype* end) const
{
    const char16_t* s = reinterpret_cast<const char16_t*>(text_.constData());
    const qsizetype n = text_.size();
    const int* table = latin1Advances_.data();
    const int width = wrapWidth_;
    int x = 0;
    qsizetype afterBlank = -1; // where the line may break after its last blanks
    qsizetype i = start;
    while (i < n) {
        const char16_t c = s[i];
        if (c == u'\n') {
            *end = i;
            return i + 1;
        }
        int w;
        qsizetype step = 1;
        if (c < 256) {
            w = table[c];
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            w = advance(QChar::surrogateToUcs4(c, s[i + 1]));
            step = 2;
        } else {
            w = advance(c);
        }
        if (isBlank(c)) {
            // Blanks hang past the edge; the line may break after them.
            x += w;
            afterBlank = i + 1;
            i += 1;
            continue;
        }
        if (x + w > width && i > start) {
            if (afterBlank > start) {
                *end = afterBlank;
                return afterBlank;
            }
            *end = i;
            return i;
        }
        x += w;
        i += step;
    }
    *end = n;
    return -1;
}

int TextView::wrapWidthFor(bool withBar) const
{
    int width = contentsRect().width();
    if (withBar)
        width -= verticalScrollBar()->sizeHint().width();
    return std::max(64, (width - 2 * kMargin) * 64);
}

void TextView::scan(int width)
{
    wrapWidth_ = width;
    checkpoints_.clear();
    checkpoints_.push_back(0);
    int count = 1;
    qsizetype start = 0;
    qsizetype end = 0;
    for (;;) {
        const qsizetype next = nextLine(start, &end);
        if (next < 0)
            break;
        if (count % kCheckpointEvery == 0)
            checkpoints_.push_back(next);
        if (count == INT_MAX)
            break;
        ++count;
        start = next;
    }
    lineCount_ = count;
}

void TextView::relayout()
{
    if (relayingOut_)
        return;
    relayingOut_ = true;
    const int oldTop = topLine();
    const qsizetype topStart = checkpoints_.empty() ? 0 : lineStart(std::min(oldTop, lineCount_ - 1));
    // Wrapped as if the bar shows; only a text whose lines all fit is wrapped
    // again without it, and such a text is short.
    bool bar = barWanted_;
    scan(wrapWidthFor(bar));
    if (bar && lineCount_ <= visibleLines()) {
        bar = false;
        scan(wrapWidthFor(false));
    }
    setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updateScrollBar();
    // The same text stays at the top when the width changes.
    verticalScrollBar()->setValue(lineOf(topStart));
    viewport()->update();
    relayingOut_ = false;
}

void TextView::setVerticalBarWanted(bool on)
{
    barWanted_ = on;
    relayout();
}

qsizetype TextView::lineStart(int line, qsizetype* end) const
{
    line = std::clamp(line, 0, lineCount_ - 1);
    qsizetype start = checkpoints_[size_t(line / kCheckpointEvery)];
    qsizetype e = 0;
    for (int k = line % kCheckpointEvery; k > 0; --k)
        start = nextLine(start, &e);
    if (end)
        nextLine(start, end);
    return start;
}

int TextView::lineOf(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, text_.size());
    const auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), position);
    const int block = int(it - checkpoints_.begin()) - 1;
    int line = block * kCheckpointEvery;
    qsizetype start = checkpoints_[size_t(block)];
    qsizetype end = 0;
    for (;;) {
        const qsizetype next = nextLine(start, &end);
        if (next < 0 || position < next)
            return line;
        start = next;
        ++line;
    }
}

// ---- text and selection ---------------------------------------------------

void TextView::setText(const QString& text)
{
    text_ = text;
    anchor_ = position_ = 0;
    desiredX_ = -1;
    verticalScrollBar()->setValue(0);
    checkpoints_.clear();
    relayout();
    verticalScrollBar()->setValue(0);
}

void TextView::setSelection(qsizetype anchor, qsizetype position)
{
    anchor_ = std::clamp<qsizetype>(anchor, 0, text_.size());
    position_ = std::clamp<qsizetype>(position, 0, text_.size());
    viewport()->update();
}

QString TextView::selectedText() const
{
    return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

void TextView::selectAll()
{
    setSelection(0, text_.size());
}

void TextView::copy() const
{
    if (selectionEnd() > selectionStart())
        QApplication::clipboard()->setText(selectedText());
}

// ---- scrolling ------------------------------------------------------------

int TextView::visibleLines() const
{
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

void TextView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, lineCount_ - visibleLines()));
    bar->setPageStep(visibleLines());
    bar->setSingleStep(1);
}

int TextView::topLine() const
{
    return verticalScrollBar()->value();
}

void TextView::setTopLine(int line)
{
    verticalScrollBar()->setValue(line);
}

void TextView::ensureVisible(qsizetype position)
{
    const int line = lineOf(position);
    if (line < topLine())
        setTopLine(line);
    else if (line >= topLine() + visibleLines())
        setTopLine(line - visibleLines() + 1);
}

// ---- drawing --------------------------------------------------------------

void TextView::layoutLine(QTextLayout& layout, qsizetype start, qsizetype end) const
{
    layout.setText(text_.mid(start, end - start));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

void TextView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Text));
    QTextCharFormat selected;
    selected.setBackground(pal.brush(QPalette::Highlight));
    selected.setForeground(pal.brush(QPalette::HighlightedText));
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    const bool caret = hasFocus() && selStart == selEnd;

    const int caretLine = caret ? lineOf(position_) : -1;
    const int top = topLine();
    const int last = std::min(lineCount_ - 1, top + visibleLines() + 1);
    qsizetype end = 0;
    qsizetype start = lineStart(top);
    for (int line = top; line <= last; ++line) {
        const qsizetype next = nextLine(start, &end);
        QTextLayout layout;
        layoutLine(layout, start, end);
        QList<QTextLayout::FormatRange> ranges;
        const qsizetype a = std::max(selStart, start);
        const qsizetype b = std::min(selEnd, end);
        if (b > a)
            ranges.append({int(a - start), int(b - a), selected});
        const QPointF origin(kMargin, kMargin + (line - top) * lineHeight_);
        layout.draw(&p, origin, ranges);
        if (line == caretLine)
            layout.drawCursor(&p, origin, int(position_ - start));
        if (next < 0)
            break;
        start = next;
    }
}

qreal TextView::xOf(qsizetype position) const
{
    qsizetype end = 0;
    const qsizetype start = lineStart(lineOf(position), &end);
    QTextLayout layout;
    layoutLine(layout, start, end);
    return layout.lineAt(0).cursorToX(int(std::min(position, end) - start));
}

qsizetype TextView::positionAt(const QPoint& point) const
{
    const int y = point.y() - kMargin;
    const int line = std::clamp(topLine() + (y < 0 ? -1 : y / lineHeight_), 0, lineCount_ - 1);
    qsizetype end = 0;
    const qsizetype start = lineStart(line, &end);
    QTextLayout layout;
    layoutLine(layout, start, end);
    const int inLine = layout.lineAt(0).xToCursor(point.x() - kMargin);
    // The end of a wrapped line is the next line's start: stay on this one.
    const qsizetype pos = start + inLine;
    const qsizetype next = nextLine(start, &end);
    return (next >= 0 && pos >= next && next > start) ? next - 1 : std::min(pos, end);
}

// ---- events ---------------------------------------------------------------

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (wrapWidthFor(verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) != wrapWidth_
        || (barWanted_ && lineCount_ > visibleLines()) != (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn))
        relayout();
    else
        updateScrollBar();
}

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureFont();
        relayout();
    }
}

void TextView::moveTo(qsizetype position, bool keepAnchor)
{
    position_ = std::clamp<qsizetype>(position, 0, text_.size());
    if (!keepAnchor)
        anchor_ = position_;
    ensureVisible(position_);
    viewport()->update();
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    struct Move {
        QKeySequence::StandardKey plain, extend;
        int kind;
    };
    enum { Left, Right, Up, Down, Home, End, DocStart, DocEnd, PageUp, PageDown };
    static const Move moves[] = {
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Left},
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Right},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Up},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Down},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Home},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, End},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, DocStart},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, DocEnd},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PageUp},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, PageDown},
    };
    for (const Move& m : moves) {
        const bool extend = event == m.extend;
        if (!extend && !(event == m.plain))
            continue;
        const int line = lineOf(position_);
        qsizetype end = 0;
        qsizetype target = position_;
        bool vertical = false;
        int toLine = line;
        switch (m.kind) {
        case Left: target = position_ - 1; break;
        case Right: target = position_ + 1; break;
        case Home: target = lineStart(line); break;
        case End: lineStart(line, &end); target = end; break;
        case DocStart: target = 0; break;
        case DocEnd: target = text_.size(); break;
        case Up: toLine = line - 1; vertical = true; break;
        case Down: toLine = line + 1; vertical = true; break;
        case PageUp: toLine = line - visibleLines(); vertical = true; break;
        case PageDown: toLine = line + visibleLines(); vertical = true; break;
        }
        if (vertical) {
            if (desiredX_ < 0)
                desiredX_ = xOf(position_);
            toLine = std::clamp(toLine, 0, lineCount_ - 1);
            const qsizetype start = lineStart(toLine, &end);
            QTextLayout layout;
            layoutLine(layout, start, end);
            target = start + layout.lineAt(0).xToCursor(desiredX_);
            if (m.kind == PageUp || m.kind == PageDown)
                setTopLine(topLine() + (toLine - line));
            const qreal keep = desiredX_;
            moveTo(target, extend);
            desiredX_ = keep;
        } else {
            moveTo(target, extend);
            desiredX_ = -1;
        }
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    moveTo(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    desiredX_ = -1;
    dragging_ = true;
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const QPoint pt = event->position().toPoint();
    // Dragging past the edges scrolls a line at a time.
    if (pt.y() < 0)
        setTopLine(topLine() - 1);
    else if (pt.y() > viewport()->height())
        setTopLine(topLine() + 1);
    position_ = positionAt(pt);
    viewport()->update();
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace fw

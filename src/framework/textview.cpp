/*
 * A read-only, selectable view of a text that may be far larger than one laid-out QString. Text
 * comes from a TextSource in 64K-unit pages held in one reused block and recycled least recently
 * used. lineFrom wraps by its own width table, in 1/64 pixel, and painting, hit testing, keys and
 * scrolling all walk lines through it. A text of at most kExactUnits units is wrapped whole once,
 * so the bar counts lines. A longer one is wrapped a region at a time, from a line end or a cut
 * near a kSegmentUnits grid position to the next, with up to kMaxSegments regions cached, and its
 * bar stands for positions.
 */
#include "framework/textview.h"

#include "framework/largepages.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstring>

namespace fw {

namespace {

// A region keeps the start of every 64th line, so finding a line's index walks at most 64 lines
// from the nearest checkpoint.
constexpr int kCheckpointEvery = 64;
constexpr int kMargin = 4;
// Page size in UTF-16 units; pages are the unit both of reading from the source and of caching.
constexpr qint64 kPageUnits = 64 * 1024;
constexpr qint64 kMaxPages = 128;   // 16 MiB of text at most
// Regions of a longer text kept at once; for a new start the least recently used one is wrapped
// again.
constexpr size_t kMaxSegments = 8;
// The longer texts' scroll bar takes at most this many values.
constexpr qint64 kBarValues = qint64(1) << 30;
// How far before a grid position a segment's cut looks for a blank.
constexpr qint64 kBlankLookBack = 256;

// Where a wrapped line may break.
bool IsBlank(char16_t c)
{
    // Only space and tab; no other whitespace lets a line break.
    return c == u' ' || c == u'\t';
}

// Serves a whole QString held in memory.
class StringSource : public TextSource {
public:
    explicit StringSource(const QString& text) : text_(text) {}
    qint64 length() const override { return text_.size(); }
    void read(qint64 start, qint64 count, char16_t* out) const override
    {
        // Callers keep start + count within length().
        std::memcpy(out, text_.utf16() + start, size_t(count) * sizeof(char16_t));
    }

private:
    QString text_;
};

} // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Both bars start off; relayout turns the vertical one on when it is wanted and needed.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TextView::barMoved);
    connect(bar, &QScrollBar::actionTriggered, this, &TextView::barAction);
    // The filter sends wheel turns over the bar of a longer text through the view's own line
    // stepping.
    bar->installEventFilter(this);
    // Advances and line height must exist before the first wrap.
    measureFont();
    relayout();
}

TextView::~TextView() = default;

// ---- the text ---------------------------------------------------------------

void TextView::setText(const QString& text)
{
    setSource(std::make_shared<StringSource>(text));
}

void TextView::setSource(std::shared_ptr<TextSource> source)
{
    source_ = std::move(source);
    // Line formats described the previous text, so they go with it.
    lineFormats_ = nullptr;
    length_ = source_ ? std::max<qint64>(0, source_->length()) : 0;
    pages_.clear();
    lastPage_ = nullptr;
    // One block for the pages, kept from one text to the next: a long text
    // fills it a page at a time, and large pages spare thousands of faults.
    const size_t needed = size_t(std::min<qint64>(kMaxPages, length_ / kPageUnits + 1));
    if (needed > storePages_) {
        // The old block is freed only after pages_ was cleared above, so no page still points into
        // it.
        store_.reset(new char16_t[needed * size_t(kPageUnits)]);
        storePages_ = needed;
        AdviseLargePages(store_.get(), needed * size_t(kPageUnits) * sizeof(char16_t));
    }
    segments_.clear();
    segmentCuts_.clear();
    shrinkNoticed_ = false;
    anchor_ = position_ = 0;
    desiredX_ = -1;
    top_ = 0;
    relayout();
    // setTop clamps to lastTop_, which relayout has just set.
    setTop(0);
}

const char16_t* TextView::pageAt(qint64 position, qint64* pageStart) const
{
    const qint64 index = position / kPageUnits;
    *pageStart = index * kPageUnits;
    // Consecutive reads usually stay on one page, so the last page is checked before the search.
    if (lastPage_ && lastPage_->index == index) {
        lastPage_->used = ++clock_;
        return lastPage_->units;
    }
    Page* slot = nullptr;
    for (Page& page : pages_) {
        if (page.index == index) {
            page.used = ++clock_;
            lastPage_ = &page;
            return page.units;
        }
        // While searching, the least recently used page is noted as the one to replace.
        if (!slot || page.used < slot->used)
            slot = &page;
    }
    // Fresh slots are carved from the block until it holds storePages_ pages; after that the noted
    // page is read over.
    if (pages_.size() < storePages_) {
        pages_.reserve(kMaxPages); // pages never move: lastPage_ points into them
        pages_.emplace_back();
        slot = &pages_.back();
        slot->units = store_.get() + (pages_.size() - 1) * size_t(kPageUnits);
    }
    lastPage_ = slot;
    slot->index = index;
    slot->used = ++clock_;
    // The text's last page is only partly filled.
    const qint64 count = std::min(kPageUnits, length_ - *pageStart);
    if (source_ && count > 0)
        source_->read(*pageStart, count, slot->units);
    // Checked after every read, since the read may have found the source shorter.
    noteSourceLength();
    return slot->units;
}

char16_t TextView::unitAt(qint64 position) const
{
    qint64 start = 0;
    const char16_t* page = pageAt(position, &start);
    return page[position - start];
}

QString TextView::textRange(qint64 from, qint64 to) const
{
    from = std::clamp<qint64>(from, 0, length_);
    to = std::clamp<qint64>(to, from, length_);
    // Over kCopyLimit the result is empty; copy checks the limit first and reports through
    // copyRefused.
    if (to - from > kCopyLimit)
        return QString();
    QString out(qsizetype(to - from), Qt::Uninitialized);
    char16_t* dest = reinterpret_cast<char16_t*>(out.data());
    if (to - from > kPageUnits) {
        // Long runs straight from the source, leaving the pages of the lines
        // in sight in place.
        if (source_)
            source_->read(from, to - from, dest);
        noteSourceLength();
        return out;
    }
    for (qint64 at = from; at < to;) {
        qint64 start = 0;
        const char16_t* page = pageAt(at, &start);
        // Units to take from this page. Example: from 65000 to 70000 this takes 536 units from
        // page 0, then 4464 from the page at 65536.
        const qint64 take = start + std::min(kPageUnits, to - start) - at;
        std::memcpy(dest + (at - from), page + (at - start), size_t(take) * sizeof(char16_t));
        at += take;
    }
    return out;
}

// A source that lost its end (a file truncated while shown) gave blanks for
// it; once the current event is done, the view ends where the text now ends.
void TextView::noteSourceLength() const
{
    // Once a shrink is noticed, further reads queue nothing more until followShrunkSource runs.
    if (shrinkNoticed_ || !source_ || source_->length() >= length_)
        return;
    shrinkNoticed_ = true;
    auto* self = const_cast<TextView*>(this);
    // Queued so that the length and caches do not change under a paint or wrap still reading
    // pages.
    QMetaObject::invokeMethod(self, [self] { self->followShrunkSource(); }, Qt::QueuedConnection);
}

void TextView::followShrunkSource()
{
    shrinkNoticed_ = false;
    const qint64 now = source_ ? std::max<qint64>(0, source_->length()) : 0;
    // Rechecked: the source may have grown back by now.
    if (now >= length_)
        return;
    length_ = now;
    // Pages, regions and cuts all rest on the old length, so all are dropped; selection and top
    // are pulled inside the new end.
    pages_.clear();
    lastPage_ = nullptr;
    segments_.clear();
    segmentCuts_.clear();
    anchor_ = std::min(anchor_, length_);
    position_ = std::min(position_, length_);
    top_ = std::min(top_, length_);
    relayout();
}

// ---- measuring ------------------------------------------------------------

void TextView::measureFont()
{
    const QFontMetricsF fm(font());
    // Advances are kept in 1/64 pixel and rounded, so line widths add up as integers; Latin-1 is
    // measured up front, other characters on first use.
    latin1Advances_.assign(256, 0);
    for (int c = 0; c < 256; ++c)
        latin1Advances_[size_t(c)] = qRound(fm.horizontalAdvance(QChar(c)) * 64);
    otherAdvances_.clear();
    // At least 1, since line counts divide by it.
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
    // Measured alone, so shaping with neighbours is not counted; the result is cached per code
    // point until the font changes.
    const int w = qRound(QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(one, 1)) * 64);
    otherAdvances_.insert(c, w);
    return w;
}

TextView::Line TextView::lineFrom(qint64 start) const
{
    Line line;
    line.start = start;
    // Next is left unset here; callers read a negative next as the text's last line.
    if (start >= length_) {
        line.end = length_;
        return line;
    }
    const qint64 limit = limitAfter(start);
    // A line without a line end stops after kMaxLineUnits units or at the region's limit,
    // whichever comes first.
    const qint64 cap = start + std::min(kMaxLineUnits, limit - start);
    const int* table = latin1Advances_.data();
    const int width = wrapWidth_;
    int x = 0;
    qint64 afterBlank = -1; // where the line may break after its last blanks
    qint64 i = start;
    while (i < cap) {
        qint64 pageStart = 0;
        const char16_t* page = pageAt(i, &pageStart);
        // Within one page the units are read through a plain pointer, without a page lookup per
        // unit.
        const qint64 pageEnd = pageStart + std::min(kPageUnits, cap - pageStart);
        while (i < pageEnd) {
            const char16_t c = page[i - pageStart];
            if (c == u'\n') {
                line.end = i;
                line.next = i + 1;
                // A line end always closes a region of a longer text, so the next region starts
                // just after it.
                line.closesSegment = true;
                return line;
            }
            int w;
            qint64 step = 1;
            if (c < 256) {
                w = table[c];
            } else if (QChar::isHighSurrogate(c) && i + 1 < cap) {
                // The low half may sit on the next page, hence unitAt; a high surrogate at cap or
                // without a low half is measured alone.
                const char16_t low = i + 1 < pageEnd ? page[i + 1 - pageStart] : unitAt(i + 1);
                if (QChar::isLowSurrogate(low)) {
                    w = advance(QChar::surrogateToUcs4(c, low));
                    step = 2;
                } else {
                    w = advance(c);
                }
            } else {
                w = advance(c);
            }
            if (IsBlank(c)) {
                // Blanks hang past the edge; the line may break after them.
                x += w;
                afterBlank = i + 1;
                i += 1;
                continue;
            }
            // i > start keeps at least one character per line, even one wider than the view.
            // Example: if "hello world" overflows at "w", the line breaks after the blank, at 6,
            // leaving "world" for the next line.
            if (x + w > width && i > start) {
                line.end = line.next = afterBlank > start ? afterBlank : i;
                return line;
            }
            x += w;
            i += step;
        }
    }
    if (i >= length_) {
        line.end = length_;
        return line;
    }
    // Stopped at the limit, the region ends here; stopped at the kMaxLineUnits cap, the next line
    // continues the same region.
    line.end = line.next = i;
    line.closesSegment = i == limit;
    return line;
}

// Where a line from `start` must stop: the text's end, or for a text in
// segments the next segment's start past the grid.
qint64 TextView::limitAfter(qint64 start) const
{
    if (counted_)
        return length_;
    const qint64 next = start / kSegmentUnits + 1;
    // In the last grid cell there is no later grid position to cut at.
    if (next > (length_ - 1) / kSegmentUnits)
        return length_;
    // A start at or past that break is a line away at least from the next one.
    const qint64 cut = segmentCutNear(next * kSegmentUnits);
    return cut > start ? cut : length_;
}

// Where the segment at a grid position starts: nowhere when a line end comes
// shortly before it (so short lines, a hexadecimal dump's, are never cut);
// else just after the last blank shortly before it, so the cut falls
// between words, or at the grid position itself when there is none.
qint64 TextView::segmentCutNear(qint64 grid) const
{
    const auto it = segmentCuts_.constFind(grid);
    if (it != segmentCuts_.constEnd())
        return *it;
    qint64 cut = -1;
    // Example: with no line end in the look-back window and a blank 10 units before the grid
    // position, the cut falls 9 units before it, just after the blank.
    if (lastLineEndIn(std::max<qint64>(0, grid - kSegmentLookBack), grid) < 0) {
        cut = grid;
        for (qint64 i = grid - 1; i >= 0 && i >= grid - kBlankLookBack; --i) {
            const char16_t c = unitAt(i);
            if (IsBlank(c)) {
                cut = i + 1;
                break;
            }
        }
    }
    // A -1 is cached too, so a grid position near a line end is examined once.
    segmentCuts_.insert(grid, cut);
    return cut;
}

qint64 TextView::lastLineEndIn(qint64 from, qint64 to) const
{
    to = std::min(to, length_);
    // Scans backwards a page at a time, from to - 1 down to from.
    for (qint64 at = to; at > from;) {
        qint64 start = 0;
        const char16_t* page = pageAt(at - 1, &start);
        const qint64 low = std::max(from, start);
        for (qint64 i = at - 1; i >= low; --i)
            if (page[i - start] == u'\n')
                return i;
        at = low;
    }
    return -1;
}

qint64 TextView::segmentStart(qint64 position) const
{
    // The region that ends the text also holds the end position itself.
    for (const Region& r : segments_)
        if (position >= r.start && (position < r.end || (position == r.end && r.last)))
            return r.start;
    // The cut for the grid position above may lie just before it.
    const qint64 above = position / kSegmentUnits + 1;
    if (above <= (length_ - 1) / kSegmentUnits) {
        const qint64 cut = segmentCutNear(above * kSegmentUnits);
        // That cut lies at or before position only when it was pulled back to a blank.
        if (cut >= 0 && cut <= position)
            return cut;
    }
    // Otherwise cells are walked backwards: the nearest line end before position, or else the
    // first grid cut found, starts the region; the text's start when there is neither.
    qint64 to = position;
    qint64 grid = (position / kSegmentUnits) * kSegmentUnits;
    for (;;) {
        const qint64 lineEnd = lastLineEndIn(grid, to);
        if (lineEnd >= 0)
            return lineEnd + 1;
        if (grid == 0)
            return 0;
        if (grid < length_) {
            const qint64 cut = segmentCutNear(grid);
            if (cut >= 0)
                return cut;
        }
        to = grid;
        grid -= kSegmentUnits;
    }
}

// With whole, every line is wrapped (counted texts); otherwise wrapping stops where a line closes
// the region. The start of every kCheckpointEvery-th line is recorded.
TextView::Region TextView::wrap(qint64 start, bool whole) const
{
    Region r;
    r.start = start;
    r.checkpoints.push_back(start);
    qint64 count = 0;
    qint64 s = start;
    for (;;) {
        const Line line = lineFrom(s);
        ++count;
        if (line.next < 0) {
            r.end = length_;
            r.last = true;
            break;
        }
        if (!whole && line.closesSegment) {
            r.end = line.next;
            break;
        }
        if (count % kCheckpointEvery == 0)
            r.checkpoints.push_back(line.next);
        s = line.next;
    }
    r.lines = count;
    return r;
}

const TextView::Region& TextView::regionHolding(qint64 position) const
{
    if (counted_)
        return whole_;
    const qint64 start = segmentStart(position);
    Region* slot = nullptr;
    for (Region& r : segments_) {
        if (r.start == start) {
            r.used = ++clock_;
            return r;
        }
        if (!slot || r.used < slot->used)
            slot = &r;
    }
    // Reserved up front so slots never move; a returned reference stays valid until its slot is
    // reused.
    if (segments_.size() < kMaxSegments) {
        segments_.reserve(kMaxSegments);
        segments_.emplace_back();
        slot = &segments_.back();
    }
    *slot = wrap(start, false);
    slot->used = ++clock_;
    return *slot;
}

// The index in a region of the line holding a position, and its start.
qint64 TextView::lineIndexIn(const Region& region, qint64 position, qint64* start) const
{
    const auto it = std::upper_bound(region.checkpoints.begin(), region.checkpoints.end(), position);
    const qint64 block = std::max<qint64>(0, (it - region.checkpoints.begin()) - 1);
    qint64 index = block * kCheckpointEvery;
    qint64 s = region.checkpoints[size_t(block)];
    // A bound on the walk, should the text have changed under the checkpoints.
    for (int k = 0; k < kCheckpointEvery && index + 1 < region.lines; ++k) {
        const Line line = lineFrom(s);
        // In a region of a longer text, a next at or past region.end means its last line was
        // reached.
        if (line.next < 0 || position < line.next || (!counted_ && line.next >= region.end))
            break;
        s = line.next;
        ++index;
    }
    *start = s;
    return index;
}

qint64 TextView::lineStartIn(const Region& region, qint64 index) const
{
    index = std::clamp<qint64>(index, 0, std::max<qint64>(0, region.lines - 1));
    // Example: index 130 is 2 lines past checkpoint 2.
    return linesForward(region.checkpoints[size_t(index / kCheckpointEvery)], index % kCheckpointEvery);
}

qint64 TextView::lineStartOf(qint64 position) const
{
    position = std::clamp<qint64>(position, 0, length_);
    qint64 start = 0;
    lineIndexIn(regionHolding(position), position, &start);
    return start;
}

qint64 TextView::lineAfter(qint64 lineStart, qint64* end) const
{
    const Line line = lineFrom(std::clamp<qint64>(lineStart, 0, length_));
    if (end)
        *end = line.end;
    return line.next;
}

qint64 TextView::lineBefore(qint64 lineStart) const
{
    // The start of the line holding the unit just before this line; -1 at the text's start.
    return lineStart <= 0 ? -1 : lineStartOf(std::min(lineStart, length_) - 1);
}

qint64 TextView::linesForward(qint64 start, qint64 count) const
{
    for (; count > 0; --count) {
        const qint64 next = lineFrom(start).next;
        if (next < 0)
            break;
        start = next;
    }
    return start;
}

qint64 TextView::linesBack(qint64 start, qint64 count) const
{
    for (; count > 0; --count) {
        const qint64 before = lineBefore(start);
        if (before < 0)
            break;
        start = before;
    }
    return start;
}

qint64 TextView::lineOf(qint64 position) const
{
    // Line numbers exist only for counted texts; -1 otherwise.
    if (!counted_)
        return -1;
    qint64 start = 0;
    return lineIndexIn(whole_, std::clamp<qint64>(position, 0, length_), &start);
}

qint64 TextView::lineStart(qint64 line, qint64* end) const
{
    const qint64 start = counted_ ? lineStartIn(whole_, line) : 0;
    if (end)
        *end = lineFrom(start).end;
    return start;
}

int TextView::wrapWidthFor(bool withBar) const
{
    int width = contentsRect().width();
    if (withBar)
        width -= verticalScrollBar()->sizeHint().width();
    // In 1/64 pixel, after both margins; at least 64, one pixel.
    return std::max(64, (width - 2 * kMargin) * 64);
}

void TextView::relayout()
{
    // The bar policy set below can bring a resize event, which calls back here.
    if (relayingOut_)
        return;
    relayingOut_ = true;
    // Clamped since length_ may have shrunk.
    const qint64 oldTop = std::min(top_, length_);
    // Picks the strategy: exact line counts up to kExactUnits, regions above it.
    counted_ = length_ <= kExactUnits;
    segments_.clear();
    whole_ = Region();
    bool bar = barWanted_;
    wrapWidth_ = wrapWidthFor(bar);
    if (counted_) {
        // Wrapped as if the bar shows; only a text whose lines all fit is
        // wrapped again without it, and such a text is short.
        whole_ = wrap(0, true);
        if (bar && whole_.lines <= visibleLines()) {
            bar = false;
            wrapWidth_ = wrapWidthFor(false);
            whole_ = wrap(0, true);
        }
    }
    setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The same text stays at the top when the width changes.
    top_ = lineStartOf(oldTop);
    updateScrollBar();
    viewport()->update();
    relayingOut_ = false;
}

void TextView::setVerticalBarWanted(bool on)
{
    barWanted_ = on;
    relayout();
}

// ---- text and selection ---------------------------------------------------

void TextView::setSelection(qint64 anchor, qint64 position)
{
    anchor_ = std::clamp<qint64>(anchor, 0, length_);
    position_ = std::clamp<qint64>(position, 0, length_);
    viewport()->update();
}

QString TextView::selectedText() const
{
    return textRange(selectionStart(), selectionEnd());
}

void TextView::selectAll()
{
    setSelection(0, length_);
}

void TextView::copy() const
{
    const qint64 size = selectionEnd() - selectionStart();
    if (size <= 0)
        return;
    // Over kCopyLimit the clipboard is left alone and copyRefused, when set, is told.
    if (size > kCopyLimit) {
        if (copyRefused)
            copyRefused();
        return;
    }
    QApplication::clipboard()->setText(selectedText());
}

// ---- scrolling ------------------------------------------------------------

int TextView::visibleLines() const
{
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

int TextView::valueOf(qint64 top) const
{
    if (counted_) {
        qint64 start = 0;
        // A counted bar's value is the top line's index.
        return int(lineIndexIn(whole_, top, &start));
    }
    // A longer text's value is position / barStep_. Example: a text of 3e9 units gets barStep_ 3e9
    // / 2^30 + 1 = 3, so values stay near 1e9, within int.
    return int(top / barStep_);
}

void TextView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = visibleLines();
    if (counted_) {
        // lastTop_ is the top that puts the last line at the bottom of the view.
        lastTop_ = lineStartIn(whole_, std::max<qint64>(0, whole_.lines - visible));
    } else {
        lastTop_ = linesBack(lineStartOf(length_), visible - 1);
        // barStep_ grows with the text so the bar's values stay within kBarValues.
        barStep_ = length_ / kBarValues + 1;
    }
    top_ = std::min(top_, lastTop_);
    const bool wasRelayingOut = relayingOut_;
    // Set so that setRange and setValue do not reach barMoved as if the user had moved the bar.
    relayingOut_ = true;
    if (counted_) {
        bar->setRange(0, int(std::max<qint64>(0, whole_.lines - visible)));
        bar->setPageStep(visible);
        bar->setSingleStep(1);
    } else {
        // The page step spans the positions from lastTop_ to the end in bar units, and the single
        // step roughly one line's share of that.
        const int page = int(std::max<qint64>(1, (length_ - lastTop_) / barStep_));
        bar->setRange(0, valueOf(lastTop_));
        bar->setPageStep(page);
        bar->setSingleStep(std::max(1, page / visible));
    }
    bar->setValue(valueOf(top_));
    relayingOut_ = wasRelayingOut;
}

int TextView::topLine() const
{
    // A line index for a counted text, position / barStep_ for a longer one.
    return verticalScrollBar()->value();
}

void TextView::setTopLine(int value)
{
    verticalScrollBar()->setValue(value);
}

void TextView::setTop(qint64 lineStart)
{
    // Clamped so the view never scrolls past the last full page.
    top_ = std::clamp<qint64>(lineStart, 0, lastTop_);
    const bool was = relayingOut_;
    relayingOut_ = true;
    verticalScrollBar()->setValue(valueOf(top_));
    relayingOut_ = was;
    viewport()->update();
}

void TextView::scrollLines(qint64 count)
{
    // Counts past either end of the text stop there.
    setTop(count >= 0 ? linesForward(top_, count) : linesBack(top_, -count));
}

// The user moved the bar: counted lines go to that line, a longer text to
// the line holding the position the value stands for.
void TextView::barMoved(int value)
{
    // A value equal to the top's own leaves top_ where it is, instead of moving it to the start of
    // its bar step.
    if (relayingOut_ || value == valueOf(top_))
        return;
    QScrollBar* bar = verticalScrollBar();
    // At the maximum, lastTop_ is used exactly, since value * barStep_ rounds down.
    if (counted_)
        top_ = lineStartIn(whole_, value);
    else if (value >= bar->maximum())
        top_ = lastTop_;
    else
        top_ = std::min(lineStartOf(qint64(std::max(0, value)) * barStep_), lastTop_);
    viewport()->update();
}

// A longer text's bar steps by lines, as the counted one does.
void TextView::barAction(int action)
{
    if (counted_)
        return;
    qint64 lines = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: lines = 1; break;
    case QAbstractSlider::SliderSingleStepSub: lines = -1; break;
    case QAbstractSlider::SliderPageStepAdd: lines = visibleLines(); break;
    case QAbstractSlider::SliderPageStepSub: lines = -visibleLines(); break;
    default: return;
    }
    scrollLines(lines);
    // Setting the slider position overrides the bar's own step, as the value is taken from it
    // after this signal.
    verticalScrollBar()->setSliderPosition(valueOf(top_));
}

void TextView::ensureVisible(qint64 position)
{
    // Above the top, the line becomes the top; within the visible lines nothing moves; below them,
    // it becomes the bottom line.
    const qint64 line = lineStartOf(position);
    if (line < top_) {
        setTop(line);
        return;
    }
    qint64 s = top_;
    for (int k = 0; k < visibleLines(); ++k) {
        if (s == line)
            return;
        // Stops once the walk would pass the line, or at the text's end.
        const qint64 next = lineFrom(s).next;
        if (next < 0 || next > line)
            break;
        s = next;
    }
    setTop(linesBack(line, visibleLines() - 1));
}

// ---- drawing --------------------------------------------------------------

void TextView::setLineFormats(LineFormats formats)
{
    lineFormats_ = std::move(formats);
    viewport()->update();
}

QList<QTextLayout::FormatRange> TextView::lineFormats(qint64 start, qint64 end) const
{
    return lineFormats_ ? lineFormats_(start, end) : QList<QTextLayout::FormatRange>();
}

void TextView::layoutLine(QTextLayout& layout, const Line& line) const
{
    // Each line is laid out alone without wrapping; where it breaks was decided by lineFrom.
    layout.setText(textRange(line.start, line.end));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    if (l.isValid())
        l.setPosition(QPointF(0, 0));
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
    const qint64 selStart = selectionStart();
    const qint64 selEnd = selectionEnd();
    // The caret shows only with focus and an empty selection.
    const bool caret = hasFocus() && selStart == selEnd;

    qint64 start = top_;
    // Rows beyond those that fit whole draw the partly shown bottom line.
    const int shown = visibleLines() + 1;
    for (int row = 0; row <= shown; ++row) {
        const Line line = lineFrom(start);
        QTextLayout layout;
        layoutLine(layout, line);
        // The selection drawn last, over any colour.
        QList<QTextLayout::FormatRange> ranges = lineFormats(line.start, line.end);
        const qint64 a = std::max(selStart, line.start);
        const qint64 b = std::min(selEnd, line.end);
        // Offsets are relative to the line's start.
        if (b > a)
            ranges.append({int(a - line.start), int(b - a), selected});
        const QPointF origin(kMargin, kMargin + row * lineHeight_);
        layout.draw(&p, origin, ranges);
        // A position equal to next belongs to the next line, so the caret is drawn once.
        if (caret && position_ >= line.start && (line.next < 0 || position_ < line.next))
            layout.drawCursor(&p, origin, int(std::min(position_, line.end) - line.start));
        if (line.next < 0)
            break;
        start = line.next;
    }
}

// The position in a line nearest to x; the end of a wrapped line is the next
// line's start, so a position there stays on this line.
qint64 TextView::positionInLine(const Line& line, qreal x) const
{
    QTextLayout layout;
    layoutLine(layout, line);
    // Example: on a wrapped line "hello " whose next line starts at 6, a click past its end gives
    // 6 and is moved back to 5.
    const qint64 pos = line.start + layout.lineAt(0).xToCursor(x);
    if (line.next >= 0 && pos >= line.next && line.next > line.start)
        return line.next - 1;
    return std::min(pos, line.end);
}

// The caret's x within its line, kept as the column for vertical moves.
qreal TextView::xOf(qint64 position) const
{
    const Line line = lineFrom(lineStartOf(position));
    QTextLayout layout;
    layoutLine(layout, line);
    return layout.lineAt(0).cursorToX(int(std::min(position, line.end) - line.start));
}

qint64 TextView::positionAt(const QPoint& point) const
{
    const int y = point.y() - kMargin;
    // A click above the top margin picks the line before the top.
    const qint64 start = y < 0 ? linesBack(top_, 1) : linesForward(top_, y / lineHeight_);
    return positionInLine(lineFrom(start), point.x() - kMargin);
}

// ---- events ---------------------------------------------------------------

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool barOn = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    // A counted text needs the bar only when its lines outnumber the visible ones.
    const bool barNeeded = barWanted_ && (!counted_ || whole_.lines > visibleLines());
    // The text is wrapped again only when the width or the bar changes; otherwise only the bar's
    // range follows the new height.
    if (wrapWidthFor(barOn) != wrapWidth_ || barNeeded != barOn) {
        relayout();
    } else if (!relayingOut_) {
        relayingOut_ = true;
        updateScrollBar();
        relayingOut_ = false;
    }
}

void TextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // New advances first, then a rewrap with them.
        measureFont();
        relayout();
    }
}

void TextView::moveTo(qint64 position, bool keepAnchor)
{
    position_ = std::clamp<qint64>(position, 0, length_);
    // Without keepAnchor the selection collapses to the caret.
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
    // Each entry pairs a plain move with its selecting form; the selecting form keeps the anchor.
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
        const qint64 line = lineStartOf(position_);
        qint64 target = position_;
        qint64 toLine = line;
        bool vertical = false;
        switch (m.kind) {
        case Left: target = position_ > 0 ? position_ - 1 : 0; break;
        case Right: target = position_ < length_ ? position_ + 1 : length_; break;
        case Home: target = line; break;
        case End: target = lineFrom(line).end; break;
        case DocStart: target = 0; break;
        case DocEnd: target = length_; break;
        case Up: toLine = linesBack(line, 1); vertical = true; break;
        case Down: toLine = linesForward(line, 1); vertical = true; break;
        case PageUp: toLine = linesBack(line, visibleLines()); vertical = true; break;
        case PageDown: toLine = linesForward(line, visibleLines()); vertical = true; break;
        }
        if (vertical) {
            // The column is kept across vertical moves, so passing a short line does not lose it.
            if (desiredX_ < 0)
                desiredX_ = xOf(position_);
            target = positionInLine(lineFrom(toLine), desiredX_);
            // A page key moves the view with the caret, by as many lines.
            if (m.kind == PageUp)
                setTop(linesBack(top_, visibleLines()));
            else if (m.kind == PageDown)
                setTop(linesForward(top_, visibleLines()));
            const qreal keep = desiredX_;
            moveTo(target, extend);
            desiredX_ = keep;
        } else {
            moveTo(target, extend);
            // Any other move forgets the column.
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
    // Set only by a left press; mouse moves extend the selection only while it is set.
    dragging_ = true;
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const QPoint pt = event->position().toPoint();
    // Dragging past the edges scrolls a line at a time.
    if (pt.y() < 0)
        scrollLines(-1);
    else if (pt.y() > viewport()->height())
        scrollLines(1);
    // The anchor stays where the press put it; only the moving end follows.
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

// Counted lines scroll through the bar; a longer text by whole lines, as
// many as a counted one would.
void TextView::wheelEvent(QWheelEvent* event)
{
    if (counted_) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Partial deltas from fine-grained wheels are kept until they make a whole notch of
    // DefaultDeltasPerStep.
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        scrollLines(-qint64(notches) * QApplication::wheelScrollLines());
    event->accept();
}

bool TextView::eventFilter(QObject* watched, QEvent* event)
{
    // Wheel turns over a longer text's bar go through the same line stepping as turns over the
    // text.
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel && !counted_) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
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

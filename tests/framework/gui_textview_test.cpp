// The read-only text view that lays out only the lines in sight: where its
// lines wrap, finding any line and the line of any position, and selecting,
// copying and moving through a text of several megabytes by mouse and keys.

#include "gui_testwindow.h"

#include "framework/textview.h"
#include "support/hangbound.h"
#include "support/peakmemory.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <limits>

namespace {

// A text of any length made of one pattern repeated, as cheap to read at its
// end as at its start; it counts what the view read of it, and can be made
// shorter while shown.
class PatternSource : public fw::TextSource {
public:
    PatternSource(qint64 length, const QString& pattern) : length_(length), pattern_(pattern) {}
    qint64 length() const override { return length_; }
    void read(qint64 start, qint64 count, char16_t* out) const override
    {
        unitsRead += count;
        for (qint64 i = 0; i < count; ++i)
            out[i] = start + i < length_ ? Unit(start + i) : u' ';
    }
    char16_t Unit(qint64 position) const { return pattern_.at(qsizetype(position % pattern_.size())).unicode(); }
    QString Text(qint64 from, qint64 to) const
    {
        QString s;
        for (qint64 i = from; i < to; ++i)
            s += QChar(Unit(i));
        return s;
    }
    void Shorten(qint64 length) { length_ = length; }

    mutable qint64 unitsRead = 0;

private:
    qint64 length_;
    QString pattern_;
};

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(220, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, testsupport::kHangMs));
    }
    // The text of line k as it shows (no line end).
    QString Line(qint64 k)
    {
        qint64 end = 0;
        const qint64 start = view.lineStart(k, &end);
        return view.text().mid(start, end - start);
    }
    qreal WidthOf(const QString& s) { return QFontMetricsF(view.font()).horizontalAdvance(s); }
    qreal Room() { return view.viewport()->width() - 8; } // the view keeps a 4-pixel margin each side
    // The text a line shows, by its start.
    QString Shown(qint64 start)
    {
        qint64 end = 0;
        view.lineAfter(start, &end);
        return view.textRange(start, end);
    }
    // The line starting at `start` fits the width, broke only where it had
    // to, and the lines around it agree on where it starts.
    void ExpectAWrappedLine(qint64 start, const PatternSource& source)
    {
        qint64 end = 0;
        const qint64 next = view.lineAfter(start, &end);
        const QString line = view.textRange(start, end);
        EXPECT_EQ(line, source.Text(start, end)) << start;
        EXPECT_LE(WidthOf(QString(line).remove(QRegularExpression(" +$"))), Room() + 0.5) << start;
        if (next >= 0 && end == next && next % fw::TextView::kSegmentUnits != 0 && !line.contains(u' ')) {
            EXPECT_GT(WidthOf(line + QChar(source.Unit(end))), Room() - 0.5) << start;
        }
        EXPECT_EQ(view.lineStartOf(start), start);
        EXPECT_EQ(view.lineStartOf(end > start ? end - 1 : start), start);
        if (next >= 0) {
            EXPECT_EQ(view.lineBefore(next), start) << start;
        }
    }

    fw::TextView view;
};

// Every line starts where the one before ended, covers the text in order, and
// fits the width: broken after its last blank when it has one, anywhere
// otherwise, and only where the next character would not fit.
TEST_F(TextViewTest, LinesCoverTheTextAndFitTheWidth)
{
    QString words;
    for (int i = 0; i < 300; ++i)
        words += QStringLiteral("word%1 ").arg(i * 7919 % 1000);
    const QString noBlank = QString(2000, QChar('W')) + QString(2000, QChar('i'));
    const QString cases[] = {
        QString(), QStringLiteral("\n"), QStringLiteral("a\n\nb\n"), words, noBlank,
        words + "\n" + noBlank + "\n\n" + words,
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.left(40).toStdString());
        view.setText(text);
        QString joined;
        for (qint64 k = 0; k < view.lineCount(); ++k) {
            qint64 end = 0;
            const qint64 start = view.lineStart(k, &end);
            ASSERT_EQ(start, joined.size()) << "line " << k;
            const QString line = text.mid(start, end - start);
            joined += line;
            if (end < text.size() && text[end] == u'\n')
                joined += u'\n';
            EXPECT_EQ(view.lineOf(start), k);
            if (line.size() > 1) {
                EXPECT_LE(WidthOf(QString(line).remove(QRegularExpression(" +$"))), Room() + 0.5) << k;
            }
            // A line without blanks broke only because its next character would not fit.
            if (!line.contains(u' ') && end < text.size() && text[end] != u'\n') {
                EXPECT_GT(WidthOf(line + text[end]), Room() - 0.5) << k;
            }
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(view.lineOf(text.size()), view.lineCount() - 1);
    }
    // Words are never cut while a blank leaves room to break.
    view.setText(words);
    for (qint64 k = 0; k + 1 < view.lineCount(); ++k)
        EXPECT_TRUE(Line(k).endsWith(u' ')) << Line(k).toStdString();
}

// A narrower view wraps again and keeps the same text at the top.
TEST_F(TextViewTest, ResizingWrapsAgainAndKeepsTheTopText)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("%1 ").arg(i);
    view.setText(text);
    const qint64 wide = view.lineCount();
    view.setTopLine(int(wide / 2));
    const qint64 topStart = view.lineStart(view.topLine());
    view.resize(120, 300);
    EXPECT_GT(view.lineCount(), wide);
    EXPECT_LE(view.lineStart(view.topLine()), topStart);
    EXPECT_GT(view.lineStart(view.topLine() + 1), topStart);
}

// A text of several megabytes in one paragraph, as the character view shows a
// file: keys reach its end and selection copies the real text.
TEST_F(TextViewTest, KeysMouseSelectionAndCopyOnAMultiMegabyteParagraph)
{
    QString text(6 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(u'!' + int(i * 31 % 94));
    view.setText(text);
    view.setFocus();
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_GT(view.lineCount(), 100000);
    EXPECT_EQ(bar->maximum() + bar->pageStep(), view.lineCount());

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.position(), text.size());
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), text.right(2));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.lineOf(view.position()), view.lineCount() - 2);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.position(), 0);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(view.lineOf(view.position()), bar->pageStep());

    // A drag from the start of the second line shown to the middle of the fourth.
    view.setTopLine(5000);
    const int h = QFontMetricsF(view.font()).lineSpacing();
    const QPoint from(4, 4 + h + h / 2), to(view.viewport()->width() / 2, 4 + 3 * h + h / 2);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(view.selectionStart(), view.lineStart(5001));
    EXPECT_GT(view.selectionEnd(), view.lineStart(5003));
    EXPECT_LT(view.selectionEnd(), view.lineStart(5004));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              text.mid(view.selectionStart(), view.selectionEnd() - view.selectionStart()));

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // Painting the middle and the end shows their own lines.
    view.setTopLine(int(view.lineCount() / 2));
    EXPECT_FALSE(view.viewport()->grab().isNull());
}


// A text of 4 Gi characters in one paragraph, as the character view shows a
// large file: the first screen and, after Ctrl+End, the last line show at
// once, wrapped as any text, while only a few megabytes of it are read and
// memory stays small.
TEST_F(TextViewTest, AParagraphOfFourGiCharactersShowsItsFirstAndLastLinesAtOnce)
{
    const qint64 length = qint64(4) << 30;
    auto source = std::make_shared<PatternSource>(length, QStringLiteral("lorem ipsum dolor sit amet, "));
    const long before = testsupport::MarkPeakKb();
    view.setSource(source);
    view.setFocus();
    EXPECT_FALSE(view.linesCounted());
    EXPECT_EQ(view.length(), length);
    EXPECT_FALSE(view.viewport()->grab().isNull());

    // The first lines, from the text's start.
    qint64 start = 0;
    for (int k = 0; k < 20; ++k) {
        ExpectAWrappedLine(start, *source);
        start = view.lineAfter(start);
    }
    EXPECT_TRUE(Shown(0).startsWith(QStringLiteral("lorem ipsum ")));

    // Ctrl+End: the caret at the end, whose line is the last one shown.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.position(), length);
    const qint64 last = view.lineStartOf(length);
    qint64 end = 0;
    EXPECT_EQ(view.lineAfter(last, &end), -1);
    EXPECT_EQ(end, length);
    EXPECT_EQ(view.textRange(last, end), source->Text(last, length));
    EXPECT_EQ(view.topPosition(), view.lineStartOf(view.topPosition()));
    qint64 below = view.topPosition();
    int rows = 1;
    while (below != last && rows < 1000) {
        below = view.lineAfter(below);
        ++rows;
    }
    EXPECT_EQ(below, last);
    EXPECT_GE(rows, 10); // a whole screen of lines, the last at the bottom
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    for (qint64 s = view.topPosition(); s >= 0; s = view.lineAfter(s))
        ExpectAWrappedLine(s, *source);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), source->Text(last, length));
    EXPECT_FALSE(view.viewport()->grab().isNull());

    EXPECT_LT(source->unitsRead, qint64(64) << 20);
    EXPECT_LT(testsupport::StatusKb("VmHWM:") - before, 100 * 1024) << "kB";
}

// Lines are the same whichever way they are reached: from the start of the
// text, from a position far into it, or going back up. A run of characters
// without line ends is cut near each multiple of the segment grid, after the
// last blank shortly before it when there is one; lines with short
// paragraphs are never cut.
TEST_F(TextViewTest, AVeryLongTextWrapsTheSameWhereverItIsReached)
{
    const qint64 grid = fw::TextView::kSegmentUnits;
    enum Cut { AtTheGrid, AfterTheLastBlank, None };
    const struct {
        const char* what;
        QString pattern;
        Cut cut;
    } texts[] = {
        {"words, no line end", QStringLiteral("alpha beta gamma delta "), AfterTheLastBlank},
        {"no blank, no line end", QStringLiteral("WWiiMMllx"), AtTheGrid},
        {"short paragraphs", QStringLiteral("0A 1B 2C 3D 4E 5F 60 71 82 93 A4 B5 C6 D7 E8 F9 0A 1B 2C\n"), None},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.what);
        const qint64 length = fw::TextView::kExactUnits + 3 * grid + 12345;
        auto source = std::make_shared<PatternSource>(length, t.pattern);
        view.setSource(source);
        ASSERT_FALSE(view.linesCounted());
        for (const qint64 p : {qint64(0), qint64(1), grid - 1, grid, grid + 1, 7 * grid + 777, length - 1, length}) {
            const qint64 s = view.lineStartOf(p);
            qint64 end = 0;
            const qint64 next = view.lineAfter(s, &end);
            EXPECT_LE(s, p);
            EXPECT_TRUE(next < 0 ? p <= length : p < next) << p;
            // Going back up and down again gives the same lines.
            const qint64 before = view.lineBefore(s);
            if (s > 0) {
                ASSERT_GE(before, 0);
                EXPECT_EQ(view.lineAfter(before), s) << p;
                ExpectAWrappedLine(before, *source);
            }
            ExpectAWrappedLine(s, *source);
        }
        for (const qint64 g : {grid, 5 * grid}) {
            qint64 cut = g;
            while (t.cut == AfterTheLastBlank && source->Unit(cut - 1) != u' ')
                --cut;
            if (t.cut == None) {
                // The lines there are those of the paragraph holding it.
                qint64 s = g;
                while (source->Unit(s - 1) != u'\n')
                    --s;
                while (view.lineAfter(s) >= 0 && view.lineAfter(s) <= g)
                    s = view.lineAfter(s);
                EXPECT_EQ(view.lineStartOf(g), s);
                continue;
            }
            EXPECT_EQ(view.lineStartOf(cut), cut) << g;
            EXPECT_EQ(view.lineAfter(view.lineBefore(cut)), cut) << g;
            EXPECT_GT(cut, g - 256);
        }
        // The lines from before a grid position reach past it exactly as
        // lineStartOf finds them there.
        qint64 s = view.lineStartOf(grid - 2000);
        while (s >= 0 && s < grid + 2000) {
            EXPECT_EQ(view.lineStartOf(s), s);
            s = view.lineAfter(s);
        }
    }
}

// The scroll bar of a very long text follows positions; its arrows, the
// wheel and the page keys move whole lines.
TEST_F(TextViewTest, AVeryLongTextScrollsByLinesAndByTheBar)
{
    const qint64 length = qint64(1) << 40;
    auto source = std::make_shared<PatternSource>(length, QStringLiteral("the quick brown fox jumps over the lazy dog "));
    view.setSource(source);
    view.setFocus();
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);

    bar->setValue(bar->maximum() / 2);
    const qint64 middle = view.topPosition();
    EXPECT_NEAR(double(middle) / double(length), 0.5, 0.001);
    EXPECT_EQ(view.lineStartOf(middle), middle);

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.topPosition(), view.lineAfter(middle));
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(view.topPosition(), middle);

    const QPointF at(20, 20);
    QWheelEvent down(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    qint64 expected = middle;
    for (int k = 0; k < QApplication::wheelScrollLines(); ++k)
        expected = view.lineAfter(expected);
    EXPECT_EQ(view.topPosition(), expected);

    const qint64 top = view.topPosition();
    view.setSelection(top, top);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_GT(view.topPosition(), top);
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(view.topPosition(), top);

    bar->setValue(bar->maximum());
    EXPECT_EQ(view.lineAfter(view.lineStartOf(length)), -1);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(0);
    EXPECT_EQ(view.topPosition(), 0);
}

// Copy takes the real text across the view's reads, and says no, through
// its hook, to a selection too long for the clipboard.
TEST_F(TextViewTest, CopyAcrossReadsAndRefusedPastItsLimit)
{
    const qint64 length = qint64(4) << 30;
    auto source = std::make_shared<PatternSource>(length, QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"));
    view.setSource(source);
    int refused = 0;
    view.copyRefused = [&] { ++refused; };
    for (const qint64 boundary : {qint64(64) << 10, qint64(1) << 20, length - 70000}) {
        view.setSelection(boundary - 300, boundary + 69000);
        QApplication::clipboard()->clear();
        view.copy();
        const QString copied = QApplication::clipboard()->text();
        EXPECT_EQ(copied.size(), 69300) << boundary;
        EXPECT_TRUE(copied == source->Text(boundary - 300, boundary + 69000)) << boundary;
    }
    EXPECT_EQ(refused, 0);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    view.selectAll();
    EXPECT_EQ(view.selectionEnd() - view.selectionStart(), length);
    view.copy();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(view.selectedText().isEmpty());
}

// Lengths up to the largest position: the first and last lines read right
// and every step of the arithmetic stays in range.
TEST_F(TextViewTest, LengthsUpToTheLargestPosition)
{
    for (const qint64 length : {qint64(1) << 40, qint64(1) << 62, std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(length);
        auto source = std::make_shared<PatternSource>(length, QStringLiteral("xy z."));
        view.setSource(source);
        view.setFocus();
        ExpectAWrappedLine(0, *source);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view.position(), length);
        const qint64 last = view.lineStartOf(length);
        EXPECT_EQ(view.lineAfter(last), -1);
        ExpectAWrappedLine(last, *source);
        ExpectAWrappedLine(view.lineBefore(last), *source);
        QTest::keyClick(&view, Qt::Key_Right);
        EXPECT_EQ(view.position(), length);
        QTest::keyClick(&view, Qt::Key_Up);
        QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(view.selectedText().size(), 1);
        QScrollBar* bar = view.verticalScrollBar();
        EXPECT_EQ(bar->value(), bar->maximum());
        bar->setValue(bar->maximum() - 1);
        EXPECT_LT(view.topPosition(), last);
        EXPECT_FALSE(view.viewport()->grab().isNull());
    }
}

// A text that becomes shorter while shown (a file truncated): the view ends
// where the text now ends, and goes on working.
TEST_F(TextViewTest, FollowsATextThatBecameShorter)
{
    for (const qint64 length : {qint64(10) << 20, qint64(1) << 32}) {
        SCOPED_TRACE(length);
        auto source = std::make_shared<PatternSource>(length, QStringLiteral("abc def "));
        view.setSource(source);
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        view.selectAll();
        source->Shorten(1000);
        // The view learns it when it next reads the text: near its start,
        // which the wrapping read first and no longer keeps.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 8);
        view.scrollLines(-3);
        EXPECT_FALSE(view.viewport()->grab().isNull());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.length() == 1000; }, testsupport::kHangMs));
        EXPECT_LE(view.position(), 1000);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view.position(), 1000);
        EXPECT_EQ(view.lineAfter(view.lineStartOf(1000)), -1);
        view.selectAll();
        EXPECT_EQ(view.selectedText(), source->Text(0, 1000));
        EXPECT_FALSE(view.viewport()->grab().isNull());
    }
}

} // namespace

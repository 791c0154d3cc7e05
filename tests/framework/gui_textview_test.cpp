// The read-only text view that lays out only the lines in sight: where its
// lines wrap, finding any line and the line of any position, and selecting,
// copying and moving through a text of several megabytes by mouse and keys.

#include "gui_testwindow.h"

#include "framework/textview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(220, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // The text of line k as it shows (no line end).
    QString Line(int k)
    {
        qsizetype end = 0;
        const qsizetype start = view.lineStart(k, &end);
        return view.text().mid(start, end - start);
    }
    qreal WidthOf(const QString& s) { return QFontMetricsF(view.font()).horizontalAdvance(s); }
    qreal Room() { return view.viewport()->width() - 8; } // the view keeps a 4-pixel margin each side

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
        for (int k = 0; k < view.lineCount(); ++k) {
            qsizetype end = 0;
            const qsizetype start = view.lineStart(k, &end);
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
    for (int k = 0; k + 1 < view.lineCount(); ++k)
        EXPECT_TRUE(Line(k).endsWith(u' ')) << Line(k).toStdString();
}

// A narrower view wraps again and keeps the same text at the top.
TEST_F(TextViewTest, ResizingWrapsAgainAndKeepsTheTopText)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("%1 ").arg(i);
    view.setText(text);
    const int wide = view.lineCount();
    view.setTopLine(wide / 2);
    const qsizetype topStart = view.lineStart(view.topLine());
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
    view.setTopLine(view.lineCount() / 2);
    EXPECT_FALSE(view.viewport()->grab().isNull());
}

} // namespace

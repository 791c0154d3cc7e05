// The hierarchical list: rows added during ExpandRow become children,
// collapsing removes them, clicks and double-clicks in the framework's order,
// cell painting with the handler's colour.

#include "gui_testwindow.h"

#include "framework/picture.h"
#include "support/hangbound.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One list on a plain window, 300 x 200, two columns ("100%,0"), rows 16 high.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new fw::Window(QStringLiteral("ListWindow"));
        window->ApplyRecord(guitest::WindowRecord(320, 220, QStringLiteral("Lists")));
        list = window->AddControl<fw::Listbox>(QStringLiteral("List"));
        list->ApplyRecord(guitest::ControlRecord("Listbox", QStringLiteral("List"), 10, 10, 300, 200, "LTRB")
                              .Int("ColumnCount", 2)
                              .Str("ColumnWidths", QStringLiteral("100%,0"))
                              .Int("DefaultRowHeight", 16)
                              .Bool("Hierarchical", true));
        window->Build();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testsupport::kHangMs));
    }
    void TearDown() override { window->Close(); }

    // The folder rule of the program: children named after their parent.
    void addChildrenOnExpand()
    {
        list->ExpandRow = [this](int row) {
            log << QStringLiteral("expand %1").arg(row);
            const QString parent = list->Cell(row, 0);
            list->AddRow(parent + QStringLiteral("1"));
            list->SetCell(list->LastIndex(), 1, parent);
            list->AddFolder(parent + QStringLiteral("2/"));
            list->SetCell(list->LastIndex(), 1, parent);
        };
        list->CollapseRow = [this](int row) { log << QStringLiteral("collapse %1 %2").arg(row).arg(list->ListCount()); };
    }

    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << QString(list->RowDepth(r), QLatin1Char(' ')) + list->Cell(r, 0);
        return out;
    }

    QPoint rowPoint(int row, int x = 60) const
    {
        return QPoint(x, row * 16 + 8);
    }
    QWidget* viewport() const { return list->view()->viewport(); }

    fw::Window* window = nullptr;
    fw::Listbox* list = nullptr;
    QStringList log;
};

} // namespace

TEST_F(ListTest, RowsAddedDuringExpandRowBecomeThatRowsChildren)
{
    addChildrenOnExpand();
    list->AddFolder("a/");
    list->AddRow("b");
    list->AddFolder("c/");
    EXPECT_EQ(list->LastIndex(), 2);

    list->SetListIndex(2); // "c/" selected; rows inserted above it move it down
    list->SetExpanded(0, true);
    EXPECT_EQ(rows(), (QStringList{"a/", " a/1", " a/2/", "b", "c/"}));
    EXPECT_EQ(list->LastIndex(), 2);
    EXPECT_EQ(list->Cell(2, 1), QStringLiteral("a/"));
    EXPECT_EQ(list->ListIndex(), 4);
    EXPECT_TRUE(list->Expanded(0));

    // A child folder opens one level deeper still; the last row too.
    list->SetExpanded(2, true);
    list->SetExpanded(6, true);
    EXPECT_EQ(rows(), (QStringList{"a/", " a/1", " a/2/", "  a/2/1", "  a/2/2/", "b", "c/", " c/1", " c/2/"}));
    EXPECT_EQ(list->LastIndex(), 8);

    // Collapsing removes every row under it, before CollapseRow is raised.
    log.clear();
    list->SetExpanded(0, false);
    EXPECT_EQ(rows(), (QStringList{"a/", "b", "c/", " c/1", " c/2/"}));
    EXPECT_EQ(log, QStringList{"collapse 0 5"});
    EXPECT_EQ(list->ListIndex(), 2);
    // Opened again, it is listed afresh.
    list->SetExpanded(0, true);
    EXPECT_EQ(rows(), (QStringList{"a/", " a/1", " a/2/", "b", "c/", " c/1", " c/2/"}));

    // An expansion that adds nothing leaves the row expanded and empty.
    list->ExpandRow = [](int) {};
    list->SetExpanded(2, true);
    EXPECT_TRUE(list->Expanded(2));
    EXPECT_EQ(list->ListCount(), 7);

    // Plain rows do not expand; out-of-range rows are ignored.
    list->SetExpanded(1, true);
    list->SetExpanded(99, true);
    EXPECT_FALSE(list->Expanded(1));

    // Removing a folder row takes its children along.
    list->RemoveRow(4);
    EXPECT_EQ(rows(), (QStringList{"a/", " a/1", " a/2/", "b"}));

    list->DeleteAllRows();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(list->LastIndex(), -1);
    EXPECT_EQ(list->Cell(0, 0), QString());
}

TEST_F(ListTest, AHandlerThatReplacesAllRowsDuringExpansionAddsTopLevelRows)
{
    list->AddFolder("a/");
    list->ExpandRow = [this](int) {
        list->DeleteAllRows();
        list->AddRow("x");
        list->AddFolder("y/");
    };
    list->SetExpanded(0, true);
    EXPECT_EQ(rows(), (QStringList{"x", "y/"}));
    EXPECT_EQ(list->LastIndex(), 1);
}

TEST_F(ListTest, TheFirstClickOfADoubleClickRaisesCellClickBeforeDoubleClick)
{
    list->AddRow("one");
    list->AddRow("two");
    list->AddRow("three");
    list->CellClick = [this](int row, int column, int x, int y) {
        log << QStringLiteral("CellClick %1 %2 selected %3").arg(row).arg(column).arg(list->ListIndex());
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LT(y, 16);
        return false;
    };
    list->DoubleClick = [this] { log << QStringLiteral("DoubleClick selected %1").arg(list->ListIndex()); };
    list->Change = [this] { log << QStringLiteral("Change %1").arg(list->ListIndex()); };

    guitest::DoubleClick(viewport(), rowPoint(1));
    EXPECT_EQ(log, (QStringList{"CellClick 1 0 selected -1", "Change 1", "DoubleClick selected 1"}));

    // A CellClick handler that returns true keeps the list from selecting.
    log.clear();
    list->CellClick = [this](int row, int, int, int) {
        log << QStringLiteral("CellClick %1").arg(row);
        return true;
    };
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    EXPECT_EQ(log, QStringList{"CellClick 2"});
    EXPECT_EQ(list->ListIndex(), 1);

    // Below the last row: nothing is selected, no cell is clicked.
    log.clear();
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(8));
    EXPECT_EQ(log, QStringList{"Change -1"});
}

// The platform reports two quick presses a few pixels apart as a double-click
// even across a row boundary, or after a press on a disclosure triangle: it
// counts only on the row whose first click raised CellClick; otherwise the
// second press is a click on its own row.
TEST_F(ListTest, ADoubleClickCountsOnlyOnTheRowOfItsFirstClick)
{
    list->AddRow("one");
    list->AddRow("two");
    list->AddFolder("three/");
    list->CellClick = [this](int row, int, int, int) {
        log << QStringLiteral("CellClick %1").arg(row);
        return false;
    };
    list->DoubleClick = [this] { log << QStringLiteral("DoubleClick"); };
    list->ExpandRow = [this](int row) { log << QStringLiteral("expand %1").arg(row); };

    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    EXPECT_EQ(log, (QStringList{"CellClick 0", "CellClick 1"}));
    EXPECT_EQ(list->ListIndex(), 1);

    log.clear();
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(2, 6));
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    EXPECT_EQ(log, (QStringList{"expand 2", "CellClick 2"}));
    EXPECT_EQ(list->ListIndex(), 2);

    // On the row of its first click it is a double-click as ever.
    log.clear();
    guitest::DoubleClick(viewport(), rowPoint(0));
    EXPECT_EQ(log, (QStringList{"CellClick 0", "DoubleClick"}));
}

TEST_F(ListTest, AClickOnTheDisclosureTriangleExpandsAndCollapses)
{
    addChildrenOnExpand();
    list->AddFolder("a/");
    int clicks = 0;
    list->CellClick = [&](int, int, int, int) {
        ++clicks;
        return false;
    };
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0, 6));
    EXPECT_EQ(rows(), (QStringList{"a/", " a/1", " a/2/"}));
    // The child folder's triangle is one indent further right.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(2, 16 + 6));
    EXPECT_EQ(list->ListCount(), 5);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0, 6));
    EXPECT_EQ(rows(), QStringList{"a/"});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(log, (QStringList{"expand 0", "expand 2", "collapse 0 1"}));
}

TEST_F(ListTest, CellTextPaintColoursTheTextWithItsForeColor)
{
    QFont big;
    list->SetTextSize(14);
    list->AddRow("XXXXXXXX");
    list->AddRow("XXXXXXXX");
    list->AddRow("XXXXXXXX");
    std::vector<int> painted;
    list->CellTextPaint = [&](fw::Graphics& g, int row, int column, int x, int y) {
        painted.push_back(row * 10 + column);
        if (row == 1)
            g.setForeColor(fw::Color(0xFF0000));
        return false;
    };
    bool backgroundAsked = false;
    list->CellBackgroundPaint = [&](fw::Graphics&, int, int) {
        backgroundAsked = true;
        return false;
    };
    const QImage image = viewport()->grab().toImage();
    auto countRed = [&](int row) {
        int red = 0;
        for (int y = row * 16; y < row * 16 + 16; ++y) {
            for (int x = 0; x < 200; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++red;
            }
        }
        return red;
    };
    EXPECT_GT(countRed(1), 10);
    EXPECT_EQ(countRed(0), 0);
    EXPECT_EQ(countRed(2), 0);
    EXPECT_TRUE(backgroundAsked);
    // Column 1 is 0 pixels wide: never painted.
    for (int p : painted)
        EXPECT_EQ(p % 10, 0);
}

TEST_F(ListTest, ColumnWidthsByPixelsPercentAndRest)
{
    const int width = viewport()->width();
    struct Case {
        const char* widths;
        int first, second;
    };
    const Case cases[] = {
        {"100%,0", width, 0},
        {"300", 300, std::max(0, width - 300)},
        {"50%,50%", width / 2, width / 2},
        {"", width / 2, width / 2},
        {"40,*", 40, width - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widths);
        list->SetColumnWidths(QString::fromLatin1(c.widths));
        EXPECT_EQ(list->ColumnWidth(0), c.first);
        EXPECT_EQ(list->ColumnWidth(1), c.second);
    }
}

TEST_F(ListTest, TwentyThousandRowsAtTheTopAndUnderAnExpandedRow)
{
    list->AddFolder("top/");
    list->AddRow("last");
    list->ExpandRow = [this](int) {
        for (int i = 0; i < 20000; ++i) {
            list->AddRow(QString::number(i));
            list->SetCell(list->LastIndex(), 1, QStringLiteral("top/"));
        }
    };
    list->SetExpanded(0, true);
    ASSERT_EQ(list->ListCount(), 20002);
    EXPECT_EQ(list->Cell(1, 0), QStringLiteral("0"));
    EXPECT_EQ(list->Cell(20000, 0), QStringLiteral("19999"));
    EXPECT_EQ(list->Cell(20000, 1), QStringLiteral("top/"));
    EXPECT_EQ(list->Cell(20001, 0), QStringLiteral("last"));
    EXPECT_EQ(list->RowDepth(20000), 1);
    // The scroll range covers every row once the burst of rows is over.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->view()->verticalScrollBar()->maximum(), 20002 * 16 - viewport()->height());
    list->SetScrollPosition(10000);
    EXPECT_EQ(list->ScrollPosition(), 10000);
    list->SetExpanded(0, false);
    EXPECT_EQ(list->ListCount(), 2);
}

TEST_F(ListTest, RowsRemovedOrCollapsedDuringAnExpansionKeepTheChildrenInPlace)
{
    list->AddFolder("a/");
    list->AddRow("b");
    list->AddFolder("c/");
    list->AddRow("d");
    // "c/" expands while the handler first removes "b" above it.
    list->ExpandRow = [this](int row) {
        list->RemoveRow(1);
        list->AddRow(QStringLiteral("child of %1").arg(row));
    };
    list->SetExpanded(2, true);
    EXPECT_EQ(rows(), (QStringList{"a/", "c/", " child of 2", "d"}));

    // A handler that removes the row it expands adds top-level rows after that.
    list->ExpandRow = [this](int row) {
        list->AddRow("first");
        list->RemoveRow(row);
        list->AddRow("second");
    };
    list->SetExpanded(0, true);
    EXPECT_EQ(rows(), (QStringList{"c/", " child of 2", "d", "second"}));
}

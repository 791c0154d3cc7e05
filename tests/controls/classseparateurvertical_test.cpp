/*
 * Exercises the vertical splitter that resizes two side-by-side rectangles. SplitHost builds a
 * left pane, the 6-pixel splitter and a right pane, wires both panes into the splitter and counts
 * MouseDragPersonnel calls. A drag starts with Event_MouseDown, which records where the bar was
 * grabbed and the right pane's right edge. Each DragTo then places the bar at pointer minus grab
 * offset and resizes both panes, or leaves everything in place when a pane would be 100 pixels
 * wide or less. The last tests cover real mouse events, the hover cursor, missing neighbours and
 * an empty image canvas.
 */
#include "app/testapp.h"
#include "controls/canvasavecimage.h"
#include "controls/classseparateurvertical.h"
#include "framework/controls.h"
#include "framework/nilobject.h"
#include "framework/window.h"
#include "support/hangbound.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Left pane 0..300, splitter 300..306, right pane 306..606.
class SplitHost : public fw::Window {
public:
    SplitHost() : fw::Window(QStringLiteral("SplitHost")) {}

    fw::Rectangle* gauche = nullptr;
    fw::Rectangle* droit = nullptr;
    ClassSeparateurVertical* separateur = nullptr;
    // Incremented by the splitter's MouseDragPersonnel callback and compared with the number of
    // moves made.
    int drags = 0;

protected:
    void Layout() override
    {
        SetWidth(700);
        SetHeight(200);
    }
    void CreateControls() override
    {
        gauche = AddControl<fw::Rectangle>(QStringLiteral("Gauche"));
        gauche->SetBounds(0, 10, 300, 100);
        separateur = AddControl<ClassSeparateurVertical>(QStringLiteral("CanvasSeparateur"));
        separateur->SetBounds(300, 40, 6, 25);
        droit = AddControl<fw::Rectangle>(QStringLiteral("Droit"));
        droit->SetBounds(306, 10, 300, 100);
        // The splitter needs both neighbours. Without the right one, Event_MouseDown throws;
        // without the left one, DragTo throws, as CursorAndNilNeighbours checks.
        separateur->RectControlGauche = gauche;
        separateur->RectControlDroit = droit;
        separateur->MouseDragPersonnel = [this] { ++drags; };
    }
};

// The four horizontal numbers a drag can change, compared field by field at each step.
struct Geometry {
    int splitterLeft, leftWidth, rightLeft, rightWidth;
};

Geometry Read(const SplitHost& h)
{
    return {h.separateur->Left(), h.gauche->Width(), h.droit->Left(), h.droit->Width()};
}

} // namespace

TEST(ClassSeparateurVertical, DragLimitsAndSnapBack)
{
    testapp::AppFolder folder;
    auto* host = new SplitHost();
    host->Build();
    ClassSeparateurVertical& s = *host->separateur;

    // Grab 2 pixels into the bar.
    EXPECT_TRUE(s.Event_MouseDown(2, 5));
    EXPECT_EQ(s.XClique, 2);
    // 606 is the right pane's right edge, 306 + 300, which stays fixed through every step below.
    EXPECT_EQ(s.LargeurTotale, 606);

    struct Step { const char* what; int pointerX; Geometry expected; };
    // First step worked through: pointer 103 minus grab offset 2 puts the bar at 101, so the left
    // pane is 101 wide, and the right pane starts at 101 + 6 = 107 and is 606 - 107 = 499 wide.
    // Pointer 102 would leave a 100-wide left pane and is refused. Pointer 502 gives bar 500 and a
    // 100-wide right pane, also refused. Pointers 700 and 0 give 698 and -2, refused rather than
    // clamped.
    const Step steps[] = {
        {"101 on the left is accepted", 103, {101, 101, 107, 499}},
        {"100 on the left is refused: back against the left pane", 102, {101, 101, 107, 499}},
        {"a normal step", 252, {250, 250, 256, 350}},
        {"101 on the right is accepted", 501, {499, 499, 505, 101}},
        {"100 on the right is refused", 502, {499, 499, 505, 101}},
        {"an overshoot is not clamped to the limit", 700, {499, 499, 505, 101}},
        {"nor is one to the left", 0, {499, 499, 505, 101}},
    };
    int drags = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        s.DragTo(step.pointerX);
        const Geometry g = Read(*host);
        EXPECT_EQ(g.splitterLeft, step.expected.splitterLeft);
        EXPECT_EQ(g.leftWidth, step.expected.leftWidth);
        EXPECT_EQ(g.rightLeft, step.expected.rightLeft);
        EXPECT_EQ(g.rightWidth, step.expected.rightWidth);
        EXPECT_EQ(g.rightLeft + g.rightWidth, 606); // the right edge never moves
        EXPECT_EQ(host->drags, ++drags);             // raised once per step, accepted or not
    }
    // Only horizontal geometry changes.
    EXPECT_EQ(host->gauche->Left(), 0);
    EXPECT_EQ(host->gauche->Top(), 10);
    EXPECT_EQ(host->droit->Height(), 100);
    EXPECT_EQ(s.Top(), 40);
    EXPECT_EQ(s.Width(), 6);
    host->Close();
}

TEST(ClassSeparateurVertical, RealMouseDrag)
{
    testapp::AppFolder folder;
    auto* host = new SplitHost();
    host->Build();
    // The real mouse events below go to the shown window, so it is waited on until exposed.
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, testsupport::kHangMs));
    ClassSeparateurVertical& s = *host->separateur;

    // A click without movement leaves everything in place.
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_EQ(s.Left(), 300);
    EXPECT_EQ(host->gauche->Width(), 300);
    EXPECT_EQ(host->drags, 0);

    // Press 3 pixels in, move 50 pixels left.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(3, 10));
    // Pointer at -47 in the bar's coordinates: 300 + (-47 - 3) = 250 for the bar's new left edge.
    QTest::mouseMove(&s, QPoint(3 - 50, 10));
    EXPECT_EQ(host->drags, 1);
    EXPECT_EQ(s.Left(), 250);
    EXPECT_EQ(host->gauche->Width(), 250);
    EXPECT_EQ(host->droit->Left(), 256);
    EXPECT_EQ(host->droit->Width(), 350);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(3, 10));
    host->Close();
}

TEST(ClassSeparateurVertical, CursorAndNilNeighbours)
{
    testapp::AppFolder folder;
    auto* host = new SplitHost();
    host->Build();
    ClassSeparateurVertical& s = *host->separateur;
    // Entering the bar is what sets the horizontal split cursor.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&s, &enter);
    EXPECT_EQ(s.MouseCursor(), Qt::SplitHCursor);

    s.RectControlDroit = nullptr;
    EXPECT_THROW(s.Event_MouseDown(1, 1), fw::NilObjectException);
    s.RectControlDroit = host->droit;
    s.RectControlGauche = nullptr;
    // Without the left pane a mouse down still succeeds; the missing pane is only reached, and the
    // exception raised, at the drag.
    EXPECT_TRUE(s.Event_MouseDown(1, 1));
    EXPECT_THROW(s.DragTo(200), fw::NilObjectException);
    host->Close();
}

TEST(CanvasAvecImage, StartsEmpty)
{
    CanvasAvecImage canvas(nullptr);
    EXPECT_EQ(canvas.ImageFond, nullptr);
    EXPECT_EQ(canvas.NbImagesEnLargeur, 0);
    EXPECT_EQ(canvas.NbImagesEnHauteur, 0);
    EXPECT_EQ(canvas.ClassName(), QByteArray("Canvas"));
}

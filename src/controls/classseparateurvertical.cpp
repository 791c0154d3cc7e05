/*
 * Moves the boundary between two neighbouring controls. Mouse-down stores the grab offset and the
 * right control's right edge; each drag step moves the bar under the pointer and resizes both
 * controls only when each keeps over 100 pixels, else returns the bar to the left control's right
 * edge.
 */
#include "controls/classseparateurvertical.h"

#include "framework/nilobject.h"

ClassSeparateurVertical::ClassSeparateurVertical(QWidget* parent) : fw::Canvas(parent) {}

ClassSeparateurVertical::~ClassSeparateurVertical() = default;

bool ClassSeparateurVertical::Event_MouseDown(int x, int)
{
    XClique = x;
    const fw::RectControl& droit = *fw::NotNil(RectControlDroit.data());
    // Fixed for the whole drag, so both controls always span the same width.
    LargeurTotale = droit.Left() + droit.Width();
    return true;
}

void ClassSeparateurVertical::Event_MouseDrag(int, int)
{
    DragTo(MouseX());
}

void ClassSeparateurVertical::DragTo(int pointerX)
{
    fw::RectControl& gauche = *fw::NotNil(RectControlGauche.data());
    fw::RectControl& droit = *fw::NotNil(RectControlDroit.data());

    // Pointer at x 300, grabbed 4 pixels in: the bar's left becomes 296.
    SetLeft(pointerX - XClique);
    const int wl = Left() - gauche.Left();
    const int wr = LargeurTotale - (Left() + Width());
    if (wl > 100 && wr > 100) {
        gauche.SetWidth(Left() - gauche.Left());
        droit.SetLeft(Left() + Width());
        droit.SetWidth(LargeurTotale - (Left() + Width()));
    } else {
        // Refused: back against the left neighbour, where the last accepted step left it.
        SetLeft(gauche.Left() + gauche.Width());
    }
    if (MouseDragPersonnel)
        MouseDragPersonnel();
}

void ClassSeparateurVertical::Event_MouseEnter()
{
    SetMouseCursor(fw::Cursors::SplitterEastWest);
}

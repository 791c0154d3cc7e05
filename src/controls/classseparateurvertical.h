#pragma once

#include "framework/canvas.h"

#include <QPointer>

#include <functional>

// A vertical bar dragged sideways to move the boundary between the control on
// its left and the one on its right; the two share a fixed total width and a
// drag never leaves either of them 100 pixels wide or narrower.
class ClassSeparateurVertical : public fw::Canvas {
    Q_OBJECT
public:
    explicit ClassSeparateurVertical(QWidget* parent);
    ~ClassSeparateurVertical() override;

    QPointer<fw::RectControl> RectControlGauche;
    QPointer<fw::RectControl> RectControlDroit;
    int XClique = 0;       // grab point, from the splitter's left edge
    int LargeurTotale = 0; // right edge of RectControlDroit at mouse-down

    // Raised after every drag step, accepted or refused.
    std::function<void()> MouseDragPersonnel;

    bool Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseEnter() override;

    // One drag step with the pointer at window x (what a MouseDrag does).
    void DragTo(int pointerX);
};

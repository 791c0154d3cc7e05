#pragma once

#include "framework/canvas.h"
#include "framework/picture.h"

#include <functional>

// A picture button with an "on" and an "off" look, flipped at every mouse-down.
// The owner sets ImageFond in its Open_Individuel handler; each look is the
// face drawn through one of the two shared resource masks.
class ClassBouton : public fw::Canvas {
    Q_OBJECT
public:
    explicit ClassBouton(QWidget* parent);
    ~ClassBouton() override;

    fw::PicturePtr ImageFond;
    fw::PicturePtr ImageFondMasqueOn;
    fw::PicturePtr ImageFondMasqueOff;
    bool EtatBouton = false;

    // Raised when the control opens, before anything is drawn.
    std::function<void()> Open_Individuel;
    // Raised on every mouse-down, after the look has flipped.
    std::function<void()> MouseDown_Individuel;

    void DessinBoutonOn();
    void DessinBoutonOff();

    void Event_Open() override;
    bool Event_MouseDown(int x, int y) override;

private:
    void DrawLook(const fw::PicturePtr& mask, bool on);
};

#pragma once

#include "framework/canvas.h"
#include "framework/picture.h"

// The contact sheet's canvas: the whole sheet picture (which may be taller
// than the canvas) and the counts of its last drawing.
class CanvasAvecImage : public fw::Canvas {
    Q_OBJECT
public:
    explicit CanvasAvecImage(QWidget* parent) : fw::Canvas(parent) {}

    fw::PicturePtr ImageFond;
    int NbImagesEnLargeur = 0;
    int NbImagesEnHauteur = 0;
};

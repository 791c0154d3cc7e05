#pragma once

#include "framework/canvas.h"
#include "framework/picture.h"

#include <memory>

namespace contactsheet {
class Sheet;
}

// The contact sheet's canvas: the sheet installed last (taller than the
// canvas, drawn a row at a time as rows come into sight) and the counts of
// its grid.
class CanvasAvecImage : public fw::Canvas {
    Q_OBJECT
public:
    explicit CanvasAvecImage(QWidget* parent) : fw::Canvas(parent) {}

    std::shared_ptr<contactsheet::Sheet> ImageFond;
    int NbImagesEnLargeur = 0;
    int NbImagesEnHauteur = 0;
};

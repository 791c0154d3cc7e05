#pragma once

#include <QSize>

// Fitting a picture into a rectangle: one scale factor for both directions so
// the whole picture fits, centred in the free direction. Double arithmetic,
// one operation at a time, offsets and sizes rounded up to the next pixel.

struct FitResult {
    double s = 0;      // target pixels per source pixel
    int x = 0;         // top-left corner of the scaled picture in the target
    int y = 0;
    int dW = 0;        // size of the scaled picture (may exceed the target by a pixel)
    int dH = 0;
    bool valid = false; // false when a side is below 1: nothing to draw
};

// pW x pH picture into a cW x cH target.
FitResult ComputeFit(int pW, int pH, int cW, int cH);

// The size that the fitting gives a picture in a side x side square; an
// empty size when there is nothing to fit.
QSize FittedSize(QSize picture, int side);

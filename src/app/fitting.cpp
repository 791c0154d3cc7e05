/*
 * Scales a picture into a target by one factor from the tighter direction, centring it with
 * offsets and a drawn size rounded up to whole pixels; FittedSize keeps only the size for a
 * square.
 */
#include "app/fitting.h"

#include <cmath>

FitResult ComputeFit(int pW, int pH, int cW, int cH)
{
    FitResult r;
    // A side of zero would make every ratio infinite: nothing to fit.
    if (pW < 1 || pH < 1 || cW < 1 || cH < 1)
        return r;

    const double pw = pW, ph = pH, cw = cW, ch = cH;
    const double rW = pw / cw;
    const double rH = ph / ch;
    // Example: 200x100 into 100x100 gives rW 2 and rH 1, so s = 0.5; my = |100-200|/2 = 50 source
    // pixels, which gives y 25 and a drawn size of 100x50.
    const double s = rW < rH ? ch / ph : cw / pw;

    double mx = 0;
    if (cw > pw * s)
        mx = std::fabs(pw - (cw / s)) / 2;
    double my = 0;
    if (ch > ph * s)
        my = std::fabs(ph - (ch / s)) / 2;

    const double x = std::ceil(mx * s);
    const double y = std::ceil(my * s);

    const double usedW = (pw + mx > cw / s) ? std::ceil((cw / s) - mx) : pw;
    const double usedH = (ph + my > ch / s) ? std::ceil((ch / s) - my) : ph;

    r.s = s;
    r.x = int(x);
    r.y = int(y);
    r.dW = int(std::ceil(usedW * s));
    r.dH = int(std::ceil(usedH * s));
    r.valid = true;
    return r;
}

QSize FittedSize(QSize picture, int side)
{
    const FitResult fit = ComputeFit(picture.width(), picture.height(), side, side);
    if (!fit.valid)
        return QSize();
    return QSize(fit.dW, fit.dH);
}

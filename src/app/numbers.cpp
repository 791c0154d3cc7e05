/*
 * Converts parsed text and doubles to 32-bit integers with clamping, and bounds the sizes derived
 * from the font-size setting.
 */
#include "app/numbers.h"

#include "framework/text.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

int DoubleToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    // The largest Int32 converts to a double exactly, so 3e9 and infinity return it instead of
    // reaching an out-of-range cast.
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

int ValInt32(const QString& text)
{
    return DoubleToInt32(fw::Val(text));
}

int DrawnTextSize(int fontSize)
{
    return std::clamp(fontSize, 0, kLargestDrawnSize);
}

int RowHeightForFontSize(int fontSize)
{
    // In 64 bits: 4 more than the largest Int32 would overflow.
    return int(std::clamp<qint64>(qint64(fontSize) + 4, 1, kLargestDrawnSize));
}

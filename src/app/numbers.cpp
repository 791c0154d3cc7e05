#include "app/numbers.h"

#include "framework/text.h"

#include <cmath>
#include <limits>

int DoubleToInt32(double v)
{
    if (std::isnan(v))
        return 0;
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

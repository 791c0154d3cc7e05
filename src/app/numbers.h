#pragma once

#include <QString>

// The number at the start of a text (the framework's Val) as a 32-bit
// integer: fraction dropped, clamped to the Int32 range, 0 when it spells none.
int ValInt32(const QString& text);

// A double as a 32-bit integer: truncated toward zero and clamped; NaN gives 0.
int DoubleToInt32(double value);

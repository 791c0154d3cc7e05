#pragma once

#include <QString>

// The number at the start of a text (the framework's Val) as a 32-bit
// integer: fraction dropped, clamped to the Int32 range, 0 when it spells none.
int ValInt32(const QString& text);

// A double as a 32-bit integer: truncated toward zero and clamped; NaN gives 0.
int DoubleToInt32(double value);

// Sizes drawn from the font-size setting, which a hand-edited preferences
// file may set to any Int32; the setting itself keeps its value.
inline constexpr int kLargestDrawnSize = 1024;
// The text size handed to controls: 0 (the system size) and up.
int DrawnTextSize(int fontSize);
// The folder lists' row height, which is also their row icons' size: the
// font size + 4, at least 1.
int RowHeightForFontSize(int fontSize);

#pragma once

// Text functions with the framework's names and counting rules.
//
// Positions and lengths count QString characters (UTF-16 units) from 1, the
// same units a text field's selection uses, so a position found here can be
// turned into a selection start by subtracting 1. Every search is
// case-sensitive: file names are.

#include <QString>

namespace fw {

// Field n (from 1) of s cut at every sep; "" for n < 1 or past the last field.
// An empty sep leaves s as one field.
QString NthField(const QString& s, const QString& sep, int n);
// Number of fields of s cut at sep: occurrences + 1 (so "" has 1 field).
int CountFields(const QString& s, const QString& sep);

// Position (from 1) of the first find in s, 0 when absent or find is empty.
int InStr(const QString& s, const QString& find);
// The same, searching from position start (below 1 counts as 1).
int InStr(int start, const QString& s, const QString& find);

// From position start (from 1) to the end, or length characters of it.
// A start below 1 counts as 1; a negative length means to the end.
QString Mid(const QString& s, int start);
QString Mid(const QString& s, int start, int length);
// The first or last n characters; "" for n <= 0, all of s for n >= Len(s).
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
int Len(const QString& s);

// Every find replaced by replacement, left to right, without overlap.
// An empty find changes nothing.
QString ReplaceAll(const QString& s, const QString& find, const QString& replacement);

// The number that s begins with (blanks skipped; sign, decimals, exponent), 0 when none.
double Val(const QString& s);
// Decimal text; a double with an integral value prints without decimals.
QString Str(int value);
QString Str(qint64 value);
QString Str(double value);
// Upper-case hexadecimal without leading zeros; a negative value prints as
// its 32-bit two's complement.
QString Hex(int value);
// The character of a Unicode code point; "" for a code that names none.
QString Chr(int code);
// The code point of the first character, 0 for "".
int Asc(const QString& s);

// The platform line end: "\n".
QString EndOfLine();

} // namespace fw

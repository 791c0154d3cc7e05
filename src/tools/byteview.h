#pragma once

// The two byte views of a file as plain text: the character view ("." for
// every byte outside 32..127) and the hexadecimal view (two digits and a
// separator per byte, 16 bytes a line in two groups of 8). Each text is
// written into a buffer sized in advance, so a multi-megabyte file costs one
// allocation.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace fw {
class BinaryStream;
}

namespace byteview {

QString CharacterText(const char* data, qsizetype size);
inline QString CharacterText(const QByteArray& bytes) { return CharacterText(bytes.constData(), bytes.size()); }

// separator follows every byte's two digits; three more close each group of
// 8, and each complete line of 16 ends with "\n". It may be empty or hold two
// UTF-16 units (a code above U+FFFF).
QString HexText(const char* data, qsizetype size, const QString& separator);
// The separator as the view takes it: the character of that code (nothing
// for a code that names no character).
QString HexText(const QByteArray& bytes, int separatorCode);

// Every byte from the stream's position to its end.
QByteArray ReadAll(fw::BinaryStream& stream);

// The plain formatters, a chunk at a time into a buffer the caller sized
// (CharacterLength / HexLength of the whole): each writes the text of `size`
// bytes at `out` and returns the end of what it wrote. For the hexadecimal
// text every chunk but the last holds a multiple of 16 bytes, so lines and
// groups fall as in the whole text.
char16_t* WriteCharacterText(const char* data, qsizetype size, char16_t* out);
char16_t* WriteHexText(const char* data, qsizetype size, QStringView separator, char16_t* out);
inline qsizetype CharacterLength(qsizetype size) { return size; }
qsizetype HexLength(qsizetype size, qsizetype separatorUnits);

// The longest text a view takes (1 GiB of UTF-16): a character view of a file
// up to 512 MiB, a hexadecimal view of one up to about 150 MiB.
constexpr qsizetype kMaxViewUnits = qsizetype(512) * 1024 * 1024;

// The view's text of every byte from the stream's position to its end, read
// and formatted a chunk at a time into one text sized from the stream's
// length. Nothing when the text would be longer than maxUnits (known from the
// length before anything is read, or found while reading a growing file).
std::optional<QString> CharacterTextOf(fw::BinaryStream& stream, qsizetype maxUnits = kMaxViewUnits);
std::optional<QString> HexTextOf(fw::BinaryStream& stream, int separatorCode, qsizetype maxUnits = kMaxViewUnits);

} // namespace byteview

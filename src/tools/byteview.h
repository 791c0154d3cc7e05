#pragma once

// The two byte views of a file as plain text: the character view ("." for
// every byte outside 32..127) and the hexadecimal view (two digits and a
// separator per byte, 16 bytes a line in two groups of 8). Each text is
// written into a buffer sized in advance, so a multi-megabyte file costs one
// allocation.

#include <QByteArray>
#include <QString>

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

} // namespace byteview

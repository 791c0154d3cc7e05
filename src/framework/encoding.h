#pragma once

// Text encodings.
//
// File names and shell output are bytes. DecodeBytes reads them as UTF-8 and
// never loses one: each byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC80..U+DCFF, and EncodeBytes turns it back into the same byte.
// A name that is not valid UTF-8 therefore survives a trip through a QString
// and still names its own file.

#include <QByteArray>
#include <QString>

namespace fw {

enum class TextEncoding { UTF8, MacRoman };

QString DecodeBytes(const QByteArray& bytes);
QByteArray EncodeBytes(const QString& text);
// True when bytes are valid UTF-8 (nothing escaped on decoding).
bool IsValidUtf8(const QByteArray& bytes);

// What Mac Roman cannot hold becomes this character.
inline constexpr char MacRomanSubstitute = '?';

// The text in Mac Roman (through iconv "MACINTOSH"), composed to NFC first so
// a decomposed accent becomes its Mac Roman letter; one MacRomanSubstitute per
// character Mac Roman lacks (and per undecodable byte).
QByteArray ToMacRoman(const QString& text);
QString FromMacRoman(const QByteArray& bytes);

QByteArray EncodeText(const QString& text, TextEncoding encoding);
QString DecodeText(const QByteArray& bytes, TextEncoding encoding);

} // namespace fw

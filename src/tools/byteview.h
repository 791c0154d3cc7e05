#pragma once

// The two byte views of a file as plain text: the character view ("." for
// every byte outside 32..127) and the hexadecimal view (two digits and a
// separator per byte, 16 bytes a line in two groups of 8), whole for short
// byte strings, and read from a file a part at a time for the views.

#include "framework/outputbound.h"
#include "framework/textview.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace fw {
class BinaryStream;
using BinaryStreamPtr = std::unique_ptr<BinaryStream>;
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
// (one unit a byte / HexLength of the chunk): each writes the text of `size`
// bytes at `out` and returns the end of what it wrote. For the hexadecimal
// text every chunk but the last holds a multiple of 16 bytes, so lines and
// groups fall as in the whole text.
char16_t* WriteCharacterText(const char* data, qsizetype size, char16_t* out);
char16_t* WriteHexText(const char* data, qsizetype size, QStringView separator, char16_t* out);
// Units of the hexadecimal text of `size` bytes; nothing when that many do
// not fit in 64 bits (files past about 10^18 bytes).
std::optional<qint64> HexLength(qint64 size, qint64 separatorUnits);

// Where a view reads a file's bytes, when they come into sight.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // The file's size when it was opened, and now.
    virtual qint64 Length() const = 0;
    virtual qint64 LengthNow() const = 0;
    // Up to count bytes from offset: fewer where the file now ends.
    virtual QByteArray ReadAt(qint64 offset, qint64 count) = 0;
    // The file holds more than Length: its bytes were read up to a bound.
    virtual bool Cut() const { return false; }
};
// Reads through the stream, which it keeps open (a read, never a mapping:
// a file shortened meanwhile only reads short). A file whose size reads 0
// (those of /proc and /sys) may still hold bytes, and no size says where
// they end: it is read to its end at once, keeping up to `bound` bytes.
std::unique_ptr<ByteReader> StreamReader(fw::BinaryStreamPtr stream, qint64 bound = fw::kOutputBound);

// The texts of the two views, formatted from the file's bytes a part at a
// time as the view asks for them. The text covers the bytes the file had
// when it was opened; where it has since been shortened, the text ends
// there.
class CharacterSource : public fw::TextSource {
public:
    explicit CharacterSource(std::unique_ptr<ByteReader> bytes);
    qint64 length() const override { return bytes_; }
    void read(qint64 start, qint64 count, char16_t* out) const override;
    // The bytes the text covers, and whether the file holds more.
    qint64 BytesShown() const { return shown_; }
    bool Partial() const { return reader_ && reader_->Cut(); }

private:
    std::unique_ptr<ByteReader> reader_;
    qint64 shown_ = 0;
    mutable qint64 bytes_ = 0;
};

class HexSource : public fw::TextSource {
public:
    HexSource(std::unique_ptr<ByteReader> bytes, const QString& separator);
    qint64 length() const override;
    void read(qint64 start, qint64 count, char16_t* out) const override;
    qint64 FileBytes() const { return fileBytes_; }
    // The bytes the text covers: all of them, unless their text would be
    // longer than 64-bit positions count; then as many whole lines as fit.
    qint64 BytesShown() const { return shown_; }
    // The file holds more than the text covers.
    bool Partial() const { return shown_ < fileBytes_ || (reader_ && reader_->Cut()); }

private:
    std::unique_ptr<ByteReader> reader_;
    QString separator_;
    qint64 perLine_ = 0;  // units of a complete line, its line end included
    qint64 fileBytes_ = 0;
    qint64 shown_ = 0;
    mutable qint64 bytes_ = 0;
    mutable std::vector<char16_t> lines_;
};

} // namespace byteview

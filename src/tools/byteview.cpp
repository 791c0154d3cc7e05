#include "tools/byteview.h"

#include "framework/largepages.h"
#include "framework/streams.h"
#include "framework/text.h"

#include <array>
#include <cstring>

namespace byteview {

namespace {

// Upper-case digits of every byte value, two UTF-16 units each.
const std::array<char16_t, 512>& HexPairs()
{
    static const std::array<char16_t, 512> pairs = [] {
        std::array<char16_t, 512> t{};
        const char* digits = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            t[size_t(2 * b)] = char16_t(digits[b >> 4]);
            t[size_t(2 * b + 1)] = char16_t(digits[b & 15]);
        }
        return t;
    }();
    return pairs;
}

// The common case, a one-unit separator, written without inner loops.
char16_t* WriteLineOneSep(char16_t* out, const unsigned char* in, qsizetype count, char16_t s,
                          const char16_t* pairs)
{
    for (qsizetype j = 0; j < count; ++j) {
        const char16_t* pair = pairs + 2 * in[j];
        out[0] = pair[0];
        out[1] = pair[1];
        out[2] = s;
        out += 3;
        if (j == 7 || j == 15) {
            out[0] = s;
            out[1] = s;
            out[2] = s;
            out += 3;
        }
    }
    if (count == 16)
        *out++ = u'\n';
    return out;
}

char16_t* WriteLineAnySep(char16_t* out, const unsigned char* in, qsizetype count, const char16_t* s,
                          qsizetype sep, const char16_t* pairs)
{
    for (qsizetype j = 0; j < count; ++j) {
        const char16_t* pair = pairs + 2 * in[j];
        *out++ = pair[0];
        *out++ = pair[1];
        const int repeat = (j == 7 || j == 15) ? 4 : 1;
        for (int r = 0; r < repeat; ++r)
            for (qsizetype k = 0; k < sep; ++k)
                *out++ = s[k];
    }
    if (count == 16)
        *out++ = u'\n';
    return out;
}

} // namespace

qsizetype HexLength(qsizetype size, qsizetype sep)
{
    const qsizetype perLine = 16 * (2 + sep) + 6 * sep + 1;
    const qsizetype rest = size % 16;
    return (size / 16) * perLine + rest * (2 + sep) + (rest >= 8 ? 3 * sep : 0);
}

char16_t* WriteCharacterText(const char* data, qsizetype size, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = in[i];
        out[i] = (c >= 32 && c <= 127) ? char16_t(c) : u'.';
    }
    return out + size;
}

char16_t* WriteHexText(const char* data, qsizetype size, QStringView separator, char16_t* out)
{
    const qsizetype sep = separator.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(separator.utf16());
    const char16_t* pairs = HexPairs().data();
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; i += 16) {
        const qsizetype count = std::min<qsizetype>(16, size - i);
        out = sep == 1 ? WriteLineOneSep(out, in + i, count, s[0], pairs)
                       : WriteLineAnySep(out, in + i, count, s, sep, pairs);
    }
    return out;
}

QString CharacterText(const char* data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    WriteCharacterText(data, size, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QString HexText(const char* data, qsizetype size, const QString& separator)
{
    QString text(HexLength(size, separator.size()), Qt::Uninitialized);
    char16_t* out = WriteHexText(data, size, separator, reinterpret_cast<char16_t*>(text.data()));
    Q_ASSERT(out == reinterpret_cast<char16_t*>(text.data()) + text.size());
    Q_UNUSED(out);
    return text;
}

QString HexText(const QByteArray& bytes, int separatorCode)
{
    return HexText(bytes.constData(), bytes.size(), fw::Chr(separatorCode));
}

QByteArray ReadAll(fw::BinaryStream& stream)
{
    QByteArray bytes;
    const qint64 known = stream.Length() - stream.Position();
    if (known > 0)
        bytes.reserve(known);
    // Read to the end rather than to Length: a file that grows meanwhile
    // still shows every byte that was read.
    // Chunks of the stream's own buffer size: each is copied once into place.
    while (!stream.Eof())
        bytes.append(stream.Read(fw::detail::FileReader::BufferSize));
    return bytes;
}

namespace {

// A multiple of 16 bytes, so hexadecimal lines never straddle two chunks.
constexpr qint64 kChunk = 1024 * 1024;

template <class Length, class Write>
std::optional<QString> FormatChunks(fw::BinaryStream& stream, qsizetype maxUnits, Length length, Write write)
{
    const qint64 known = std::max<qint64>(0, stream.Length() - stream.Position());
    if (length(known) > maxUnits)
        return std::nullopt;
    QString text(length(known), Qt::Uninitialized);
    fw::AdviseLargePages(text.data(), size_t(text.size()) * sizeof(QChar));
    qsizetype written = 0;
    qsizetype bytes = 0;
    while (!stream.Eof()) {
        const QByteArray chunk = stream.Read(kChunk);
        if (chunk.isEmpty())
            break;
        bytes += chunk.size();
        const qsizetype needed = length(bytes);
        if (needed > maxUnits)
            return std::nullopt;
        if (needed > text.size()) // the file grew while it was read
            text.resize(std::min(maxUnits, std::max(needed, 2 * text.size())));
        char16_t* base = reinterpret_cast<char16_t*>(text.data());
        written = write(chunk.constData(), chunk.size(), base + written) - base;
        // A short chunk was the end: a part of a line never follows it.
        if (chunk.size() < kChunk)
            break;
    }
    text.truncate(written);
    return text;
}

} // namespace

std::optional<QString> CharacterTextOf(fw::BinaryStream& stream, qsizetype maxUnits)
{
    return FormatChunks(stream, maxUnits, CharacterLength, WriteCharacterText);
}

std::optional<QString> HexTextOf(fw::BinaryStream& stream, int separatorCode, qsizetype maxUnits)
{
    const QString separator = fw::Chr(separatorCode);
    return FormatChunks(
        stream, maxUnits, [&](qsizetype size) { return HexLength(size, separator.size()); },
        [&](const char* data, qsizetype size, char16_t* out) { return WriteHexText(data, size, separator, out); });
}

} // namespace byteview

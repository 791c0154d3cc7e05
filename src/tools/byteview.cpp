/*
 * Turns bytes into the text of the character view and the hexadecimal view, whole or a block at a
 * time. A 512-unit digit table feeds the two line writers, and WriteHexText hands them 16 bytes a
 * line. HexLength gives the exact length of that text, so HexText allocates once. Every byte
 * source is a ByteReader: StreamByteReader seeks and reads on demand, and ReadAtOnce keeps a
 * size-0 stream in memory. CharacterSource and HexSource read blocks through the reader on each
 * read call, lower their mutable byte count when a read comes back short, and fill whatever they
 * could not write with blanks.
 */
#include "tools/byteview.h"

#include "framework/streams.h"
#include "framework/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace byteview {

namespace {

// Upper-case digits of every byte value, two UTF-16 units each.
const std::array<char16_t, 512>& HexPairs()
{
    // Built once, on the first call. Byte b's digits sit at 2b and 2b+1: for 0xA7, entries 334 and
    // 335 hold 'A' and '7'.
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
        // After the 8th and the 16th byte, three more separators close the group. With " " a full
        // line is 16*3 + 6 units plus "\n", which is 55 units and matches HexLineUnits(1).
        if (j == 7 || j == 15) {
            out[0] = s;
            out[1] = s;
            out[2] = s;
            out += 3;
        }
    }
    // Only a full line gets "\n". A short last line ends with its separators.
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
        // Four copies at a group's end: the one that follows every byte, plus the three that close
        // the group.
        const int repeat = (j == 7 || j == 15) ? 4 : 1;
        for (int r = 0; r < repeat; ++r)
            for (qsizetype k = 0; k < sep; ++k)
                *out++ = s[k];
    }
    if (count == 16)
        *out++ = u'\n';
    return out;
}

// The length of a whole line of 16 bytes with a separator of `sep` units.
constexpr qint64 HexLineUnits(qint64 sep)
{
    // Worked values: an empty separator gives 33 units, one unit gives 55, two units give 77.
    return 16 * (2 + sep) + 6 * sep + 1;
}

} // namespace

std::optional<qint64> HexLength(qint64 size, qint64 sep)
{
    // Two units is the most a separator can hold, as for a code above U+FFFF.
    if (size < 0 || sep < 0 || sep > 2)
        return std::nullopt;
    const qint64 perLine = HexLineUnits(sep);
    const qint64 rest = size % 16;
    qint64 body = 0;
    qint64 total = 0;
    // A short last line takes 2+sep units per byte, plus 3*sep once it holds 8 or more bytes,
    // because its first group is closed. For 20 bytes with sep 1: 55 + 4*3 = 67. Either step
    // overflowing gives nothing.
    if (__builtin_mul_overflow(size / 16, perLine, &body)
        || __builtin_add_overflow(body, rest * (2 + sep) + (rest >= 8 ? 3 * sep : 0), &total))
        return std::nullopt;
    return total;
}

char16_t* WriteCharacterText(const char* data, qsizetype size, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = in[i];
        // Codes 32 to 127 inclusive are shown as themselves. Every other byte becomes ".".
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
    // Every chunk but the last holds 16 bytes. A one-unit separator takes the writer without inner
    // loops.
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
    // The length is computed before writing, so the writer fills the string exactly, as the
    // assertion checks.
    QString text(qsizetype(HexLength(size, separator.size()).value_or(0)), Qt::Uninitialized);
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
    // Only a capacity hint. A size of 0 or less reserves nothing.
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

// Bytes read and formatted at a time: a multiple of 16, so that hexadecimal
// lines never straddle two reads.
constexpr qint64 kBlockBytes = 256 * 1024;

class StreamByteReader : public ByteReader {
public:
    // The size is fixed at opening and clamped at 0. LengthNow asks the stream again on each call.
    explicit StreamByteReader(fw::BinaryStreamPtr stream)
        : stream_(std::move(stream)), length_(std::max<qint64>(0, stream_->Length()))
    {
    }
    qint64 Length() const override { return length_; }
    qint64 LengthNow() const override { return stream_->Length(); }
    QByteArray ReadAt(qint64 offset, qint64 count) override
    {
        // Every read seeks first, so blocks can be asked for in any order.
        stream_->SetPosition(offset);
        return stream_->Read(count);
    }

private:
    fw::BinaryStreamPtr stream_;
    qint64 length_;
};

// A file read at once: its bytes up to the bound, whatever becomes of it.
class MemoryByteReader : public ByteReader {
public:
    MemoryByteReader(QByteArray bytes, bool cut) : bytes_(std::move(bytes)), cut_(cut) {}
    qint64 Length() const override { return bytes_.size(); }
    qint64 LengthNow() const override { return bytes_.size(); }
    QByteArray ReadAt(qint64 offset, qint64 count) override
    {
        // An offset outside the bytes, or a count of zero or less, gives an empty array.
        if (offset < 0 || offset >= bytes_.size() || count <= 0)
            return {};
        return bytes_.mid(offset, std::min<qint64>(count, bytes_.size() - offset));
    }
    bool Cut() const override { return cut_; }

private:
    QByteArray bytes_;
    bool cut_;
};

// Up to bound bytes of the stream, read to its end; whether more followed.
std::unique_ptr<ByteReader> ReadAtOnce(fw::BinaryStream& stream, qint64 bound)
{
    QByteArray bytes;
    // In the stream's own chunks, so a short file takes no more memory than it holds.
    while (bytes.size() <= bound && !stream.Eof())
        bytes.append(stream.Read(std::min<qint64>(fw::detail::FileReader::BufferSize, bound + 1 - bytes.size())));
    const bool cut = bytes.size() > bound;
    if (cut)
        bytes.truncate(bound);
    // Gives back capacity left over from the chunked appends.
    bytes.squeeze();
    return std::make_unique<MemoryByteReader>(std::move(bytes), cut);
}

void Blanks(char16_t* from, char16_t* to)
{
    std::fill(from, to, u' ');
}

// A read came back short: the file ends there now, or before (a read past the
// end gives nothing, the file's size says where it is).
qint64 EndAfterShortRead(const ByteReader& reader, qint64 known, qint64 readEnd)
{
    // The smallest of the three values. With known 100, a read ending at 60 and a size now of 80,
    // the result is 60.
    return std::min({known, readEnd, std::max<qint64>(0, reader.LengthNow())});
}

} // namespace

std::unique_ptr<ByteReader> StreamReader(fw::BinaryStreamPtr stream, qint64 bound)
{
    if (!stream)
        return nullptr;
    // A size of 0 says nothing of the contents, so the stream is read in full here. A negative
    // bound counts as 0.
    if (stream->Length() == 0)
        return ReadAtOnce(*stream, std::max<qint64>(0, bound));
    return std::make_unique<StreamByteReader>(std::move(stream));
}

// Both counts start at the size at opening. shown_ stays fixed, and bytes_ can only shrink after
// short reads.
CharacterSource::CharacterSource(std::unique_ptr<ByteReader> bytes)
    : reader_(std::move(bytes)), shown_(reader_ ? reader_->Length() : 0), bytes_(shown_)
{
}

void CharacterSource::read(qint64 start, qint64 count, char16_t* out) const
{
    qint64 done = 0;
    while (done < count) {
        const qint64 at = start + done;
        // At most kBlockBytes per read. Nothing is asked past bytes_, so those positions get
        // blanks.
        const qint64 want = std::min(count - done, kBlockBytes);
        const qint64 ask = at < bytes_ ? std::min(want, bytes_ - at) : 0;
        const QByteArray got = ask > 0 ? reader_->ReadAt(at, ask) : QByteArray();
        // A short read lowers bytes_, so later length() calls report the shorter text.
        if (got.size() < ask)
            bytes_ = EndAfterShortRead(*reader_, bytes_, at + got.size());
        WriteCharacterText(got.constData(), got.size(), out + done);
        done += got.size();
        // Fewer bytes than wanted means the text ends here, and the rest of out is blanked.
        if (got.size() < want)
            break;
    }
    Blanks(out + done, out + count);
}

HexSource::HexSource(std::unique_ptr<ByteReader> bytes, const QString& separator)
    : reader_(std::move(bytes)), separator_(separator)
{
    const qint64 sep = separator_.size();
    perLine_ = HexLineUnits(sep);
    fileBytes_ = reader_ ? reader_->Length() : 0;
    // When the full text would overflow, only as many whole lines as 64-bit positions can count
    // are shown, at 16 bytes a line.
    shown_ = HexLength(fileBytes_, sep) ? fileBytes_ : std::numeric_limits<qint64>::max() / perLine_ * 16;
    bytes_ = shown_;
}

qint64 HexSource::length() const
{
    return HexLength(bytes_, separator_.size()).value_or(0);
}

void HexSource::read(qint64 start, qint64 count, char16_t* out) const
{
    const qint64 end = start + count;
    // A line of perLine_ units covers 16 bytes, so this maps a text position to its line.
    qint64 line = start / perLine_;
    qint64 at = start;
    while (at < end) {
        const qint64 lines = std::min(kBlockBytes / 16, (end - 1) / perLine_ - line + 1);
        const qint64 firstByte = line * 16;
        const qint64 ask = firstByte < bytes_ ? std::min(lines * 16, bytes_ - firstByte) : 0;
        const QByteArray got = ask > 0 ? reader_->ReadAt(firstByte, ask) : QByteArray();
        if (got.size() < ask)
            bytes_ = EndAfterShortRead(*reader_, bytes_, firstByte + got.size());
        // Sized for full lines; the last line can be shorter.
        lines_.resize(size_t(lines * perLine_));
        const qint64 units = WriteHexText(got.constData(), got.size(), separator_, lines_.data()) - lines_.data();
        const qint64 blockStart = line * perLine_;
        // Only the part of the block inside [at, end) is copied. When start falls mid-line, the
        // copy begins partway in.
        const qint64 copyEnd = std::min(end, blockStart + units);
        if (copyEnd > at) {
            std::memcpy(out + (at - start), lines_.data() + (at - blockStart), size_t(copyEnd - at) * sizeof(char16_t));
            at = copyEnd;
        }
        // Fewer units than full lines means the bytes ran out in this block.
        if (units < lines * perLine_) // the text ends in this block
            break;
        line += lines;
    }
    Blanks(out + (at - start), out + count);
}

} // namespace byteview

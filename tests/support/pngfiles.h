#pragma once

// PNG files made byte by byte, to say what a reader must not take at its
// word: chunks that claim more than the file holds, an icon holding a PNG,
// pixels cut where a file still being written ends. Header only.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

namespace testsupport {

// An opaque picture of one colour, as photos are, by the image writer.
inline QByteArray PngBytes(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray BigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A whole chunk: its length, type, data and check.
inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    return BigEndian32(quint32(data.size())) + body + BigEndian32(quint32(crc));
}

inline const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The signature and header of an 8-bit RGB picture.
inline QByteArray PngStart(quint32 width, quint32 height, bool interlaced = false)
{
    const QByteArray ihdr = BigEndian32(width) + BigEndian32(height) + QByteArray("\x08\x02\x00\x00", 4)
        + char(interlaced ? 1 : 0);
    return kPngSignature + PngChunk("IHDR", ihdr);
}

// Rows as a PNG's pixel chunk holds them, packed; `finished` or cut where
// they end, as a file still being written.
inline QByteArray PngPixels(const QByteArray& raw, bool finished)
{
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    QByteArray packed(int(deflateBound(&z, uLong(raw.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&z, finished ? Z_FINISH : Z_SYNC_FLUSH), finished ? Z_STREAM_END : Z_OK);
    packed.truncate(int(z.total_out));
    deflateEnd(&z);
    return PngChunk("IDAT", packed);
}

// A whole opaque picture of one colour, `extra` chunks between its header and
// its pixels.
inline QByteArray PngWith(int width, int height, QColor colour, const QByteArray& extra = QByteArray())
{
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < width; ++x) {
            raw += char(colour.red());
            raw += char(colour.green());
            raw += char(colour.blue());
        }
    }
    return PngStart(quint32(width), quint32(height)) + extra + PngPixels(raw, true) + PngChunk("IEND", {});
}

// A 64 x 64 header, then a chunk of `type` whose length claims `claim` bytes
// and a few bytes of it: the file ends there.
inline QByteArray PngClaiming(const char* type, quint32 claim)
{
    return PngStart(64, 64) + BigEndian32(claim) + QByteArray(type, 4) + QByteArray(16, 'x');
}

// A Windows icon holding one PNG picture, as icon files do for their large
// sizes.
inline QByteArray IconHolding(const QByteArray& png)
{
    const auto le16 = [](int v) {
        QByteArray b(2, '\0');
        b[0] = char(v & 0xFF);
        b[1] = char((v >> 8) & 0xFF);
        return b;
    };
    const auto le32 = [&](quint32 v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); };
    return le16(0) + le16(1) + le16(1) // reserved, icon, one picture
        + QByteArray("\x40\x40\x00\x00", 4) + le16(1) + le16(32) // 64 x 64, planes, bits
        + le32(quint32(png.size())) + le32(6 + 16) + png;
}

// The metadata chunks a picture may carry, and one no reader knows.
inline const char* const kMetadataChunks[] = {"tEXt", "zTXt", "iTXt", "sCAL", "pCAL", "sPLT", "iCCP", "eXIf", "prVt"};


} // namespace testsupport

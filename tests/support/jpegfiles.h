#pragma once

// JPEG pictures written row by row with libjpeg, which the image writer
// cannot make (four components, a picture larger than any held in memory),
// and the hostile ones made from them: a frame header that claims another
// size, a scan repeated thousands of times. Header only, so the benchmarks
// use it too; link JPEG::JPEG.

#include <QByteArray>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

struct JpegShape {
    int width = 0;
    int height = 0;
    int components = 3; // 1 grey, 3 colour, 4 CMYK, any other number no colours at all
    bool progressive = false;
    int quality = 75;
};

// Row y of a picture: width x components bytes.
using JpegRow = std::function<void(int y, unsigned char* row)>;

namespace jpegdetail {

struct Error {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] inline void Fail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Error*>(cinfo->err)->jump, 1);
}

// libjpeg jumps back here on a fault: nothing with a destructor in between.
inline bool Compress(jpeg_compress_struct* cinfo, const JpegShape& shape, const JpegRow& row, unsigned char* line,
                     unsigned char** bytes, unsigned long* size)
{
    if (setjmp(reinterpret_cast<Error*>(cinfo->err)->jump))
        return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, bytes, size);
    cinfo->image_width = JDIMENSION(shape.width);
    cinfo->image_height = JDIMENSION(shape.height);
    cinfo->input_components = shape.components;
    cinfo->in_color_space = shape.components == 1 ? JCS_GRAYSCALE
        : shape.components == 3                   ? JCS_RGB
        : shape.components == 4                   ? JCS_CMYK
                                                  : JCS_UNKNOWN;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, shape.quality, TRUE);
    if (shape.progressive)
        jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        row(int(cinfo->next_scanline), line);
        JSAMPROW rows[1] = {line};
        jpeg_write_scanlines(cinfo, rows, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace jpegdetail

// The JPEG of the given shape, its rows from `row`; empty on a fault.
inline QByteArray WriteJpeg(const JpegShape& shape, const JpegRow& row)
{
    jpeg_compress_struct cinfo{};
    jpegdetail::Error error{};
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = jpegdetail::Fail;
    std::vector<unsigned char> line(size_t(shape.width) * size_t(shape.components));
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const bool written = jpegdetail::Compress(&cinfo, shape, row, line.data(), &bytes, &size);
    jpeg_destroy_compress(&cinfo);
    const QByteArray out = written ? QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)) : QByteArray();
    std::free(bytes);
    return out;
}

// A picture of one colour (components' values as given, repeated).
inline QByteArray UniformJpeg(const JpegShape& shape, std::vector<unsigned char> colour)
{
    colour.resize(size_t(shape.components), colour.empty() ? 128 : colour.back());
    return WriteJpeg(shape, [&](int, unsigned char* line) {
        for (int x = 0; x < shape.width; ++x)
            for (int c = 0; c < shape.components; ++c)
                line[size_t(x) * size_t(shape.components) + size_t(c)] = colour[size_t(c)];
    });
}

namespace jpegdetail {

inline int Byte(const QByteArray& b, qsizetype i)
{
    return static_cast<unsigned char>(b[i]);
}

// Where each segment of a JPEG begins (its 0xFF), the scans' entropy-coded
// data taken as part of their segment, up to the end of the picture.
inline std::vector<qsizetype> Segments(const QByteArray& jpeg)
{
    std::vector<qsizetype> starts;
    qsizetype i = 2;
    while (i + 2 <= jpeg.size() && Byte(jpeg, i) == 0xFF) {
        starts.push_back(i);
        const int marker = Byte(jpeg, i + 1);
        if (marker == 0xD9 || i + 4 > jpeg.size())
            break;
        i += 2 + ((Byte(jpeg, i + 2) << 8) | Byte(jpeg, i + 3));
        if (marker != 0xDA)
            continue;
        // Entropy-coded data: up to a marker that is neither a stuffed byte
        // nor a restart.
        while (i + 1 < jpeg.size()
               && !(Byte(jpeg, i) == 0xFF && Byte(jpeg, i + 1) != 0 && !(Byte(jpeg, i + 1) >= 0xD0 && Byte(jpeg, i + 1) <= 0xD7)))
            ++i;
    }
    return starts;
}

} // namespace jpegdetail

// The same bytes, the frame header saying width x height instead.
inline QByteArray JpegClaimingSize(QByteArray jpeg, int width, int height)
{
    for (const qsizetype at : jpegdetail::Segments(jpeg)) {
        const int marker = jpegdetail::Byte(jpeg, at + 1);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            jpeg[at + 5] = char(height >> 8);
            jpeg[at + 6] = char(height & 0xFF);
            jpeg[at + 7] = char(width >> 8);
            jpeg[at + 8] = char(width & 0xFF);
            break;
        }
    }
    return jpeg;
}

// The same bytes with the last scan (and the tables just before it) there
// `copies` more times before the end of the picture: each copy a scan that
// the decoder goes over the picture's coefficients for again.
inline QByteArray WithLastScanRepeated(const QByteArray& jpeg, int copies)
{
    const std::vector<qsizetype> starts = jpegdetail::Segments(jpeg);
    if (starts.size() < 2 || jpegdetail::Byte(jpeg, starts.back() + 1) != 0xD9)
        return jpeg;
    const qsizetype end = starts.back();
    qsizetype scan = end;
    for (auto it = starts.rbegin() + 1; it != starts.rend(); ++it) {
        scan = *it;
        if (jpegdetail::Byte(jpeg, *it + 1) == 0xDA)
            break;
    }
    const QByteArray one = jpeg.mid(scan, end - scan);
    QByteArray out = jpeg.left(end);
    out.reserve(out.size() + one.size() * copies + 2);
    for (int i = 0; i < copies; ++i)
        out += one;
    return out + jpeg.mid(end);
}

// How many scans a JPEG holds.
inline int ScanCount(const QByteArray& jpeg)
{
    int scans = 0;
    for (const qsizetype at : jpegdetail::Segments(jpeg))
        scans += jpegdetail::Byte(jpeg, at + 1) == 0xDA ? 1 : 0;
    return scans;
}

} // namespace testsupport

#pragma once

// PNG pictures written row by row, which the image writer cannot make: an
// interlaced one, one far larger than any picture held in memory. Header
// only, so the benchmarks use it too; link PNG::PNG.

#include <QByteArray>
#include <QImage>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>

namespace testsupport {

struct PngShape {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
};

// Row y of a picture, in the file's own depth.
using PngRow = std::function<const png_byte*(png_uint_32 y)>;

// libpng jumps back here on a fault: nothing with a destructor in between.
inline bool WritePngRowsTo(png_structp png, png_infop info, FILE* file, const PngShape& shape, const PngRow& row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, shape.width, shape.height, shape.bitDepth, shape.colourType,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = shape.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < shape.height; ++y)
            png_write_row(png, row(y));
    png_write_end(png, nullptr);
    return true;
}

// A PNG at `path` of the given shape, its rows from `row`.
inline bool WritePngRows(const QByteArray& path, const PngShape& shape, const PngRow& row)
{
    FILE* file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && WritePngRowsTo(png, info, file, shape, row);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::fclose(file) == 0 && written;
}

// An interlaced PNG of an opaque picture at `path`.
inline bool WriteInterlacedPng(const QByteArray& path, const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    PngShape shape;
    shape.width = png_uint_32(rgb.width());
    shape.height = png_uint_32(rgb.height());
    shape.interlaced = true;
    return WritePngRows(path, shape, [&rgb](png_uint_32 y) { return rgb.constScanLine(int(y)); });
}

} // namespace testsupport

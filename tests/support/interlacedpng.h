#pragma once

// An interlaced PNG picture written to a file, which the image writer cannot
// make. Header only, so the benchmarks use it too; link PNG::PNG.

#include <QByteArray>
#include <QImage>

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace testsupport {

// libpng jumps back here on a fault: nothing with a destructor in between.
inline bool WriteInterlacedRows(png_structp png, png_infop info, FILE* file, const QImage& rgb)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < rgb.height(); ++y)
            png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, nullptr);
    return true;
}

// An interlaced PNG of an opaque picture at `path`.
inline bool WriteInterlacedPng(const QByteArray& path, const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    FILE* file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && WriteInterlacedRows(png, info, file, rgb);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::fclose(file) == 0 && written;
}

} // namespace testsupport

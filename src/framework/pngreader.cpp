#include "framework/pngreader.h"

#include "framework/rowreducer.h"
#include "framework/saturating.h"

#include <QIODevice>

#include <png.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fw {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

quint32 BigEndian32(const QByteArray& bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// libpng reports a fault by jumping back to where its caller set the jump
// point. The functions that set one hold only plain values, so the jump
// skips no destructor, and everything with one is made before them.

struct Source {
    QIODevice* device;
    const std::atomic<bool>* stop;
};

bool Stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// A stop is looked at before each read too: libpng passes over a long chunk
// in reads of its own, between two rows.
void ReadFromDevice(png_structp png, png_bytep data, size_t length)
{
    const auto* source = static_cast<const Source*>(png_get_io_ptr(png));
    if (Stopped(source->stop))
        png_error(png, "no longer wanted");
    size_t got = 0;
    while (got < length) {
        const qint64 read = source->device->read(reinterpret_cast<char*>(data) + got, qint64(length - got));
        if (read <= 0)
            png_error(png, "the file ends before the picture");
        got += size_t(read);
    }
}

[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

// How a picture's rows come: the rows of the picture one after the other;
// or those of the passes before the one it is reduced from, passed over,
// then that pass's; or an interlaced picture read whole.
struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
    bool whole = false;
    png_uint_32 skipped = 0; // rows passed over
    QSize rows;              // what is reduced: the picture, or the pass
};

// The size of an Adam7 pass of a picture.
int PassColumns(int width, int pass)
{
    return int(PNG_PASS_COLS(png_uint_32(width), png_uint_32(pass)));
}

int PassRows(int height, int pass)
{
    return int(PNG_PASS_ROWS(png_uint_32(height), png_uint_32(pass)));
}

// Reads up to the pixels and asks libpng for rows of QRgb: 8 bits a channel
// (palettes, grey and 16 bits brought to it), in the machine's QRgb order.
bool Start(png_structp png, png_infop info, QSize drawn, Layout* layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &layout->width, &layout->height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (std::int64_t(layout->width) * std::int64_t(layout->height) > kMaxPixels)
        return false;
    layout->alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const QSize full(int(layout->width), int(layout->height));
    layout->rows = full;
    if (interlace != PNG_INTERLACE_NONE) {
        if (const std::optional<int> pass = ReducingPass(full, drawn)) {
            // Without libpng's interlace handling each pass comes as a
            // picture of its own, a row at a time; empty passes not at all.
            for (int before = 0; before < *pass; ++before)
                if (PassColumns(full.width(), before) > 0)
                    layout->skipped += png_uint_32(PassRows(full.height(), before));
            layout->rows = QSize(PassColumns(full.width(), *pass), PassRows(full.height(), *pass));
        } else {
            layout->whole = true;
            png_set_interlace_handling(png);
        }
    }
    png_set_expand(png);
#ifdef PNG_READ_SCALE_16_TO_8_SUPPORTED
    png_set_scale_16(png);
#else
    png_set_strip_16(png);
#endif
    if (!(colourType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!layout->alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(png);
    if (!layout->alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(layout->width) * 4;
}

// `skipped` rows passed over into `row`, then `rows` rows reduced, or
// read straight into `direct` when it is given (of their own size).
bool ReadRows(png_structp png, png_uint_32 skipped, png_uint_32 rows, png_bytep row, RowReducer* reducer,
              QImage* direct, const std::atomic<bool>* stop)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (png_uint_32 y = 0; y < skipped + rows; ++y) {
        if (Stopped(stop))
            return false;
        if (direct && y >= skipped) {
            png_read_row(png, direct->scanLine(int(y - skipped)), nullptr);
            continue;
        }
        png_read_row(png, row, nullptr);
        if (y >= skipped)
            reducer->Add(reinterpret_cast<const QRgb*>(row));
    }
    return true;
}

// An interlaced picture's passes, each putting its pixels in place in the
// whole picture's rows (`bytesPerRow` apart from `rows`).
bool ReadPasses(png_structp png, png_uint_32 height, png_bytep rows, size_t bytesPerRow,
                const std::atomic<bool>* stop)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (Stopped(stop))
                return false;
            png_read_row(png, rows + size_t(y) * bytesPerRow, nullptr);
        }
    }
    return true;
}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadStruct()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
        if (png)
            info = png_create_info_struct(png);
    }
    ~ReadStruct()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
};

} // namespace

bool StartsAsPng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromRawData(reinterpret_cast<const char*>(kPngSignature), 8));
}

std::optional<PngHeader> PngHeaderOf(const QByteArray& head)
{
    // Signature, then the IHDR chunk: length, type, width, height, depth,
    // colour type, compression, filter, interlace.
    if (head.size() < 29 || !StartsAsPng(head) || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    PngHeader h;
    const quint32 width = BigEndian32(head, 16);
    const quint32 height = BigEndian32(head, 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    h.size = QSize(int(width), int(height));
    h.bitDepth = static_cast<unsigned char>(head[24]);
    h.colourType = static_cast<unsigned char>(head[25]);
    h.interlaced = head[28] != 0;
    return h;
}

bool PngChunksFit(const QByteArray& bytes, qsizetype at, qint64 end)
{
    // Each chunk: its length, type, data and a 4-byte check.
    qint64 chunk = qint64(at) + 8;
    while (chunk + 8 <= bytes.size()) {
        const quint32 length = BigEndian32(bytes, qsizetype(chunk));
        if (length > 0x7FFFFFFF || chunk + 12 + qint64(length) > end)
            return false;
        if (std::memcmp(bytes.constData() + chunk + 4, "IEND", 4) == 0)
            return true;
        chunk += 12 + qint64(length);
    }
    return true;
}

bool PngsInsideFit(const QByteArray& bytes, std::int64_t maxPixels)
{
    const QByteArray signature = QByteArray::fromRawData(reinterpret_cast<const char*>(kPngSignature), 8);
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1)) {
        const std::optional<PngHeader> header = PngHeaderOf(bytes.mid(at, 29));
        if (!header || std::int64_t(header->size.width()) * header->size.height() > maxPixels
            || !PngChunksFit(bytes, at, bytes.size()))
            return false;
    }
    return true;
}

std::optional<int> ReducingPass(QSize full, QSize drawn)
{
    // Each of these holds more pixels than the one before; pass 1 never
    // more than pass 0.
    for (const int pass : {0, 2, 3, 4, 5, 6})
        if (PassColumns(full.width(), pass) >= drawn.width() && PassRows(full.height(), pass) >= drawn.height())
            return pass;
    return std::nullopt;
}

std::int64_t PngDecodeCost(const PngHeader& header, QSize drawn)
{
    const auto pixels = [](QSize s) { return MulClamped(s.width(), s.height()); };
    // Read a row at a time: the result, a row as libpng reads it and the one
    // before it (up to 8 bytes a pixel), the row of 32-bit pixels and the
    // sums of a row; an interlaced one no pass of which is large enough
    // whole first, 32-bit.
    const QSize full = header.size;
    const std::int64_t rows = AddClamped(MulClamped(pixels(drawn), 4),
                                         AddClamped(MulClamped(full.width(), 2 * 8 + 4), MulClamped(drawn.width(), 64)));
    if (header.interlaced && !ReducingPass(full, drawn))
        return AddClamped(MulClamped(pixels(full), 4), rows);
    return rows;
}

QImage DecodePngReduced(QIODevice& device, QSize drawn, const std::atomic<bool>* stop)
{
    if (drawn.isEmpty())
        return QImage();
    ReadStruct read;
    if (!read.info)
        return QImage();
    Source source{&device, stop};
    png_set_read_fn(read.png, &source, ReadFromDevice);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // As the picture viewer reads them: some writers get the window wrong.
    png_set_option(read.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    // Only the chunks a thumbnail needs are read (header, palette,
    // transparency, pixels); the text, colour and metadata chunks, and those
    // libpng does not know, are passed over without being held, whatever
    // length they claim. (Its limit on a chunk's size only warns: a text
    // chunk past it is allocated all the same.) Rows are no wider than
    // libpng's usual limit, whatever it was built with.
    png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_user_limits(read.png, 1000000, 1000000);
    Layout layout;
    if (!Start(read.png, read.info, drawn, &layout))
        return QImage();
    if (drawn.width() > layout.rows.width() || drawn.height() > layout.rows.height())
        return QImage();
    // At its own size the rows are the picture; smaller, they are averaged
    // into it, premultiplied. (libpng gives a pass's rows as wide as the
    // picture's, so a pass is always averaged.)
    const bool reduced = drawn != QSize(int(layout.width), int(layout.height));
    QImage out(drawn, !layout.alpha ? QImage::Format_RGB32
                                    : reduced ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    RowReducer reducer(layout.rows, out, layout.alpha);
    if (!layout.whole) {
        std::vector<QRgb> row(layout.width);
        if (!ReadRows(read.png, layout.skipped, png_uint_32(layout.rows.height()),
                      reinterpret_cast<png_bytep>(row.data()), &reducer, reduced ? nullptr : &out, stop))
            return QImage();
    } else {
        // Each pass spreads its pixels over the whole picture: it is read
        // whole first, then reduced. ReducingPass leaves only pictures about
        // as small as their thumbnail to this.
        const QSize in = layout.rows;
        QImage whole(in, QImage::Format_ARGB32);
        if (whole.isNull())
            return QImage();
        const size_t bytesPerRow = size_t(whole.bytesPerLine());
        if (!ReadPasses(read.png, layout.height, whole.bits(), bytesPerRow, stop))
            return QImage();
        if (!reduced) {
            if (!layout.alpha)
                whole.convertTo(QImage::Format_RGB32);
            return whole;
        }
        for (int y = 0; y < in.height(); ++y) {
            if (Stopped(stop))
                return QImage();
            reducer.Add(reinterpret_cast<const QRgb*>(whole.constScanLine(y)));
        }
    }
    // As the image reader gives a picture with transparency.
    if (layout.alpha)
        out.convertTo(QImage::Format_ARGB32);
    return out;
}

} // namespace fw

#pragma once

// PNG pictures read a row at a time straight into their reduced size, and
// what the start of a PNG file tells about the memory its decoding takes.
//
// What a PNG's decoding holds is bounded by the size it is read at, never by
// what the file claims: chunks that claim more than the file holds are
// refused before anything is read, text and metadata chunks are passed over
// unheld, and an interlaced picture is read from the smallest pass that
// holds the size wanted.

#include "framework/picturereader.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <optional>

class QIODevice;

namespace fw {

struct PngHeader {
    QSize size;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};

// Whether `bytes` begin with a PNG signature.
bool StartsAsPng(const QByteArray& bytes);

// The header of the PNG picture that `head` (a file's first bytes) begins
// with; none when the bytes are no PNG.
std::optional<PngHeader> PngHeaderOf(const QByteArray& head);

// Whether every chunk of the PNG at `at` in `bytes`, from its header to its
// end chunk, as far as their lengths lie in `bytes`, ends within the first
// `end` bytes, where the file (or what holds the picture) ends.
bool PngChunksFit(const QByteArray& bytes, qsizetype at, qint64 end);
// Whether every PNG picture found anywhere in `bytes` (the whole of a file)
// has a header, no more than `maxPixels` pixels, and chunks that fit in them.
bool PngsInsideFit(const QByteArray& bytes, std::int64_t maxPixels);

// The Adam7 pass (0 to 6) of an interlaced picture of `full` pixels with the
// fewest pixels that still holds `drawn` each way; none when only the whole
// picture does (it is then at most about twice `drawn` each way).
std::optional<int> ReducingPass(QSize full, QSize drawn);

// What reading the picture at `drawn` holds at its peak, in bytes: the
// result, a few rows, and the whole picture for an interlaced one no pass
// of which is large enough. Saturates for any header a file may hold.
std::int64_t PngDecodeCost(const PngHeader& header, QSize drawn);

// The PNG picture at the device's position reduced to `drawn` (no larger
// than the picture, or its own size): each pixel is the mean of the part of
// the picture it covers, weighed by opacity. Holds the result and a few rows,
// never the whole picture: an interlaced one is reduced from the pass that
// ReducingPass names, read as it comes, the passes after it never read; only
// one no pass of which is large enough is read whole, 32 bits a pixel. Reads
// only the chunks a picture needs (header, palette, transparency, pixels) and
// passes over the others without holding them. A null image for a picture of
// more than kMaxPixels, one that cannot be read to the last row it needs, or
// once `stop` is set (looked at before each row and each read).
QImage DecodePngReduced(QIODevice& device, QSize drawn, const std::atomic<bool>* stop = nullptr);

} // namespace fw

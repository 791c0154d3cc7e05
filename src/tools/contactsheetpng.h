#pragma once

// PNG pictures read a row at a time straight into their reduced size, and
// what the start of a picture file tells about the memory its decoding takes.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <optional>

class QIODevice;

namespace contactsheet {

struct PngHeader {
    QSize size;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};

// The header of the PNG picture that `head` (a file's first bytes) begins
// with; none when the bytes are no PNG.
std::optional<PngHeader> PngHeaderOf(const QByteArray& head);

struct JpegFrame {
    int components = 3;
    bool progressive = false;
};

// The frame of the JPEG picture that `head` begins with; none when the bytes
// are no JPEG. A frame header beyond the bytes given is taken for the
// costliest kind (progressive, four components).
std::optional<JpegFrame> JpegFrameOf(const QByteArray& head);

// The PNG picture at the device's position reduced to `drawn` (no larger
// than the picture): each pixel is the mean of the part of the picture it
// covers, weighed by opacity. Holds the result and a few rows, never the
// whole picture, unless it is interlaced: that one is read whole first, 32
// bits a pixel. A null image for one that cannot be read to its last row, or
// once `stop` is set (looked at before each row).
QImage DecodePngReduced(QIODevice& device, QSize drawn, const std::atomic<bool>* stop = nullptr);

} // namespace contactsheet

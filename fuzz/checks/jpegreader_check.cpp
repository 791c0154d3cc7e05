#include "checks/checks.h"

#include "app/fitting.h"
#include "framework/jpegreader.h"
#include "framework/picturereader.h"

#include <QBuffer>

#include <string>

namespace fuzzcheck {

Finding CheckJpegReader(const QByteArray& input)
{
    // The square comes from the input's length, so that each size is
    // reached: 1 to 64, small enough that only what a file claims could take
    // much memory (the target runs with an allocation limit just above what
    // the decoder may hold).
    const int side = 1 + int(input.size() % 64);

    // The reader itself, on bytes no check has looked at.
    QByteArray bytes = input;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    fw::JpegReader jpeg(buffer);
    // The size the picture comes at; none where no picture may come.
    QSize drawn;
    if (jpeg.ReadHeader()) {
        const QSize full = jpeg.Size();
        if (full.isEmpty() || std::int64_t(full.width()) * full.height() > fw::kMaxPixels)
            return "a header of " + SizeText(full) + " was taken";
        drawn = fw::ReadSize(full, FittedSize(full, side));
        const QImage image = jpeg.Read(drawn);
        if (!image.isNull() && image.size() != drawn)
            return "asked for " + SizeText(drawn) + ", got a picture of " + SizeText(image.size());
    }

    // And as the sheet takes a JPEG: within a budget, given back after.
    if (!fw::StartsAsJpeg(input))
        return {};
    return CheckAsTheSheetDecodes(bytes, side, drawn);
}

} // namespace fuzzcheck

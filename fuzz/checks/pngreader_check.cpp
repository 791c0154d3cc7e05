#include "checks/checks.h"

#include "app/fitting.h"
#include "framework/pngreader.h"

#include <QBuffer>

#include <string>

namespace fuzzcheck {

Finding CheckPngReader(const QByteArray& input)
{
    // The square comes from the input's length, so that each size is
    // reached: 1 to 64, small enough that only what a file claims could take
    // much memory (the target runs with a low allocation limit).
    const int side = 1 + int(input.size() % 64);
    QSize drawn(side, side);
    if (const std::optional<fw::PngHeader> header = fw::PngHeaderOf(input)) {
        const QSize fitted = FittedSize(header->size, side);
        const bool reduces = fitted.isValid() && fitted.width() <= header->size.width()
                          && fitted.height() <= header->size.height();
        drawn = reduces ? fitted : header->size;
    }

    // The reader itself, on bytes no check has looked at.
    QByteArray bytes = input;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = fw::DecodePngReduced(buffer, drawn);
    if (!image.isNull() && image.size() != drawn)
        return "asked for " + SizeText(drawn) + ", got a picture of " + SizeText(image.size());

    // And as the sheet takes a PNG: the first bytes looked at, then the
    // reader within a budget. (Other formats are the image reader's.)
    if (!fw::StartsAsPng(input))
        return {};
    return CheckAsTheSheetDecodes(bytes, side, drawn);
}

} // namespace fuzzcheck

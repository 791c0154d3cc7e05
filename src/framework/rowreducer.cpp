#include "framework/rowreducer.h"

#include <algorithm>

namespace fw {

// In whole units: a source pixel is `out` units wide and an output pixel
// `in` units, so that every boundary falls on a unit; an output pixel's
// weights add up to in.width x in.height.

RowReducer::RowReducer(QSize in, QImage& out, bool alpha)
    : in_(in), out_(out), alpha_(alpha), row_(size_t(out.width()) * 4), sum_(size_t(out.width()) * 4)
{
}

void RowReducer::Add(const QRgb* pixels)
{
    spread(pixels);
    // This source row's share of output row y_.
    const std::uint64_t start = std::uint64_t(rowsIn_) * std::uint64_t(out_.height());
    const std::uint64_t end = start + std::uint64_t(out_.height());
    const std::uint64_t boundary = std::uint64_t(y_ + 1) * std::uint64_t(in_.height());
    ++rowsIn_;
    if (end < boundary) {
        accumulate(end - start);
        return;
    }
    accumulate(boundary - start);
    write();
    if (end > boundary)
        accumulate(end - boundary);
}

// One source row's pixels spread over the output columns.
void RowReducer::spread(const QRgb* pixels)
{
    std::fill(row_.begin(), row_.end(), 0);
    const std::uint64_t width = std::uint64_t(in_.width());
    const std::uint64_t step = std::uint64_t(out_.width());
    std::uint64_t boundary = width;
    std::uint64_t position = 0;
    std::uint64_t* cell = row_.data();
    for (int x = 0; x < in_.width(); ++x) {
        const QRgb p = pixels[x];
        std::uint64_t c[4];
        if (alpha_) {
            const std::uint64_t a = std::uint64_t(qAlpha(p));
            c[0] = qBlue(p) * a;
            c[1] = qGreen(p) * a;
            c[2] = qRed(p) * a;
            c[3] = a * 255;
        } else {
            c[0] = std::uint64_t(qBlue(p));
            c[1] = std::uint64_t(qGreen(p));
            c[2] = std::uint64_t(qRed(p));
            c[3] = 0;
        }
        const std::uint64_t start = position;
        const std::uint64_t end = position + step;
        position = end;
        if (end < boundary) {
            for (int i = 0; i < 4; ++i)
                cell[i] += c[i] * step;
            continue;
        }
        for (int i = 0; i < 4; ++i)
            cell[i] += c[i] * (boundary - start);
        cell += 4;
        if (end > boundary)
            for (int i = 0; i < 4; ++i)
                cell[i] += c[i] * (end - boundary);
        boundary += width;
    }
}

void RowReducer::accumulate(std::uint64_t weight)
{
    for (size_t i = 0; i < sum_.size(); ++i)
        sum_[i] += row_[i] * weight;
}

void RowReducer::write()
{
    if (y_ < out_.height()) {
        const std::uint64_t total = std::uint64_t(in_.width()) * std::uint64_t(in_.height()) * (alpha_ ? 255 : 1);
        const auto mean = [total](std::uint64_t sum) { return int((sum + total / 2) / total); };
        QRgb* line = reinterpret_cast<QRgb*>(out_.scanLine(y_));
        for (int x = 0; x < out_.width(); ++x) {
            const std::uint64_t* s = &sum_[size_t(x) * 4];
            // Premultiplied: each colour's mean is at most the opacity's.
            line[x] = alpha_ ? qRgba(mean(s[2]), mean(s[1]), mean(s[0]), mean(s[3]))
                             : qRgb(mean(s[2]), mean(s[1]), mean(s[0]));
        }
    }
    ++y_;
    std::fill(sum_.begin(), sum_.end(), 0);
}

} // namespace fw

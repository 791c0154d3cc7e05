#pragma once

// Averages a picture's rows, as they come, into a smaller picture: each
// output pixel is the mean of the source area it covers, pixels it covers in
// part weighed by the part (a box filter). With transparency, colours are
// weighed by their opacity, so see-through pixels lend no colour. Only the
// result and two rows of sums are held, never the picture being reduced.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace fw {

class RowReducer {
public:
    // Rows of `in` pixels reduced into `out` (no larger each way), which
    // is RGB32, or ARGB32_Premultiplied with `alpha`.
    RowReducer(QSize in, QImage& out, bool alpha);

    // The next source row, `in` wide, in the machine's QRgb order.
    void Add(const QRgb* pixels);

private:
    void spread(const QRgb* pixels);
    void accumulate(std::uint64_t weight);
    void write();

    const QSize in_;
    QImage& out_;
    const bool alpha_;
    std::vector<std::uint64_t> row_; // the current source row, spread over the output columns
    std::vector<std::uint64_t> sum_; // the output row being made
    int rowsIn_ = 0;
    int y_ = 0;
};

} // namespace fw

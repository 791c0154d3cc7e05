#pragma once

// JPEG pictures read with libjpeg within bounds, a row at a time straight
// into the size they are wanted at.
//
// A JPEG costs what its scans and coefficients cost, not what its pixels
// seem to: a progressive picture (or one whose colours come in separate
// scans) holds all of its coefficients, two bytes for each of its samples,
// whatever size it is drawn at, and every scan goes over the coefficients
// it covers again. So the reader refuses a picture whose coefficients would
// take more than kMaxJpegDecoderBytes before anything is held, stops one of
// more than kMaxJpegScans scans, or whose scans go over more coefficients
// than kMaxJpegScanWork, and sees a stop between rows and between scans.
// The decoder reduces by eighths at no cost; the last step to the size
// wanted averages the rows as they come.

#include "framework/picturereader.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>

class QIODevice;

namespace fw {

// What the decoder may hold: a progressive picture's coefficients up to
// about 30 megapixels in full colour (100 in grey, 60 with the usual halved
// colour).
constexpr std::int64_t kMaxJpegDecoderBytes = std::int64_t(192) << 20;
// Scans of one picture: an ordinary progressive picture has about ten;
// some hundreds is what the JPEG tools accept from files they do not trust.
constexpr int kMaxJpegScans = 500;
// Coefficients that the scans of one picture may go over together: each
// scan goes over its band of coefficients in every block it covers (about
// 170 in all for each block of an ordinary progressive picture, so the
// largest one held takes some 300 million), and a picture of many scans
// over many blocks ends in a second or so.
constexpr std::int64_t kMaxJpegScanWork = std::int64_t(1) << 29;

// Whether `bytes` begin as a JPEG (its start-of-image marker).
bool StartsAsJpeg(const QByteArray& bytes);

class JpegReader {
public:
    // Reads from the device's position; `stop` is looked at before each
    // read, row and scan.
    explicit JpegReader(QIODevice& device, const std::atomic<bool>* stop = nullptr);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Reads up to the picture's first scan. False when the bytes are no
    // JPEG this reader shows (colours of 1, 3 or 4 components), hold no
    // scan, or describe a picture of more than kMaxPixels or whose decoding
    // would hold more than kMaxJpegDecoderBytes. Nothing large is held yet.
    bool ReadHeader();

    // Once the header is read: the picture's size, and what reading it at
    // `drawn` holds at its peak, in bytes.
    QSize Size() const;
    std::int64_t Cost(QSize drawn) const;
    // Whether its decoding holds all its coefficients (several scans).
    bool HoldsCoefficients() const;

    // The picture reduced to `drawn` (no larger than Size() either way, or
    // its own size), opaque 32-bit. A null image past a bound, on a fault
    // the decoder cannot go on from, or once `stop` is set. A picture cut
    // short comes with its missing rows filled in, as the decoder does.
    QImage Read(QSize drawn);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace fw

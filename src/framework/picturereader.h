#pragma once

// Pictures read from files that may claim anything: a chunk of gigabytes in
// a file of a few bytes, a picture of a million pixels each way, thousands
// of scans over one picture. What a reading holds and how long it works is
// bounded by what is shown, never by what the file claims.
//
// PNG and JPEG pictures are read by our own readers on libpng and libjpeg,
// a row at a time straight into the size they are wanted at; other formats
// by the image reader, after a look at their header, within the pixel cap.
// A reading no longer wanted stops at its next row, scan or read.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>

class QIODevice;

namespace fw {

// Pixels (width x height) of the largest picture read (16,384 x 16,384): a
// small file may describe a far larger one, whose rows would keep a reader
// busy for minutes.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

// Lets a decoding begin once what it will hold at its peak can be had beside
// the other decodings under way.
class DecodeAdmission {
public:
    virtual ~DecodeAdmission() = default;
    // Waits until `bytes` may be held; false when the picture is no longer
    // wanted: it is then not decoded, and Leave is not called.
    virtual bool Enter(std::int64_t bytes) = 0;
    // The decoding that entered has ended and holds nothing more.
    virtual void Leave() = 0;
};

struct PictureRequest {
    // The size a picture of `full` pixels is wanted at. It comes at that
    // size when that is no larger than `full` either way, else at its own:
    // never enlarged. None: at its own size.
    std::function<QSize(QSize full)> size;
    // Once set, the reading stops at its next row, scan or read, and gives
    // no picture.
    const std::atomic<bool>* stop = nullptr;
    // Asked before the decoding begins, when there is one.
    DecodeAdmission* admission = nullptr;
};

// The picture at the device's position, known by its bytes whatever its
// name says; a null image for anything else, a picture past the bounds, one
// cut before the rows it needs, or once `stop` is set. Safe on any thread.
QImage ReadPicture(QIODevice& device, const PictureRequest& request = {});

// The same for the entry `name` of the folder held as `folderFd` (AT_FDCWD
// for a path). The entry is opened only when it is a regular file (a device
// or FIFO is never opened, nothing is waited on), through a final link only
// when `followLink`; a small file is read into memory in one go.
QImage ReadPictureAt(int folderFd, const QByteArray& name, bool followLink, const PictureRequest& request = {});

// The size at which a picture of `full` pixels is read when `wanted` is
// asked: `wanted` when that reduces it, else its own.
QSize ReadSize(QSize full, QSize wanted);

// What the decoding of a picture that the image reader reads whole holds
// at its peak: the whole picture twice (decoded, then converted to be
// scaled) and the result.
std::int64_t WholeDecodeCost(QSize full, QSize drawn);

} // namespace fw

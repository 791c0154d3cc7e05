#pragma once

// Decoding the contact sheet's pictures at the size they are drawn at, on
// worker threads, while the event thread draws the cells in order.
//
// Only QImage crosses threads: the workers never touch a widget, a Picture
// or the icon theme.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace contactsheet {

// Size that a width x height picture takes when fitted into a size x size
// square (the fitting rule of the application's pictures).
QSize FittedSize(QSize picture, int size);

// The picture in the file at that path (exact bytes of the name), decoded no
// larger than it is drawn in a size x size square; a null image when the file
// is no regular file or no picture. Safe on any thread.
QImage DecodeForThumbnail(const QByteArray& nativePath, int size);

// Decodes every non-empty path with DecodeForThumbnail on a few threads,
// a bounded number of pictures ahead of the reader.
class ThumbnailDecoder {
public:
    ThumbnailDecoder(std::vector<QByteArray> nativePaths, int size);
    // Stops the workers (after the picture each is decoding) and waits for them.
    ~ThumbnailDecoder();
    ThumbnailDecoder(const ThumbnailDecoder&) = delete;
    ThumbnailDecoder& operator=(const ThumbnailDecoder&) = delete;

    // Waits for entry `index` and hands its picture over (null for an empty
    // path or no picture). Call with rising indices; skipped ones are dropped.
    QImage Take(std::size_t index);

private:
    void work();

    struct Slot {
        QImage image;
        bool ready = false;
    };

    std::vector<QByteArray> paths_;
    int size_ = 0;
    std::size_t ahead_ = 0;

    std::mutex mutex_;
    std::condition_variable wanted_; // workers wait for room ahead of the reader
    std::condition_variable done_;   // the reader waits for its entry
    std::vector<Slot> slots_;
    std::size_t next_ = 0;           // next entry to hand to a worker
    std::size_t taken_ = 0;          // entries before this one are the reader's
    std::size_t blocked_ = 0;        // workers waiting for room ahead
    bool readerWaiting_ = false;     // the reader waits for entry waitedFor_
    std::size_t waitedFor_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace contactsheet

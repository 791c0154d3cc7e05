#pragma once

// Bytes that tell a reader to stop once it has read them as far as a given
// place, as the user does who clicks past a picture while it is read. Header
// only.

#include <QBuffer>

#include <algorithm>
#include <atomic>

namespace testsupport {

// Sets `stop` once the bytes have been read as far as `stopAt`. Each read
// gives at most `most` bytes (0: as many as asked), so that a reader that
// reads ahead still meets the stop part way.
class StoppingBuffer : public QBuffer {
public:
    StoppingBuffer(QByteArray* bytes, std::atomic<bool>& stop, qint64 stopAt, qint64 most = 0)
        : QBuffer(bytes), stop_(stop), stopAt_(stopAt), most_(most)
    {
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 read = QBuffer::readData(data, most_ > 0 ? std::min(maxSize, most_) : maxSize);
        if (pos() + std::max<qint64>(read, 0) >= stopAt_)
            stop_ = true;
        return read;
    }

private:
    std::atomic<bool>& stop_;
    const qint64 stopAt_;
    const qint64 most_;
};

// Bytes read at most `most` at a time and never stopped: what a reader
// leaves unread shows in pos().
class TricklingBuffer : public StoppingBuffer {
public:
    TricklingBuffer(QByteArray* bytes, qint64 most) : StoppingBuffer(bytes, never_, bytes->size() + 1, most) {}

private:
    std::atomic<bool> never_{false};
};

} // namespace testsupport

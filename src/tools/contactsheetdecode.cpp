#include "tools/contactsheetdecode.h"

#include "app/fitting.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace contactsheet {

QSize FittedSize(QSize picture, int size)
{
    const FitResult fit = ComputeFit(picture.width(), picture.height(), size, size);
    if (!fit.valid)
        return QSize();
    return QSize(fit.dW, fit.dH);
}

QImage DecodeForThumbnail(const QByteArray& nativePath, int size)
{
    if (nativePath.isEmpty() || size < 1)
        return QImage();
    // Non-blocking open and a check on the open file: a pipe or a device
    // never gets read, and the name cannot change under us in between.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QImage();
    struct stat st {};
    // An empty file holds no picture: no need to ask every image format.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        ::close(fd);
        return QImage();
    }
    QImage image;
    const auto decode = [size, &image](QIODevice& device) {
        QImageReader reader(&device);
        // A picture is known by its bytes, whatever its name says.
        reader.setDecideFormatFromContent(true);
        const QSize full = reader.size();
        const QSize drawn = FittedSize(full, size);
        // Only ever smaller: enlarging is left to the fitting step.
        if (drawn.isValid() && drawn.width() <= full.width() && drawn.height() <= full.height() && drawn != full)
            reader.setScaledSize(drawn);
        image = reader.read();
    };
    // A small file is read in one go: asking each image format whether it
    // knows the bytes then costs no system calls (a folder of many text
    // files would otherwise spend most of its time there).
    constexpr off_t kInMemory = 1024 * 1024;
    if (st.st_size <= kInMemory) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t r = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += r;
        }
        bytes.truncate(got);
        QBuffer buffer(&bytes);
        if (buffer.open(QIODevice::ReadOnly))
            decode(buffer);
    } else {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            decode(file);
    }
    ::close(fd);
    return image;
}

ThumbnailDecoder::ThumbnailDecoder(std::vector<QByteArray> nativePaths, int size)
    : paths_(std::move(nativePaths)), size_(size), slots_(paths_.size())
{
    const std::size_t pictures
        = std::size_t(std::count_if(paths_.begin(), paths_.end(), [](const QByteArray& p) { return !p.isEmpty(); }));
    if (pictures == 0)
        return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>({std::size_t(cores), std::size_t(8), pictures});
    // Far enough ahead that the reader seldom waits for a worker (each wait
    // is a round of thread wake-ups), near enough to bound memory: the
    // pictures ahead take at most kAheadBytes at the drawn size.
    constexpr std::size_t kAheadBytes = std::size_t(64) * 1024 * 1024;
    const std::size_t side = std::size_t(std::max(1, size_));
    const std::size_t byBytes = side > kAheadBytes ? 1 : kAheadBytes / (side * side * 4);
    ahead_ = std::clamp<std::size_t>(byBytes, count * 4, 4096);
    workers_.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started do the work, or Take
        // decodes itself when there are none.
    }
}

ThumbnailDecoder::~ThumbnailDecoder()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wanted_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void ThumbnailDecoder::work()
{
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!(stop_ || next_ >= paths_.size() || next_ < taken_ + ahead_)) {
                ++blocked_;
                wanted_.wait(lock, [this] { return stop_ || next_ >= paths_.size() || next_ < taken_ + ahead_; });
                --blocked_;
            }
            if (stop_ || next_ >= paths_.size())
                return;
            index = next_++;
        }
        QImage image = paths_[index].isEmpty() ? QImage() : DecodeForThumbnail(paths_[index], size_);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slots_[index].image = std::move(image);
            slots_[index].ready = true;
            wake = readerWaiting_ && waitedFor_ == index;
        }
        if (wake)
            done_.notify_all();
    }
}

QImage ThumbnailDecoder::Take(std::size_t index)
{
    if (index >= paths_.size())
        return QImage();
    if (workers_.empty())
        return paths_[index].isEmpty() ? QImage() : DecodeForThumbnail(paths_[index], size_);
    QImage image;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (index >= taken_) {
            taken_ = index + 1;
            // Blocked workers are woken once half the window is free again,
            // so they go on with a batch rather than one entry each.
            if (blocked_ > 0 && next_ + ahead_ / 2 <= taken_ + ahead_)
                wanted_.notify_all();
        }
        if (!slots_[index].ready) {
            readerWaiting_ = true;
            waitedFor_ = index;
            done_.wait(lock, [&] { return slots_[index].ready; });
            readerWaiting_ = false;
        }
        image = std::move(slots_[index].image);
        slots_[index].image = QImage();
    }
    return image;
}

} // namespace contactsheet

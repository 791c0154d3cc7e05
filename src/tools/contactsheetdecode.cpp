#include "tools/contactsheetdecode.h"

#include "app/fitting.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>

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

namespace {

// One pool for every sheet: an abandoned sheet's workers leave after the
// picture in hand, and the next sheet's take their place.
QThreadPool& Pool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8));
    }
    return *pool;
}

} // namespace

std::shared_ptr<DecodeQueue> DecodeQueue::Make(int size, std::function<void()> ready)
{
    std::shared_ptr<DecodeQueue> queue(new DecodeQueue(size, std::move(ready)));
    queue->self_ = queue;
    return queue;
}

DecodeQueue::DecodeQueue(int size, std::function<void()> ready) : size_(size), ready_(std::move(ready)) {}

DecodeQueue::~DecodeQueue() = default;

void DecodeQueue::Add(std::vector<Job> jobs)
{
    if (jobs.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (abandoned_)
            return;
        for (Job& job : jobs)
            waiting_.push_back(std::move(job));
    }
    startWorkers();
}

void DecodeQueue::startWorkers()
{
    QThreadPool& pool = Pool();
    int start = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::int64_t wanted = std::min<std::int64_t>(std::int64_t(waiting_.size()), pool.maxThreadCount());
        start = int(std::max<std::int64_t>(0, wanted - workers_));
        workers_ += start;
    }
    const std::shared_ptr<DecodeQueue> self = self_.lock();
    for (int i = 0; i < start; ++i)
        pool.start([self] { self->work(); });
}

void KeepRanked(std::deque<DecodeQueue::Job>& jobs, const std::function<int(std::int64_t row)>& rank)
{
    std::vector<std::pair<int, DecodeQueue::Job>> kept;
    kept.reserve(jobs.size());
    for (DecodeQueue::Job& job : jobs) {
        const int r = rank(job.row);
        if (r >= 0)
            kept.emplace_back(r, std::move(job));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    jobs.clear();
    for (auto& entry : kept)
        jobs.push_back(std::move(entry.second));
}

void DecodeQueue::Keep(const std::function<int(std::int64_t row)>& rank)
{
    std::lock_guard<std::mutex> lock(mutex_);
    KeepRanked(waiting_, rank);
}

std::vector<DecodeQueue::Done> DecodeQueue::Take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    told_ = false;
    std::vector<Done> done;
    done.swap(done_);
    return done;
}

void DecodeQueue::Abandon()
{
    std::function<void()> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
        waiting_.clear();
        done_.clear();
        // Once this returns no worker calls it: it runs only under the lock.
        ready.swap(ready_);
    }
}

std::size_t DecodeQueue::Unfinished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size() + std::size_t(decoding_);
}

void DecodeQueue::work()
{
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (abandoned_ || waiting_.empty()) {
                --workers_;
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
            ++decoding_;
        }
        QImage image = DecodeForThumbnail(job.path, size_);
        std::lock_guard<std::mutex> lock(mutex_);
        --decoding_;
        if (abandoned_)
            continue;
        done_.push_back({job.row, job.cell, std::move(image)});
        if (!told_ && ready_) {
            told_ = true;
            ready_();
        }
    }
}

} // namespace contactsheet

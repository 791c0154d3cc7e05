#include "tools/contactsheetdecode.h"

#include "app/fitting.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace contactsheet {

namespace {

// Room for every decoding at once: a few large pictures that cannot be read
// at their drawn size (an interlaced PNG, a progressive JPEG's coefficients)
// or many that can. One larger than this decodes alone.
constexpr std::int64_t kBudgetBytes = std::int64_t(64) << 20;

} // namespace

// ---- the budget ------------------------------------------------------------------

DecodeBudget::DecodeBudget(std::int64_t bytes) : bytes_(std::max<std::int64_t>(1, bytes)) {}

DecodeBudget& DecodeBudget::Shared()
{
    static DecodeBudget budget(kBudgetBytes);
    return budget;
}

std::optional<std::int64_t> DecodeBudget::take(std::int64_t bytes, const std::atomic<bool>* stop)
{
    bytes = std::clamp<std::int64_t>(bytes, 0, bytes_);
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t turn = nextTurn_++;
    const auto stopped = [stop] { return stop && stop->load(); };
    changed_.wait(lock, [&] { return stopped() || (serving_ == turn && held_ + bytes <= bytes_); });
    if (stopped()) {
        // Its place goes to the asks behind it.
        if (serving_ == turn)
            nextTurn();
        else
            left_.insert(turn);
        changed_.notify_all();
        return std::nullopt;
    }
    held_ += bytes;
    peak_ = std::max(peak_, held_);
    ++grants_;
    nextTurn();
    // The next in turn may fit beside this one.
    changed_.notify_all();
    return bytes;
}

void DecodeBudget::nextTurn()
{
    ++serving_;
    while (!left_.empty() && *left_.begin() == serving_) {
        left_.erase(left_.begin());
        ++serving_;
    }
}

void DecodeBudget::give(std::int64_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ -= bytes;
    }
    changed_.notify_all();
}

void DecodeBudget::Wake()
{
    // Under the lock: an ask that has not yet seen its stop set is either
    // before its wait, and sees it there, or in it, and is woken.
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

std::int64_t DecodeBudget::Held() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

std::int64_t DecodeBudget::PeakHeld() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_;
}

std::uint64_t DecodeBudget::Waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return nextTurn_ - serving_ - left_.size();
}

std::uint64_t DecodeBudget::Grants() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return grants_;
}

DecodeBudget::Hold::Hold(DecodeBudget& budget, std::int64_t bytes, const std::atomic<bool>* stop) : budget_(budget)
{
    if (const std::optional<std::int64_t> taken = budget.take(bytes, stop)) {
        held_ = *taken;
        granted_ = true;
    }
}

DecodeBudget::Hold::~Hold()
{
    if (granted_)
        budget_.give(held_);
}

bool DecodeBudget::Admission::Enter(std::int64_t bytes)
{
    const std::optional<std::int64_t> taken = budget_.take(bytes, stop_);
    held_ = taken.value_or(0);
    return taken.has_value();
}

void DecodeBudget::Admission::Leave()
{
    budget_.give(held_);
    held_ = 0;
}

// ---- decoding ----------------------------------------------------------------------

namespace {

fw::PictureRequest ThumbnailRequest(int size, DecodeBudget::Admission& admission, const std::atomic<bool>* stop)
{
    fw::PictureRequest request;
    request.size = [size](QSize full) { return FittedSize(full, size); };
    request.stop = stop;
    request.admission = &admission;
    return request;
}

} // namespace

QImage DecodeForThumbnail(QIODevice& device, int size, DecodeBudget& budget, const std::atomic<bool>* stop)
{
    if (size < 1)
        return QImage();
    DecodeBudget::Admission admission(budget, stop);
    return fw::ReadPicture(device, ThumbnailRequest(size, admission, stop));
}

QImage DecodeForThumbnail(int folderFd, const QByteArray& name, bool followLink, int size, DecodeBudget& budget,
                          const std::atomic<bool>* stop)
{
    if (size < 1)
        return QImage();
    DecodeBudget::Admission admission(budget, stop);
    return fw::ReadPictureAt(folderFd, name, followLink, ThumbnailRequest(size, admission, stop));
}

// ---- the queue -------------------------------------------------------------------

namespace {

// Pixel buffers get pages of their own, which go back to the system as soon
// as they are freed, and a heap gives back what lies free at its end. Left
// to itself glibc raises the size from which it does so past every buffer it
// has seen freed (up to 32 MB), and then each worker thread's heap keeps the
// largest pixels it ever held, for good. (Trimming every heap once the work
// is done gives back a few megabytes more, at the cost of the event thread
// faulting its pages in again.)
void GivePixelsPagesOfTheirOwn()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
#endif
}

// One pool for every sheet: an abandoned sheet's workers leave after the
// picture in hand, and the next sheet's take their place.
QThreadPool& Pool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        GivePixelsPagesOfTheirOwn();
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8));
    }
    return *pool;
}

} // namespace

std::shared_ptr<DecodeQueue> DecodeQueue::Make(int size, std::function<void()> ready, DecodeBudget& budget)
{
    std::shared_ptr<DecodeQueue> queue(new DecodeQueue(size, std::move(ready), budget));
    queue->self_ = queue;
    return queue;
}

DecodeQueue::DecodeQueue(int size, std::function<void()> ready, DecodeBudget& budget)
    : size_(size), budget_(budget), ready_(std::move(ready))
{
}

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
    // Let go once the lock is given back, with the folders they hold.
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
        dropped.swap(waiting_);
        done_.clear();
        // Once this returns no worker calls it: it runs only under the lock.
        ready.swap(ready_);
    }
    // The decodings waiting for their turn leave the queue.
    budget_.Wake();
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
        QImage image;
        if (job.folder)
            image = DecodeForThumbnail(job.folder->Fd(), job.name, job.followLink, size_, budget_, &abandoned_);
        // The folder is let go as soon as its pictures are read.
        job.folder.reset();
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

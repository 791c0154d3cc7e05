#include "tools/contactsheetdecode.h"

#include "app/fitting.h"
#include "platform/files.h"
#include "tools/contactsheetgrid.h"
#include "tools/contactsheetpng.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace contactsheet {

namespace {

// Room for every decoding at once: a few large pictures that cannot be read
// at their drawn size (an interlaced PNG, a progressive JPEG's coefficients)
// or many that can. One larger than this decodes alone.
constexpr std::int64_t kBudgetBytes = std::int64_t(64) << 20;

// What is looked at before decoding: a PNG's header and chunks, a JPEG's
// segments up to its frame header (past the metadata that usually comes
// first).
constexpr qint64 kHeadBytes = 128 * 1024;

// A file up to this size is read in one go: asking each image format whether
// it knows the bytes then costs no system calls (a folder of many text files
// would otherwise spend most of its time there).
constexpr qint64 kInMemory = 1024 * 1024;

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

std::int64_t Pixels(QSize s)
{
    return s.isValid() ? std::int64_t(s.width()) * std::int64_t(s.height()) : 0;
}

// A picture comes at `drawn` rather than at its full size.
bool Reduces(QSize full, QSize drawn)
{
    return !drawn.isEmpty() && drawn.width() <= full.width() && drawn.height() <= full.height() && drawn != full;
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QSize FittedSize(QSize picture, int size)
{
    const FitResult fit = ComputeFit(picture.width(), picture.height(), size, size);
    if (!fit.valid)
        return QSize();
    return QSize(fit.dW, fit.dH);
}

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

// ---- decoding ----------------------------------------------------------------------

std::int64_t DecodeCost(const QByteArray& head, QSize full, QSize drawn)
{
    if (!full.isValid() || full.isEmpty())
        return kMost; // unknown: alone
    // A header may claim any size: every sum and product saturates, so a
    // huge picture costs the most.
    const std::int64_t result = MulClamped(Pixels(drawn), 4);
    if (const std::optional<PngHeader> png = PngHeaderOf(head)) {
        // Read a row at a time: the result, a row as libpng reads it and the
        // one before it (up to 8 bytes a pixel), the row of 32-bit pixels
        // and the sums of a row; an interlaced one no pass of which is large
        // enough whole first, 32-bit.
        const std::int64_t rows = AddClamped(
            result, AddClamped(MulClamped(full.width(), 2 * 8 + 4), MulClamped(drawn.width(), 64)));
        if (png->interlaced && !ReducingPass(full, drawn))
            return AddClamped(MulClamped(Pixels(full), 4), rows);
        return rows;
    }
    if (const std::optional<JpegFrame> jpeg = JpegFrameOf(head)) {
        // The decoder scales by n/8 on its own, n the least that keeps the
        // drawn size; a progressive picture keeps all its coefficients.
        int eighths = 8;
        if (Reduces(full, drawn)) {
            const double f = std::min(double(full.width()) / drawn.width(), double(full.height()) / drawn.height());
            eighths = std::clamp(int(std::ceil(8 / f)), 1, 8);
        }
        const auto reduced = [eighths](int length) { return (std::int64_t(length) * eighths + 7) / 8; };
        const std::int64_t decoded = MulClamped(reduced(full.width()), reduced(full.height()));
        const std::int64_t coefficients
            = jpeg->progressive ? MulClamped(MulClamped(Pixels(full), jpeg->components), 2) : 0;
        return AddClamped(AddClamped(MulClamped(decoded, 4), coefficients), result);
    }
    // Whole, then converted to be scaled.
    return AddClamped(MulClamped(Pixels(full), 8), result);
}

namespace {

// The image formats that may hold PNG pictures inside (an icon's large
// sizes), which the image reader hands to its own libpng whole, whatever
// size the icon's own directory gives.
bool HoldsPngPictures(const QByteArray& format)
{
    return format == "ico" || format == "cur" || format == "icns";
}

// Twice each way the largest icon in use (1024 x 1024): the image reader
// decodes such a picture whole, then makes it 32-bit to scale it.
constexpr std::int64_t kMaxIconPixels = 2048 * 2048;

// Whether the PNG pictures inside the bytes at the device's position are
// icons whose chunks claim no more than those bytes hold: only bytes small
// enough to be held whole are walked, larger ones are taken not to be.
bool PicturesInsideFit(QIODevice& device)
{
    if (device.isSequential() || device.size() - device.pos() > kInMemory)
        return false;
    return PngsInsideFit(device.peek(kInMemory), kMaxIconPixels);
}

QImage Decode(QIODevice& device, int size, DecodeBudget& budget, const std::atomic<bool>* stop)
{
    // Looked at before anything reads: the image reader moves the device.
    const QByteArray head = device.peek(kHeadBytes);
    // Every PNG is read a row at a time here, whatever its size: the image
    // reader reads palettes, grey and 16 bits whole, goes on with a decoding
    // no longer wanted for as long as a chunk of the file lasts (much of an
    // interlaced picture), and its own libpng allocates whatever length a
    // text chunk claims. Here a stop is seen at the next row, and a chunk
    // that claims more than the file holds is refused before any reading.
    if (StartsAsPng(head)) {
        const std::optional<PngHeader> png = PngHeaderOf(head);
        const qint64 end = device.isSequential() ? std::numeric_limits<qint64>::max() : device.size() - device.pos();
        if (!png || Pixels(png->size) > kMaxPixels || !PngChunksFit(head, 0, end))
            return QImage();
        QSize drawn = FittedSize(png->size, size);
        // Only ever smaller: enlarging is left to the fitting step.
        if (!Reduces(png->size, drawn))
            drawn = png->size;
        const DecodeBudget::Hold hold(budget, DecodeCost(head, png->size, drawn), stop);
        return hold.Granted() ? DecodePngReduced(device, drawn, stop) : QImage();
    }
    QImageReader reader(&device);
    // A picture is known by its bytes, whatever its name says.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return QImage();
    if (HoldsPngPictures(reader.format()) && !PicturesInsideFit(device))
        return QImage();
    const QSize full = reader.size();
    if (Pixels(full) > kMaxPixels)
        return QImage();
    QSize drawn = FittedSize(full, size);
    // Only ever smaller: enlarging is left to the fitting step.
    if (Reduces(full, drawn))
        reader.setScaledSize(drawn);
    else
        drawn = full;
    const DecodeBudget::Hold hold(budget, DecodeCost(head, full, drawn), stop);
    return hold.Granted() ? reader.read() : QImage();
}

} // namespace

QImage DecodeForThumbnail(QIODevice& device, int size, DecodeBudget& budget, const std::atomic<bool>* stop)
{
    if (size < 1 || (stop && *stop))
        return QImage();
    QImage image = Decode(device, size, budget, stop);
    // A decoding no longer wanted gives no picture, whatever came of it.
    return stop && *stop ? QImage() : image;
}

QImage DecodeForThumbnail(int folderFd, const QByteArray& name, bool followLink, int size, DecodeBudget& budget,
                          const std::atomic<bool>* stop)
{
    if (name.isEmpty() || size < 1 || (stop && *stop))
        return QImage();
    // Held first and opened only when it is a regular file: a FIFO is never
    // waited on, a device never opened, a link taken only when it was listed.
    const Descriptor file{platform::OpenRegularFile(folderFd, name, followLink)};
    if (file.fd < 0)
        return QImage();
    struct stat st {};
    // An empty file holds no picture: no need to ask every image format.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return QImage();
    if (st.st_size <= kInMemory) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t r = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += r;
        }
        bytes.truncate(got);
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return QImage();
        return DecodeForThumbnail(buffer, size, budget, stop);
    }
    QFile device;
    if (!device.open(file.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QImage();
    return DecodeForThumbnail(device, size, budget, stop);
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

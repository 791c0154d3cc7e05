#pragma once

// Decoding the contact sheet's pictures at the size they are drawn at, on
// worker threads, while the event thread draws the cells.
//
// Only QImage crosses threads: the workers never touch a widget, a Picture
// or the icon theme.
//
// Memory: a picture is read by the bounded readers (framework/picturereader.h)
// at the drawn size wherever its format allows, the bytes that all decodings
// hold at once stay within a budget, whatever the number of workers, and the
// pixels the workers free go back to the system as they are freed.

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class QIODevice;

#include "framework/picturereader.h"
#include "platform/helditem.h"

namespace contactsheet {

// Bytes that the decodings of every sheet may hold at once. A decoding
// asks for what it will hold before it starts and waits until that fits;
// asks are served in turn. One that asks for more than the whole budget
// waits until nothing else is held and then decodes alone. An ask whose
// decoding is no longer wanted leaves the queue, and those behind it move up.
class DecodeBudget {
public:
    explicit DecodeBudget(std::int64_t bytes);
    // The budget the sheet's workers share.
    static DecodeBudget& Shared();

    // A decoding's way in, for the readers: it waits for its turn and for
    // room, unless `stop` is set first (and Wake called).
    class Admission : public fw::DecodeAdmission {
    public:
        Admission(DecodeBudget& budget, const std::atomic<bool>* stop) : budget_(budget), stop_(stop) {}
        bool Enter(std::int64_t bytes) override;
        void Leave() override;

    private:
        DecodeBudget& budget_;
        const std::atomic<bool>* stop_;
        std::int64_t held_ = 0;
    };

    class Hold {
    public:
        // Waits for its turn and for room, unless `stop` is set first (and
        // Wake called): it then holds nothing.
        Hold(DecodeBudget& budget, std::int64_t bytes, const std::atomic<bool>* stop = nullptr);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        bool Granted() const { return granted_; }

    private:
        DecodeBudget& budget_;
        std::int64_t held_ = 0;
        bool granted_ = false;
    };

    // Wakes the asks waiting: those whose `stop` is set leave.
    void Wake();

    std::int64_t Bytes() const { return bytes_; }
    std::int64_t Held() const;
    // The most held at once so far.
    std::int64_t PeakHeld() const;
    // Asks waiting for their turn or for room.
    std::uint64_t Waiting() const;
    // Asks granted so far: decodings started.
    std::uint64_t Grants() const;

private:
    std::optional<std::int64_t> take(std::int64_t bytes, const std::atomic<bool>* stop);
    void give(std::int64_t bytes);
    // Moves the turn on past the asks that have left.
    void nextTurn();

    const std::int64_t bytes_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t held_ = 0;
    std::int64_t peak_ = 0;
    std::uint64_t grants_ = 0;
    std::uint64_t nextTurn_ = 0;
    std::uint64_t serving_ = 0;
    std::set<std::uint64_t> left_; // turns not yet served whose asks have left
};

// The picture in the entry `name` of the folder held as `folderFd` (AT_FDCWD
// for a path), read no larger than it is drawn in a size x size square,
// within `budget`, as fw::ReadPictureAt reads it. A null image when it is no
// picture, a picture past the readers' bounds, or once `stop` is set: a
// decoding waiting for the budget then leaves the queue (the budget must be
// woken), one under way stops at its next row, scan or read. Safe on any
// thread.
QImage DecodeForThumbnail(int folderFd, const QByteArray& name, bool followLink, int size,
                          DecodeBudget& budget = DecodeBudget::Shared(), const std::atomic<bool>* stop = nullptr);

// The same from bytes already open, positioned at the picture's start.
QImage DecodeForThumbnail(QIODevice& device, int size, DecodeBudget& budget = DecodeBudget::Shared(),
                          const std::atomic<bool>* stop = nullptr);

// Pictures of the sheet's cells decoded on worker threads, the most wanted
// first. The sheet adds the cells of the rows it wants, keeps only the rows
// it still wants as the view moves, and takes what is done on the event
// thread. Abandoning it ends the work: nothing more is decoded or reported, a
// decoding waiting for the budget leaves the queue, one being read stops at
// its next row or scan, and nobody waits for a worker.
class DecodeQueue {
public:
    struct Job {
        std::int64_t row = 0;
        int cell = 0;
        QByteArray name;         // exact bytes of the entry's name in the folder
        bool followLink = false; // the entry was listed as a link
        // The folder the name is read in, held open until the job is done.
        std::shared_ptr<const platform::HeldItem> folder;
    };
    struct Done {
        std::int64_t row = 0;
        int cell = 0;
        QImage image; // null: no picture
    };

    // `ready` runs on a worker thread once something is done, and not again
    // until Take has been called; it must only post to the event thread.
    static std::shared_ptr<DecodeQueue> Make(int size, std::function<void()> ready,
                                             DecodeBudget& budget = DecodeBudget::Shared());
    ~DecodeQueue();
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    // Queues the jobs after the ones waiting.
    void Add(std::vector<Job> jobs);
    // Keeps the waiting jobs of the rows still wanted (KeepRanked).
    void Keep(const std::function<int(std::int64_t row)>& rank);
    // What is done since the last call.
    std::vector<Done> Take();
    void Abandon();

    // Jobs waiting or being decoded.
    std::size_t Unfinished() const;

private:
    DecodeQueue(int size, std::function<void()> ready, DecodeBudget& budget);
    void startWorkers();
    void work();

    const int size_;
    DecodeBudget& budget_;
    mutable std::mutex mutex_;
    std::function<void()> ready_;
    std::deque<Job> waiting_;
    std::vector<Done> done_;
    int workers_ = 0;
    int decoding_ = 0;
    bool told_ = false;
    // Set under the lock; read without it by the decodings under way.
    std::atomic<bool> abandoned_{false};
    std::weak_ptr<DecodeQueue> self_;
};

// The waiting jobs whose row has a rank (>= 0), by rank, each row's cells in
// the order they were added; the others dropped.
void KeepRanked(std::deque<DecodeQueue::Job>& jobs, const std::function<int(std::int64_t row)>& rank);

} // namespace contactsheet

#pragma once

// Decoding the contact sheet's pictures at the size they are drawn at, on
// worker threads, while the event thread draws the cells.
//
// Only QImage crosses threads: the workers never touch a widget, a Picture
// or the icon theme.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace contactsheet {

// Size that a width x height picture takes when fitted into a size x size
// square (the fitting rule of the application's pictures).
QSize FittedSize(QSize picture, int size);

// The picture in the file at that path (exact bytes of the name), decoded no
// larger than it is drawn in a size x size square; a null image when the file
// is no regular file or no picture. Safe on any thread.
QImage DecodeForThumbnail(const QByteArray& nativePath, int size);

// Pictures of the sheet's cells decoded on worker threads, the most wanted
// first. The sheet adds the cells of the rows it wants, keeps only the rows
// it still wants as the view moves, and takes what is done on the event
// thread. Abandoning it ends the work: a picture being decoded is finished and
// dropped, nothing more is decoded or reported, and nobody waits for a worker.
class DecodeQueue {
public:
    struct Job {
        std::int64_t row = 0;
        int cell = 0;
        QByteArray path; // exact bytes of the name
    };
    struct Done {
        std::int64_t row = 0;
        int cell = 0;
        QImage image; // null: no picture
    };

    // `ready` runs on a worker thread once something is done, and not again
    // until Take has been called; it must only post to the event thread.
    static std::shared_ptr<DecodeQueue> Make(int size, std::function<void()> ready);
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

    // Jobs waiting or being decoded (for tests).
    std::size_t Unfinished() const;

private:
    DecodeQueue(int size, std::function<void()> ready);
    void startWorkers();
    void work();

    const int size_;
    mutable std::mutex mutex_;
    std::function<void()> ready_;
    std::deque<Job> waiting_;
    std::vector<Done> done_;
    int workers_ = 0;
    int decoding_ = 0;
    bool told_ = false;
    bool abandoned_ = false;
    std::weak_ptr<DecodeQueue> self_;
};

// The waiting jobs whose row has a rank (>= 0), by rank, each row's cells in
// the order they were added; the others dropped.
void KeepRanked(std::deque<DecodeQueue::Job>& jobs, const std::function<int(std::int64_t row)>& rank);

} // namespace contactsheet

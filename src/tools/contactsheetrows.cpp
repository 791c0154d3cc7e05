#include "tools/contactsheetrows.h"

#include "framework/folderitem.h"
#include "framework/picture.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <unordered_map>

#include <sys/stat.h>

namespace contactsheet {

namespace {

// Event-thread work at one go: item look-ups and cell drawing are sliced so
// that the window paints and takes input between slices.
constexpr qint64 kSliceMs = 15;

} // namespace

Sheet::Sheet(const Grid& grid, std::int64_t entries, int textSize, std::shared_ptr<const platform::HeldItem> folder,
             QByteArray path, CellSource source)
    : grid_(grid), entries_(std::max<std::int64_t>(0, entries)), textSize_(textSize), source_(std::move(source)),
      path_(std::move(path))
{
    if (folder && folder->IsFolder()) {
        identity_ = folder->Identity();
        folder_ = std::move(folder);
    }
    // Runs on a worker, under the queue's lock, which the destructor takes
    // before the receiver goes: the receiver is alive whenever this posts.
    queue_ = DecodeQueue::Make(grid_.size, [this] {
        QMetaObject::invokeMethod(&receiver_, [this] { pump(); }, Qt::QueuedConnection);
    });
}

Sheet::~Sheet()
{
    queue_->Abandon();
}

void Sheet::DrawInto(fw::Graphics& g, std::int64_t top)
{
    const int height = g.Height();
    want(top, height);
    const fw::Graphics::Batch batch(g);
    g.ClearRect(0, 0, g.Width(), height);
    for (std::int64_t row = inSight_.first; row <= inSight_.last; ++row) {
        const auto it = rows_.find(row);
        if (it == rows_.end() || !it->second.picture)
            continue;
        // In sight: within a cell's height of the canvas.
        g.DrawPicture(it->second.picture, 0, int(RowTop(grid_, row) - top));
    }
}

bool Sheet::InSightDrawn() const
{
    for (std::int64_t row = inSight_.first; row <= inSight_.last; ++row) {
        const auto it = rows_.find(row);
        if (it == rows_.end() || !it->second.drawn)
            return false;
    }
    return true;
}

std::size_t Sheet::RowsHeld() const
{
    return std::size_t(std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.second.picture != nullptr; }));
}

std::int64_t Sheet::BytesHeld() const
{
    std::int64_t bytes = 0;
    for (const fw::PicturePtr& picture : spare_)
        bytes += picture->image().sizeInBytes();
    for (const auto& [row, r] : rows_) {
        if (r.picture)
            bytes += r.picture->image().sizeInBytes();
        for (const Cell& c : r.cells)
            bytes += c.decoded.sizeInBytes();
    }
    return bytes;
}

void Sheet::want(std::int64_t top, std::int64_t height)
{
    inSight_ = RowsIn(grid_, top, height);
    wanted_.clear();
    if (inSight_.last >= inSight_.first) {
        // A screen below, then a screen above: scrolling on finds them drawn.
        const RowSpan below = RowsIn(grid_, AddClamped(top, height), height);
        const RowSpan above = RowsIn(grid_, top - height, height);
        for (std::int64_t row = inSight_.first; row <= inSight_.last; ++row)
            wanted_.push_back(row);
        for (std::int64_t row = inSight_.last + 1; row <= below.last; ++row)
            wanted_.push_back(row);
        for (std::int64_t row = inSight_.first - 1; row >= above.first && row >= 0; --row)
            wanted_.push_back(row);
    }
    std::unordered_map<std::int64_t, int> rank;
    rank.reserve(wanted_.size());
    for (size_t i = 0; i < wanted_.size(); ++i)
        rank.emplace(wanted_[i], int(i));

    // Rows further away are forgotten, drawn or not; a few of their
    // pictures serve the next rows, which need not be had anew.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (rank.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.picture && spare_.size() < kSpareRows)
            spare_.push_back(std::move(it->second.picture));
        it = rows_.erase(it);
    }
    queue_->Keep([&rank](std::int64_t row) {
        const auto it = rank.find(row);
        return it == rank.end() ? -1 : it->second;
    });

    const bool undrawn = std::any_of(wanted_.begin(), wanted_.end(), [this](std::int64_t row) {
        const auto it = rows_.find(row);
        return it == rows_.end() || !it->second.drawn;
    });
    if (undrawn)
        post();
    else
        letFolderGoWhenIdle();
}

void Sheet::post()
{
    if (posted_)
        return;
    posted_ = true;
    QMetaObject::invokeMethod(&receiver_, [this] { pump(); }, Qt::QueuedConnection);
}

void Sheet::pump()
{
    posted_ = false;
    for (DecodeQueue::Done& done : queue_->Take()) {
        const auto it = rows_.find(done.row);
        if (it == rows_.end() || it->second.drawn || done.cell < 0 || size_t(done.cell) >= it->second.cells.size())
            continue;
        Cell& cell = it->second.cells[size_t(done.cell)];
        if (!cell.waiting)
            continue;
        cell.decoded = std::move(done.image);
        cell.waiting = false;
        --it->second.waiting;
    }

    QElapsedTimer clock;
    clock.start();
    bool drewInSight = false;
    bool more = false;
    std::vector<DecodeQueue::Job> jobs;
    for (const std::int64_t row : wanted_) {
        if (clock.elapsed() >= kSliceMs) {
            more = true;
            break;
        }
        const auto [it, fresh] = rows_.try_emplace(row);
        Row& r = it->second;
        if (fresh)
            prepare(row, r, jobs);
        if (!r.drawn && r.waiting == 0) {
            draw(r);
            drewInSight = drewInSight || inSight_.contains(row);
        }
    }
    queue_->Add(std::move(jobs));
    if (more)
        post();
    else
        letFolderGoWhenIdle();
    if (drewInSight && RowsDrawn)
        RowsDrawn();
}

void Sheet::prepare(std::int64_t row, Row& r, std::vector<DecodeQueue::Job>& jobs)
{
    const RowEntries entries = EntriesOfRow(grid_, row, entries_);
    r.cells.resize(size_t(entries.count));
    // Without the folder listed, the row's cells stay blank.
    const std::shared_ptr<const platform::HeldItem>& folder = entries.count > 0 ? heldFolder() : folder_;
    if (!folder || !source_.entryOf)
        return;
    for (int i = 0; i < entries.count; ++i) {
        Cell& cell = r.cells[size_t(i)];
        cell.entry = source_.entryOf(entries.first + i, *folder);
        // Only a regular file may hold a picture: whatever else stands at the
        // name shows its icon without being opened.
        if (!cell.entry || !cell.entry->mode || !S_ISREG(*cell.entry->mode))
            continue;
        cell.waiting = true;
        ++r.waiting;
        jobs.push_back({row, i, cell.entry->name, cell.entry->followLink, folder});
    }
}

const std::shared_ptr<const platform::HeldItem>& Sheet::heldFolder()
{
    if (!folder_ && identity_) {
        // Whatever stands at the path now is read only if it is the folder
        // listed.
        auto reopened = std::make_shared<const platform::HeldItem>(platform::HeldItem::AtPath(path_, true));
        if (reopened->IsFolder() && reopened->Identity() == *identity_)
            folder_ = std::move(reopened);
    }
    return folder_;
}

void Sheet::letFolderGoWhenIdle()
{
    // A decoding under way holds it itself until it is done.
    if (std::none_of(rows_.begin(), rows_.end(), [](const auto& r) { return r.second.waiting > 0; }))
        folder_.reset();
}

void Sheet::draw(Row& r)
{
    r.drawn = true;
    fw::PicturePtr spare;
    if (!spare_.empty()) {
        spare = std::move(spare_.back());
        spare_.pop_back();
    }
    // A row that cannot be had stays blank.
    r.picture = spare ? std::move(spare) : fw::NewPicture(grid_.sheetWidth, int(grid_.cellHeight()), 32);
    if (r.picture && source_.drawCell) {
        fw::Graphics& g = r.picture->Graphics();
        g.setTextSize(textSize_);
        const fw::Graphics::Batch batch(g);
        // White, as a new picture starts.
        g.ClearRect(0, 0, g.Width(), g.Height());
        // In order: a cell clears its band over the caption its left
        // neighbour ran on with.
        for (size_t i = 0; i < r.cells.size(); ++i) {
            if (r.cells[i].entry)
                source_.drawCell(g, *r.cells[i].entry, r.cells[i].decoded, ColumnLeft(grid_, int(i)), 0);
        }
    }
    r.cells.clear();
    r.cells.shrink_to_fit();
}

} // namespace contactsheet

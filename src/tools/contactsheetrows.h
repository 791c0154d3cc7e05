#pragma once

// The contact sheet, drawn a row at a time as rows come into sight.
//
// A sheet knows its grid and how many entries it has; it draws a row only
// when the row is in sight or a screen away from it, and forgets rows that
// have gone further: it holds a few screens of drawn rows whatever the
// folder's size. The rows in sight are drawn first. Pictures are decoded on
// worker threads; looking items up and drawing the cells is done on the
// event thread, in slices, so the window goes on painting and taking input.
//
// Only a regular file is read for its picture, and only inside the folder
// listed: held open from the listing until the first rows are drawn, and
// afterwards only while rows are read, each time opened again by its path and
// checked to be the folder listed. Nothing is kept open while the sheet just
// shows (a volume shown can be unmounted); a folder no longer the one listed
// gives no further cells.
//
// Destroying a sheet abandons it: decoding stops and nothing more is drawn.

#include "tools/contactsheetdecode.h"
#include "tools/contactsheetgrid.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace fw {
class FolderItem;
class Graphics;
class Picture;
using FolderItemPtr = std::shared_ptr<FolderItem>;
using PicturePtr = std::shared_ptr<Picture>;
} // namespace fw

namespace contactsheet {

// An entry of the folder shown that gets its cell drawn.
struct CellEntry {
    fw::FolderItemPtr item;       // for its caption
    QByteArray name;              // its name in the folder held open
    bool followLink = false;      // listed as a link: read through it
    std::optional<unsigned> mode; // what stands at the name, looked at so
};

// What the window supplies; both run on the event thread.
struct CellSource {
    // Entry `index`, looked at in `folder` (the folder listed, held open),
    // when it gets a cell drawn, else none (its cell stays blank).
    std::function<std::optional<CellEntry>(std::int64_t index, const platform::HeldItem& folder)> entryOf;
    // Draws the cell of `entry` with its top-left corner at (x, y) of a row,
    // from its picture decoded at the drawn size (null when it is none).
    std::function<void(fw::Graphics& g, const CellEntry& entry, const QImage& decoded, int x, int y)> drawCell;
};

class Sheet {
public:
    // The entries are those of `folder`, the folder listed and held open
    // (none: no cell is drawn), opened again by `path` when it has been let
    // go.
    Sheet(const Grid& grid, std::int64_t entries, int textSize, std::shared_ptr<const platform::HeldItem> folder,
          QByteArray path, CellSource source);
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    const Grid& grid() const { return grid_; }
    std::int64_t entries() const { return entries_; }
    int Width() const { return grid_.sheetWidth; }
    std::int64_t Height() const { return grid_.sheetHeight; }

    // Draws the sheet from its pixel row `top` down, over the whole of g:
    // the rows drawn already, the others blank until they are drawn. Makes
    // that the part in sight: its rows are drawn first, then those a screen
    // below and above it; the rows further away are forgotten.
    void DrawInto(fw::Graphics& g, std::int64_t top);

    // Called (on the event thread) after rows in sight have been drawn.
    std::function<void()> RowsDrawn;

    // Whether every row in sight is drawn.
    bool InSightDrawn() const;
    // Rows held drawn, and the bytes of their pixels and of the pictures
    // kept for the next rows.
    std::size_t RowsHeld() const;
    std::int64_t BytesHeld() const;

private:
    struct Cell {
        std::optional<CellEntry> entry;
        QImage decoded;
        bool waiting = false;
    };
    struct Row {
        std::vector<Cell> cells;
        int waiting = 0;        // cells whose picture is being decoded
        bool drawn = false;
        fw::PicturePtr picture; // null until drawn, or when no memory could be had
    };

    void want(std::int64_t top, std::int64_t height);
    void post();
    void pump();
    void prepare(std::int64_t row, Row& r, std::vector<DecodeQueue::Job>& jobs);
    void draw(Row& r);
    // The folder listed, held open; none when it is no longer at its path.
    const std::shared_ptr<const platform::HeldItem>& heldFolder();
    // Lets the folder go once no row is being read.
    void letFolderGoWhenIdle();

    const Grid grid_;
    const std::int64_t entries_;
    const int textSize_;
    CellSource source_;
    const QByteArray path_;
    std::optional<platform::ItemIdentity> identity_; // of the folder listed
    std::shared_ptr<const platform::HeldItem> folder_;

    RowSpan inSight_;
    std::vector<std::int64_t> wanted_; // rows in sight, then below, then above
    std::map<std::int64_t, Row> rows_;   // the wanted rows begun or drawn
    // Pictures of rows forgotten, kept for the next rows drawn.
    static constexpr size_t kSpareRows = 4;
    std::vector<fw::PicturePtr> spare_;
    std::shared_ptr<DecodeQueue> queue_;
    bool posted_ = false;
    QObject receiver_; // what the event thread's calls go to; dies with the sheet
};

} // namespace contactsheet

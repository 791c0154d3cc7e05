#pragma once

#include "framework/color.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The folder lists' rules as plain functions: what one `ls -F` listing becomes,
// how a row is coloured, how a Unix path becomes the colon form.
namespace browser {

struct ListingRow {
    QString text;        // column 0: "/" kept for folders, one "*" or "@" removed
    bool folder = false; // added as an expandable row
    // The item's lstat mode where the rule already looked it up (a mark it
    // removed), so the listing need not ask the file system again.
    std::optional<unsigned> mode;
};

// What is on disk under a name of the listed folder: its lstat mode, none
// when there is no such item.
using EntryLookup = std::function<std::optional<unsigned>(const QString& name)>;

// One row per line end; what follows the last line end is never a row.
// Looking in the listed folder, a final "*" or "@" is removed only where
// `ls -F` put it (after an executable, after a link): a name that itself ends
// in one keeps it, so its row never names another item. A plain file "x@"
// beside a link "x" gives two lines "x@"; each item is given to one line
// only, so the two rows name "x" and "x@". Without a lookup the listing alone
// decides: one final mark goes.
std::vector<ListingRow> RowsFromListing(const QString& listing, const EntryLookup& lookup);
// The same, looking at the items under `folder` (empty: no lookup).
std::vector<ListingRow> RowsFromListing(const QString& listing, const QString& folder = QString());

// `cd "P" && ls -F` (`ls -Fa` with invisible files). The path goes through the
// quoting helper, so any name reaches the shell literally; `&&` keeps `ls` from
// listing the shell's own folder when the `cd` fails.
QString ListingCommand(const QString& path, bool showInvisible);

// The path as the folder lists hand it to the shell: every backslash removed.
QString WithoutBackslashes(const QString& path);

// Text colour of a row from its column-0 text.
fw::Color RowTextColor(const QString& column0);

// Whether a row gets an icon: only items that exist, are visible, and whose
// listed name does not begin with ".".
bool RowWantsIcon(const QString& rowText);

// Colon form of a Unix path: the framework's conversion, so that the item
// looked up is the very one the path names (backslashes and all). A ":"
// inside a Unix name travels as "/" in the colon form.
QString UnixPathToMacPath(const QString& path, const QString& bootVolumeName);

// Icon width asked of the icon theme for a wanted picture size.
int IconWidthFor(int size);

// `ColumnWidths` of a folder list: one value, the screen's width, so column 1
// lies beyond the list's right edge.
QString ColumnWidthsForScreen(int screenWidth);

} // namespace browser

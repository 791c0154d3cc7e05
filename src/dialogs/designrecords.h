#pragma once

// Shared pieces of the dialogs' design records.

#include "framework/records.h"

#include <QString>

namespace design {

constexpr qint32 kNoControlArray = -2147483647 - 1;

struct Bounds {
    int left, top, width, height;
};
struct Locks {
    bool left, top, right, bottom;
};

// The entries every control's record holds, for a control on the window
// itself (panel "" and page 0) or on page `page` of `panel`.
fw::RecordBuilder ControlRecord(const char* className, const QString& name, Bounds b, Locks l, int tabIndex,
                                const QString& panel = QString(), int page = 0);

// Adds the text entries of the controls that show text.
fw::RecordBuilder& WithText(fw::RecordBuilder& r, int textSize, bool bold = false, bool italic = false);

} // namespace design

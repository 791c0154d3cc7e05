#pragma once

// The framework's own handling of the standard Edit items (Undo, Cut, Copy,
// Paste, Clear, Select All) on the text field that has the keyboard focus:
// what an Edit item does when neither its window nor the application binds
// a handler to it.

#include <QString>

namespace fw {

// Carries out the item of that name ("EditUndo", "EditCut", "EditCopy",
// "EditPaste", "EditClear", "EditSelectAll") on the focused field; false
// when the name is none of them or no field takes it (a read-only view takes
// only Copy and Select All).
bool StandardEditAction(const QString& itemName);

} // namespace fw

#pragma once

// What the commands menu runs once the user has answered its question, on
// the items held as the user chose them (browser::ChosenItem), never through
// a path looked up again:
// - the file delete: its `rm` line, in a shell that enters the source's held
//   folder through a descriptor of its own and runs only while the source
//   there is the held item;
// - the move: a rename inside the held folders, which replaces what stands
//   at the name and never goes into a folder put there; across file systems,
//   a copy keeping what mv keeps, then the removal of what was copied and
//   has not changed since;
// - the copy: the held source copied into the held landing folder, at every
//   level by held folders (platform/treecopy.h), what stands at each name it
//   writes replaced rather than written through, a user's file written into
//   keeping its owner and mode.
// The move and the copy run while the windows wait as they do for a command.

#include "commands/commandlines.h"

namespace browser {
class ChosenItem;
} // namespace browser

namespace fw {
class Shell;
} // namespace fw

namespace commands {

// Whether the items a question names are still those the user chose: held
// as chosen, and their paths still lead to them.
bool StillChosen(const MenuPlan& plan, const browser::ChosenItem& source, const browser::ChosenItem& destination);

// Runs the plan's command (file delete, move or copy) on the held items and
// returns its status: the line's, or 0 for an act done whole and
// kRefusedStatus for one that was not. The file delete runs in `sh`.
int RunGuarded(const MenuPlan& plan, const browser::ChosenItem& source, const browser::ChosenItem& destination,
               fw::Shell& sh);

} // namespace commands

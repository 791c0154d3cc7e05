#pragma once

// Each key belongs to the window where it last went down: its repeats and its
// release that reach another window (the one below a modal window that closed
// on the key's first press) are dropped, so a key held a little too long
// never types, presses a default button or runs a shortcut there.

class QKeyEvent;

namespace fw {

// Starts following the keys (once for the application); every window calls
// it as it is made.
void FollowKeyOrigins();

// Whether a key event repeats a key still held down rather than being a
// fresh press: flagged as an auto-repeat, or, as X11 may deliver repeats,
// a press at the very instant of that key's release. Default and cancel
// buttons act on fresh presses only.
bool IsKeyRepeat(const QKeyEvent& event);

} // namespace fw

#pragma once

// The screens' geometry. Screen(0) is the main screen; Available* is the area
// not taken by panels and docks. Tests set a fixed screen with
// SetScreenForTesting so window placement does not depend on the machine.

#include <optional>

namespace fw {

struct ScreenInfo {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int AvailableLeft = 0;
    int AvailableTop = 0;
    int AvailableWidth = 0;
    int AvailableHeight = 0;
};

// Screen by index (0 the main one); an index past the last gives the main one.
ScreenInfo Screen(int index);
int ScreenCount();

// Replaces every screen by `screen` until called with std::nullopt.
void SetScreenForTesting(std::optional<ScreenInfo> screen);

} // namespace fw

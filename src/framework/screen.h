#pragma once

// The screens' geometry. Screen(0) is the main screen; Available* is the area
// not taken by panels and docks. Tests set a fixed screen with
// SetScreenForTesting so window placement does not depend on the machine.

#include <QMargins>
#include <QRect>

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

// The frame the window system draws around a window's own area (title bar,
// borders), as it reports it: none until a window has been shown, and none
// at all without a window manager. Tests may stand in for that report, which
// then also comes only once a window shows, until called with std::nullopt.
void SetSystemFrameForTesting(std::optional<QMargins> frame);
std::optional<QMargins> SystemFrameForTesting();

// Where a window's content goes so that the window, with a frame of these
// margins around its content, lies inside the area: unchanged where it
// already does, else moved in and made smaller where the area needs it.
QRect FitFrameInArea(const QRect& content, const QMargins& frame, const QRect& area);

} // namespace fw

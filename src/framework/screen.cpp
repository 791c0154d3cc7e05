/*
 * Reads a screen's full and available geometry from Qt, unless a fixed test screen is set, which
 * then answers for every index and makes the count 1. It also keeps a test frame that is only
 * stored and returned, and fits a content rectangle with its frame inside an area.
 */
#include "framework/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace fw {
namespace {

std::optional<ScreenInfo>& testScreen()
{
    static std::optional<ScreenInfo> screen;
    return screen;
}

} // namespace

ScreenInfo Screen(int index)
{
    if (testScreen())
        return *testScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = (index >= 0 && index < screens.size()) ? screens.at(index) : QGuiApplication::primaryScreen();
    ScreenInfo info;
    // With no screen at all, every field stays zero.
    if (!screen)
        return info;
    const QRect all = screen->geometry();
    const QRect available = screen->availableGeometry();
    info.Left = all.left();
    info.Top = all.top();
    info.Width = all.width();
    info.Height = all.height();
    info.AvailableLeft = available.left();
    info.AvailableTop = available.top();
    info.AvailableWidth = available.width();
    info.AvailableHeight = available.height();
    return info;
}

int ScreenCount()
{
    if (testScreen())
        return 1;
    return int(QGuiApplication::screens().size());
}

void SetScreenForTesting(std::optional<ScreenInfo> screen)
{
    testScreen() = screen;
}

namespace {
std::optional<QMargins>& testFrame()
{
    static std::optional<QMargins> frame;
    return frame;
}
} // namespace

void SetSystemFrameForTesting(std::optional<QMargins> frame)
{
    testFrame() = frame;
}

std::optional<QMargins> SystemFrameForTesting()
{
    return testFrame();
}

QRect FitFrameInArea(const QRect& content, const QMargins& frame, const QRect& area)
{
    if (area.contains(content.marginsAdded(frame)))
        return content;
    // The frame's margins come off the area first, and the size never drops below 1: content 800
    // wide, area 1000, frame 5+5 gives min(800, 990) = 800.
    const int width = std::max(1, std::min(content.width(), area.width() - frame.left() - frame.right()));
    const int height = std::max(1, std::min(content.height(), area.height() - frame.top() - frame.bottom()));
    const int leftMost = area.left() + frame.left();
    const int topMost = area.top() + frame.top();
    // The max keeps std::clamp's low bound at or below its high one when the area is too narrow.
    // For area 0..1000, frame 5/5 and width 800, left is clamped to 5..195, so 300 becomes 195.
    const int left = std::clamp(content.left(), leftMost, std::max(leftMost, area.left() + area.width() - frame.right() - width));
    const int top = std::clamp(content.top(), topMost, std::max(topMost, area.top() + area.height() - frame.bottom() - height));
    return QRect(left, top, width, height);
}

} // namespace fw

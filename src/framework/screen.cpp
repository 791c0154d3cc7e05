#include "framework/screen.h"

#include <QGuiApplication>
#include <QScreen>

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

} // namespace fw

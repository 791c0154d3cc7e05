#pragma once

#include "framework/window.h"

namespace fw {
class Canvas;
class EditField;
class Graphics;
class StaticText;
}

// The About window: icon, name, version, styled credits, author line, logo.
// Not modal; asking for it again while it is open gives the same window.
class WAbout : public fw::Window {
    Q_OBJECT
public:
    WAbout();

    fw::Canvas* AppIconCanvas = nullptr;
    fw::StaticText* StatAppName = nullptr;
    fw::StaticText* StatAppVersion = nullptr;
    fw::EditField* EditAppCredits = nullptr;
    fw::StaticText* StatAppCopyright = nullptr;
    fw::Canvas* Canvas1 = nullptr;

    void AppIconCanvas_Paint(fw::Graphics& g);
    // Fills the texts (and the credits when withCredits), then shows the window.
    void Show(bool withCredits);

    // The credits text (eleven lines separated by CR) and the author line.
    static QString CreditsText();
    static QString AuthorLine();

protected:
    void Layout() override;
    void CreateControls() override;
    void SetCreditsFieldText(const QString& text, bool styled);
    void SetupWindow();

    bool UseCredits = false;
};

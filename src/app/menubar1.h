#pragma once

#include "framework/menu.h"

// The program's one menu bar: File (Quit) and Edit (Undo ... Select All,
// Preferences, About). The same instance serves the application and the main
// window; handlers are bound elsewhere, by item name.
class MenuBar1 : public fw::MenuBar {
    Q_OBJECT
public:
    // The shared instance, built on the first request.
    static MenuBar1& Shared();
    // Releases the shared instance (after the event loop has ended).
    static void ReleaseShared();

    void Untitled0(); // File menu
    void Untitled1(); // Edit menu

private:
    MenuBar1();
};

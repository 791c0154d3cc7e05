/*
 * Builds the one shared menu bar on the first request: the private constructor fills the File
 * menu, then the Edit menu, and each item passes through AddItem before it is appended.
 * ReleaseShared deletes the instance and clears the pointer, so a later Shared call builds a fresh
 * bar.
 */
#include "app/menubar1.h"

namespace {

// Set only by Shared and reset only by ReleaseShared; deleting the bar any other way would leave
// Shared returning a reference to a deleted object.
MenuBar1* g_instance = nullptr;

// Builds one menu or item by the fixed steps: name, auto-enable, text, then
// the shortcut (left out for separators), then appends it.
void AddItem(fw::MenuItem* item, fw::MenuItem* parent, const char* name, const QString& text, const char* shortcut)
{
    item->SetName(QString::fromLatin1(name));
    item->SetAutoEnable(true);
    item->SetText(text);
    // A null shortcut skips the call, which is what the separators pass; an empty one is still
    // set, which is what the menu headers and EditClear pass.
    if (shortcut)
        item->SetKeyboardShortcut(QString::fromLatin1(shortcut));
    parent->Append(item);
}

} // namespace

MenuBar1& MenuBar1::Shared()
{
    if (!g_instance)
        g_instance = new MenuBar1();
    return *g_instance;
}

void MenuBar1::ReleaseShared()
{
    delete g_instance;
    g_instance = nullptr;
}

MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
}

void MenuBar1::Untitled0()
{
    AddItem(new fw::MenuItem(), this, "FileMenu", QStringLiteral("&File"), "");
    // The menu is found again by the name it was just given, so these two strings must stay equal.
    fw::MenuItem* file = Child(QStringLiteral("FileMenu"));
    AddItem(new fw::QuitMenuItem(), file, "FileQuit", QStringLiteral("&Quit"), "Cmd+Q");
}

void MenuBar1::Untitled1()
{
    AddItem(new fw::MenuItem(), this, "EditMenu", QStringLiteral("&Edit"), "");
    fw::MenuItem* edit = Child(QStringLiteral("EditMenu"));
    AddItem(new fw::MenuItem(), edit, "EditUndo", QStringLiteral("&Undo"), "Cmd+Z");
    AddItem(new fw::MenuItem(), edit, "UntitledMenu1", QStringLiteral("-"), nullptr);
    AddItem(new fw::MenuItem(), edit, "EditCut", QStringLiteral("Cu&t"), "Cmd+X");
    AddItem(new fw::MenuItem(), edit, "EditCopy", QStringLiteral("&Copy"), "Cmd+C");
    AddItem(new fw::MenuItem(), edit, "EditPaste", QStringLiteral("&Paste"), "Cmd+V");
    AddItem(new fw::MenuItem(), edit, "EditClear", QStringLiteral("&Delete"), "");
    AddItem(new fw::MenuItem(), edit, "UntitledMenu0", QStringLiteral("-"), nullptr);
    AddItem(new fw::MenuItem(), edit, "EditSelectAll", QStringLiteral("Select &All"), "Cmd+A");
    AddItem(new fw::MenuItem(), edit, "UntitledSeparator", QStringLiteral("-"), nullptr);
    AddItem(new fw::PrefsMenuItem(), edit, "EditPreferences", QStringLiteral("Preferences"), "");
    AddItem(new fw::AppleMenuItem(), edit, "AppleAboutApplication", QStringLiteral("About"), "");
}

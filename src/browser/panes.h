#pragma once

#include <QString>

// The folder panes' command lines and paths as plain functions. Every path
// goes through the quoting helper whole, backslashes included, so the shell
// acts on the very item the row names.
namespace browser {

// Which pane's shown line a click writes: the destination pane's line spaces
// its words differently (the lines it runs are the same).
enum class PaneLines { Source, Destination };

// A row's full path: its folder (column 1) and its name (column 0), one final
// "*" or "@" of the name removed; a folder's final "/" stays.
QString RowItemPath(const QString& folder, const QString& name);

// The long listing a click shows in the command line, and the line it runs.
QString LongListingShownLine(PaneLines pane, bool showInvisible, const QString& path);
QString LongListingRunLine(bool showInvisible, const QString& path);

// The line that opens an item with its default application.
QString OpenLine(const QString& path);

// A chosen folder's path as the lists take it: ending in "/", "/" alone for
// the root. `shellPath` is the folder's Unix path without a final "/".
QString ChosenFolderListPath(const QString& shellPath);

// Whether an expansion or collapse asks for the contact sheet: only while its
// page (right-hand tab 2) shows and the path tested is not empty.
bool ContactSheetWanted(int rightTabValue, const QString& testedPath);

// A pane's layout: its controls, by name, and what tells the three panes
// apart.
struct PaneLayout {
    const char* list;
    const char* pathField;        // the pane's path, set by its rows
    const char* sheetTestField;   // the path an expansion tests before asking for the contact sheet
    PaneLines lines;              // the click's shown line
    bool collapseShowsParent;     // source work: contact sheet and the parent folder's listing
    const char* previewField;     // the path whose picture a click previews
    bool previewOnEveryTab;       // false: only while the pictures tab shows
};

const PaneLayout& SourcePane();
const PaneLayout& DestinationPane();
// The archive list takes the source pane's part while the hidden source radio
// is on (it always is), the destination pane's otherwise; its preview and its
// contact-sheet test stay on the source path either way.
const PaneLayout& ArchivePane(bool sourceRadioOn);

} // namespace browser

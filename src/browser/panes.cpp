// Source, destination and archive panes: expanding, collapsing, clicking and
// opening rows, and the two folder-choice buttons.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "app/fitting.h"
#include "app/globals.h"
#include "app/traduction.h"
#include "browser/chosenitem.h"
#include "browser/panes.h"
#include "framework/backgroundwork.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/picture.h"
#include "framework/quote.h"
#include "framework/screen.h"
#include "framework/shell.h"
#include "framework/terminaltext.h"
#include "platform/dialect.h"

#include <algorithm>
#include <atomic>

using namespace fw;

namespace browser {

QString RowItemPath(const QString& folder, const QString& name)
{
    // The row rule has already taken the type mark off; a "*" or "@" still at
    // the end belongs to the name, and dropping it would name another item.
    return folder + name;
}

QString LongListingShownLine(PaneLines pane, bool showInvisible, const QString& path)
{
    const QString quoted = fw::ShellQuote(path);
    if (showInvisible)
        return QStringLiteral("ls  ") + platform::LongListAllOptions() + QStringLiteral("  ") + quoted;
    if (pane == PaneLines::Source)
        return QStringLiteral("ls  ") + platform::LongListOptions() + QStringLiteral(" ") + quoted;
    return QStringLiteral("ls ") + platform::LongListOptions() + QStringLiteral("  ") + quoted;
}

QString LongListingRunLine(bool showInvisible, const QString& path)
{
    return QStringLiteral("ls  ") + (showInvisible ? platform::LongListAllOptions() : platform::LongListOptions())
        + QStringLiteral(" ") + fw::ShellQuote(path);
}

QString OpenLine(const QString& path)
{
    return platform::OpenCommand() + QStringLiteral(" ") + fw::ShellQuote(path);
}

QString ChosenFolderListPath(const QString& shellPath)
{
    if (shellPath.endsWith(u'/'))
        return shellPath;
    return shellPath + u'/';
}

bool ContactSheetWanted(int rightTabValue, const QString& testedPath)
{
    return rightTabValue == 2 && !testedPath.isEmpty();
}

namespace {

constexpr const char* kSourceField = "EditFieldElementChoisiSource";
constexpr const char* kDestinationField = "EditFieldElementChoisidestination";

} // namespace

const PaneLayout& SourcePane()
{
    static const PaneLayout layout{"ListBoxListingDossier", kSourceField, kSourceField, PaneLines::Source,
                               true, kSourceField, false};
    return layout;
}

const PaneLayout& DestinationPane()
{
    static const PaneLayout layout{"ListBoxListingDossier2", kDestinationField, kDestinationField,
                               PaneLines::Destination, false, kDestinationField, false};
    return layout;
}

const PaneLayout& ArchivePane(bool sourceRadioOn)
{
    static const PaneLayout asSource{"ListBoxListingDossier1", kSourceField, kSourceField, PaneLines::Source,
                                   true, kSourceField, true};
    static const PaneLayout asDestination{"ListBoxListingDossier1", kDestinationField, kSourceField,
                                        PaneLines::Destination, false, kSourceField, true};
    return sourceRadioOn ? asSource : asDestination;
}

} // namespace browser

namespace {

constexpr int kPicturesTab = 1;

// Where no screen tells: about a 4K screen's long side.
constexpr int kPreviewSideWithoutScreen = 4096;

// The previewed picture is kept no larger than the largest canvas could show
// it: within a square of the longest side of the largest screen, so that it
// still fills the canvas after a quarter turn. A large photo is read reduced
// to that (a JPEG by its decoder, at no cost), in memory the screen bounds.
int PreviewSide()
{
    int side = 0;
    for (int i = 0; i < ScreenCount(); ++i) {
        const ScreenInfo screen = Screen(i);
        side = std::max({side, screen.Width, screen.Height});
    }
    return side > 0 ? side : kPreviewSideWithoutScreen;
}

// The picture of the item, read on a thread of its own while the windows
// wait as for a command: the busy pointer after a moment, Ctrl+C gives it
// up, and so does a press on a folder list's rows, which then goes on to
// act (a click on another file). nullptr when given up.
PicturePtr PreviewPicture(const FolderItem& item, FinalLink link)
{
    const int side = PreviewSide();
    PicturePtr picture;
    RunWhileWindowsWait(
        [&](const std::atomic<bool>& stop) {
            PictureRequest request;
            request.size = [side](QSize full) { return FittedSize(full, side); };
            request.stop = &stop;
            picture = item.OpenAsPicture(link, request);
            return picture != nullptr;
        },
        [](QWidget* pressed) { return Listbox::OfRowArea(pressed) != nullptr; });
    return picture;
}

} // namespace

// ---- The steps the panes share. Every step reads the path field anew: the
// user may type into it, and the last writer wins.

namespace {

// What a click on the row holds: the entry as its listing showed it, or, for
// a row no listing of ours made, the item its path names now.
browser::ChosenItem ChosenRow(const Listbox& list, int row)
{
    const QVariant tag = list.RowTag(row);
    if (tag.canConvert<browser::RowOrigin>())
        return browser::ChosenItem::FromRow(list.Cell(row, 1), list.Cell(row, 0), tag.value<browser::RowOrigin>());
    return browser::ChosenItem::FromPath(list.Cell(row, 1) + list.Cell(row, 0));
}

// A folder that a row's listing showed is listed through its hold.
platform::HeldItem ListedThrough(const browser::ChosenItem& chosen)
{
    return chosen.Held() && chosen.Item().IsFolder() ? chosen.Item().Copy() : platform::HeldItem();
}

} // namespace

void WindowPrincipale::ExpandPaneRow(const browser::PaneLayout& pane, int row)
{
    Listbox& list = Ctl<Listbox>(QLatin1String(pane.list));
    EditField& path = Ctl<EditField>(QLatin1String(pane.pathField));
    // Before the path changes: the sheet shows the folder as it stood.
    if (browser::ContactSheetWanted(Ctl<TabPanel>(QStringLiteral("TabPanel1")).Value(),
                                    Ctl<EditField>(QLatin1String(pane.sheetTestField)).Text()))
        InitialisationlistBoxPlancheContact();
    path.SetText(list.Cell(row, 1) + list.Cell(row, 0));
    browser::ChosenItem chosen = ChosenRow(list, row);
    const bool swapped = list.RowTag(row).isValid() && !chosen.Held();
    const platform::HeldItem listed = ListedThrough(chosen);
    Choose(pane.pathField, chosen);
    // A folder no longer the one its row showed (a link now takes its name,
    // or its folder's) is not listed: its rows would show another folder's
    // entries under this one's path.
    if (swapped) {
        ReportListingFailure(1);
        return;
    }
    const QString listing = ListFolder(path.Text(), listed);
    // Rows added while the list expands become the row's children.
    AddRowsFromListing(list, path.Text(), listing, list.DefaultRowHeight(), listed);
}

void WindowPrincipale::CollapsePaneRow(const browser::PaneLayout& pane, int row)
{
    Listbox& list = Ctl<Listbox>(QLatin1String(pane.list));
    EditField& path = Ctl<EditField>(QLatin1String(pane.pathField));
    // The folder that holds the collapsed one.
    path.SetText(list.Cell(row, 1));
    const QVariant tag = list.RowTag(row);
    browser::ChosenItem chosen = tag.canConvert<browser::RowOrigin>()
        ? browser::ChosenItem::ListedFolder(path.Text(), tag.value<browser::RowOrigin>().folder)
        : browser::ChosenItem::FromPath(path.Text());
    const platform::HeldItem listed = ListedThrough(chosen);
    Choose(pane.pathField, chosen);
    if (!pane.collapseShowsParent)
        return;
    if (browser::ContactSheetWanted(Ctl<TabPanel>(QStringLiteral("TabPanel1")).Value(), path.Text()))
        InitialisationlistBoxPlancheContact();
    Ctl<EditField>(QStringLiteral("EditFieldterminal")).SetText(ListFolder(path.Text(), listed));
}

bool WindowPrincipale::ClickPaneRow(const browser::PaneLayout& pane, int row)
{
    Listbox& list = Ctl<Listbox>(QLatin1String(pane.list));
    EditField& path = Ctl<EditField>(QLatin1String(pane.pathField));
    Shell sh;
    path.SetText(browser::RowItemPath(list.Cell(row, 1), list.Cell(row, 0)));
    Choose(pane.pathField, ChosenRow(list, row));
    Ctl<EditField>(QStringLiteral("EditFieldELigneDeCommande"))
        .SetText(browser::LongListingShownLine(pane.lines, Globals::AffichageFichiersInvisibles, path.Text()));
    // Run a line built again from the path, never the text shown.
    sh.Execute(browser::LongListingRunLine(Globals::AffichageFichiersInvisibles, path.Text()));
    // A failed listing says why where the user reads the output; a listing
    // past the output bound says where it was cut.
    Ctl<EditField>(QStringLiteral("EditFieldterminal"))
        .SetText(TerminalText(sh.Result(), sh.ErrorText(),
                              sh.CutLine(Traduction::FiveKeyField(Globals::LangueCompilation))));

    if (!pane.previewOnEveryTab && Ctl<TabPanel>(QStringLiteral("TabPanel1")).Value() != kPicturesTab)
        return false;
    // Looked up by its own Unix path, so a name holding a backslash previews
    // its own picture and never another file's.
    const FolderItemPtr item = FolderItem::FromUnixPath(Ctl<EditField>(QLatin1String(pane.previewField)).Text());
    if (!item || !item->Exists() || item->Directory())
        return false;
    const PicturePtr pic = PreviewPicture(*item, FinalLinkOf(QLatin1String(pane.previewField)));
    if (!pic)
        return false;
    TheApp().ImageOuverte = pic;
    TheApp().AjusterImagePleinEcranCanvas(pic, &Ctl<Canvas>(QStringLiteral("Canvas1")));
    return false;
}

void WindowPrincipale::OpenPanePath(const browser::PaneLayout& pane)
{
    // The first click of the double-click has set the path to the row's item.
    EditField& path = Ctl<EditField>(QLatin1String(pane.pathField));
    Shell sh;
    Ctl<EditField>(QStringLiteral("EditFieldELigneDeCommande")).SetText(browser::OpenLine(path.Text()));
    // Returns once the application has started, never when it ends.
    sh.ExecuteOpener(browser::OpenLine(path.Text()), path.Text());
}

void WindowPrincipale::ChoosePaneFolder(const browser::PaneLayout& pane)
{
    const std::optional<QString> chosen = SelectFolder();
    if (!chosen)
        return;
    const FolderItemPtr folder = FolderItem::FromUnixPath(*chosen);
    if (!folder)
        return;
    // The Unix path itself, not its colon form: a ":" in a name stays a ":".
    AffichageContenuDossier(browser::ChosenFolderListPath(folder->ShellPath()),
                            Ctl<Listbox>(QLatin1String(pane.list)));
}

// ---- Source pane

void WindowPrincipale::ListBoxListingDossier_ExpandRow(int row)
{
    ExpandPaneRow(browser::SourcePane(), row);
}

bool WindowPrincipale::ListBoxListingDossier_CellClick(int row, int, int, int)
{
    return ClickPaneRow(browser::SourcePane(), row);
}

void WindowPrincipale::ListBoxListingDossier_DoubleClick()
{
    OpenPanePath(browser::SourcePane());
}

void WindowPrincipale::ListBoxListingDossier_CollapseRow(int row)
{
    CollapsePaneRow(browser::SourcePane(), row);
}

void WindowPrincipale::PushButtonChoixDossierSource_Action()
{
    ChoosePaneFolder(browser::SourcePane());
}

// ---- Archive pane: the source radio chooses its part at every event.

void WindowPrincipale::ListBoxListingDossier1_ExpandRow(int row)
{
    ExpandPaneRow(browser::ArchivePane(Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).Value()), row);
}

bool WindowPrincipale::ListBoxListingDossier1_CellClick(int row, int, int, int)
{
    return ClickPaneRow(browser::ArchivePane(Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).Value()), row);
}

void WindowPrincipale::ListBoxListingDossier1_DoubleClick()
{
    // No branch here: the item is always the source path.
    OpenPanePath(browser::ArchivePane(true));
}

void WindowPrincipale::ListBoxListingDossier1_CollapseRow(int row)
{
    CollapsePaneRow(browser::ArchivePane(Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).Value()), row);
}

// ---- Destination pane

void WindowPrincipale::ListBoxListingDossier2_ExpandRow(int row)
{
    ExpandPaneRow(browser::DestinationPane(), row);
}

bool WindowPrincipale::ListBoxListingDossier2_CellClick(int row, int, int, int)
{
    return ClickPaneRow(browser::DestinationPane(), row);
}

void WindowPrincipale::ListBoxListingDossier2_DoubleClick()
{
    OpenPanePath(browser::DestinationPane());
}

void WindowPrincipale::ListBoxListingDossier2_CollapseRow(int row)
{
    CollapsePaneRow(browser::DestinationPane(), row);
}

void WindowPrincipale::PushButtonChoixDossierDestination_Action()
{
    ChoosePaneFolder(browser::DestinationPane());
}

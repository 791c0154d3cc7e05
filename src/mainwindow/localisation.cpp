// Captions, command menu, search pop-ups and font size in the current language.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/numbers.h"
#include "app/traduction.h"
#include "controls/canvasavecimage.h"
#include "framework/gui.h"

using namespace fw;

// Sets every caption, menu row and text size in the main window from the current translation table
// and font size preference. Event_EnableMenuItems calls it again whenever menus are enabled, so
// the menus and pop-ups are emptied before they are refilled.
void WindowPrincipale::LocalisationWindowPrincipale()
{
    Traduction::TraductionFenetre();
    // W(n) is entry n of the translation table; entries 0, 1 and 7 each caption two controls.
    const auto W = [](int n) { return Traduction::WordsLocalisazion.value(n); };

    NotNil(NotNil(MenuBar())->FindItem(QStringLiteral("AppleAboutApplication")))->SetText(W(5));
    Ctl<StaticText>("StaticText1").SetText(W(6));
    Ctl<StaticText>("StaticTextSource").SetText(W(0));
    Ctl<StaticText>("StaticTextSource1").SetText(W(0));
    Ctl<StaticText>("StaticTextDestination").SetText(W(1));
    Ctl<StaticText>("StaticTextDestination1").SetText(W(1));
    Ctl<PushButton>("PushButtonChoixDossierSource").SetCaption(W(7));
    Ctl<PushButton>("PushButtonChoixDossierDestination").SetCaption(W(7));

    // The command runner relies on this row order.
    BevelButton& commands = Ctl<BevelButton>("BevelButton1");
    commands.SetCaption(W(8));
    // Emptying first keeps repeated runs from stacking a second set of rows.
    commands.DeleteAllRows();
    // Entries 9 to 15 give seven rows, with entry 9 as row 0.
    for (int entry = 9; entry <= 15; ++entry)
        commands.AddRow(W(entry));

    Ctl<CheckBox>("CheckBoxFichiersInvisibles").SetCaption(W(16));

    TabPanel& right = Ctl<TabPanel>("TabPanel1");
    // Tabs 0 to 3 take entries 18 to 21; entry 17 is not read here.
    for (int tab = 0; tab < 4; ++tab)
        right.SetCaption(tab, W(18 + tab));

    // Sizes a hand-edited file may push past what can be drawn are clamped.
    const int textSize = DrawnTextSize(Globals::TaillePolice);
    // The three folder lists share the clamped text size, while the row height is derived from the
    // unclamped preference.
    for (const char* name : {"ListBoxListingDossier", "ListBoxListingDossier1", "ListBoxListingDossier2"}) {
        Listbox& list = Ctl<Listbox>(QLatin1String(name));
        list.SetTextSize(textSize);
        list.SetDefaultRowHeight(RowHeightForFontSize(Globals::TaillePolice));
    }
    Ctl<EditField>("EditFieldterminal").SetTextSize(textSize);
    Ctl<CanvasAvecImage>("CanvasPlancheContact").Graphics().setTextSize(textSize);

    Ctl<PushButton>("PushButtonCreerArchive").SetCaption(W(22));
    Ctl<StaticText>("StaticTextRechercher").SetText(W(23));
    PopupMenu& scope = Ctl<PopupMenu>("PopupMenuRechercher");
    // The scope menu is refilled the same way, with entries 24 and 25 as rows 0 and 1.
    scope.DeleteAllRows();
    scope.AddRow(W(24));
    scope.AddRow(W(25));
    Ctl<StaticText>("StaticTextLesFichiers").SetText(W(26));
    PopupMenu& match = Ctl<PopupMenu>("PopupMenuOptions");
    // The match options get entries 27, 28 and 29 as rows 0 to 2.
    match.DeleteAllRows();
    match.AddRow(W(27));
    match.AddRow(W(28));
    match.AddRow(W(29));
    Ctl<PushButton>("PushButtonLancerRecherche").SetCaption(W(30));
}

#pragma once

// The main window: two tab panels with the folder lists on the left and the
// terminal, picture preview, contact sheet and byte views on the right.
//
// One shared instance: fw::Shared<WindowPrincipale>() gives the open window or
// builds it (design records, pictures, bindings), then raises the Open events
// and shows it. WindowPrincipale::Instance() is the same call.
//
// The methods are defined in the folder of the part of the program that owns
// them; this header lists them grouped the same way.

#include "browser/chosenitem.h"
#include "framework/finallink.h"
#include "framework/window.h"
#include "mainwindow/layoutmath.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>

namespace fw {
class Control;
class Listbox;
class FolderItem;
class Graphics;
class Picture;
using PicturePtr = std::shared_ptr<Picture>;
} // namespace fw

class ClassSeparateurVertical;

namespace contactsheet {
class Sheet;
} // namespace contactsheet

namespace browser {
struct PaneLayout;
} // namespace browser

class WindowPrincipale : public fw::Window {
    Q_OBJECT
public:
    WindowPrincipale();
    ~WindowPrincipale() override;

    static WindowPrincipale& Instance();

    // Contact-sheet grid of the last build.
    int NbPhotosLargeur = 0;
    int NbPhotoshauteur = 0;
    int OldPositionScrollBar = 0;

    // ---- mainwindow/: construction, opening, tabs, menus, localisation, layout ----
    void Layout() override;          // menu bar and the window's own record
    void CreateControls() override;  // the 60 controls, pictures, bindings

    void TabPanel1_Change();
    void TabPanel2_Change();
    void CanvasSeparateur2_Open();
    void CanvasSeparateur3_Open();
    void CanvasSeparateur3_MouseDragPersonnel();
    void CanvasSeparateur1_Open();
    void CanvasSeparateur1_MouseDragPersonnel();

    void AddMenuHandlers(fw::Window& w);
    void Event_Open();
    void Event_EnableMenuItems();
    void Event_Resizing();
    void Event_Resized();
    bool _FileQuit_Action();

    void LocalisationWindowPrincipale();

    // Splitters: snap, centring, and the two folder lists' layout.
    void AccrochageSeparateur(ClassSeparateurVertical& s);
    void CentrageSeparateur(const QString& splitterName);
    void RepartitionListesDossier();
    void AlignementTitresBoutons();

    // The archives folder as the lists take it: "Pellucine Archives" beside
    // the application, "/" added when it is a folder.
    QString ArchivesFolderPath() const;

    // ---- browser/: folder listing, rows, path and icon helpers, panes ----
    void ListBoxListingDossier_ExpandRow(int row);
    bool ListBoxListingDossier_CellClick(int row, int column, int x, int y);
    bool ListBoxListingDossier_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
    void ListBoxListingDossier_DoubleClick();
    void ListBoxListingDossier_Open();
    bool ListBoxListingDossier_CellBackgroundPaint(fw::Graphics& g, int row, int column);
    void ListBoxListingDossier_CollapseRow(int row);
    void ListBoxListingDossier1_ExpandRow(int row);
    bool ListBoxListingDossier1_CellClick(int row, int column, int x, int y);
    bool ListBoxListingDossier1_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
    void ListBoxListingDossier1_DoubleClick();
    void ListBoxListingDossier1_Open();
    bool ListBoxListingDossier1_CellBackgroundPaint(fw::Graphics& g, int row, int column);
    void ListBoxListingDossier1_CollapseRow(int row);
    void ListBoxListingDossier2_ExpandRow(int row);
    bool ListBoxListingDossier2_CellClick(int row, int column, int x, int y);
    bool ListBoxListingDossier2_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
    void ListBoxListingDossier2_DoubleClick();
    void ListBoxListingDossier2_Open();
    bool ListBoxListingDossier2_CellBackgroundPaint(fw::Graphics& g, int row, int column);
    void ListBoxListingDossier2_CollapseRow(int row);
    void PushButtonChoixDossierSource_Action();
    void PushButtonChoixDossierDestination_Action();
    bool CheckBoxFichiersInvisibles_MouseDown(int x, int y);
    void CheckBoxFichiersInvisibles_Open();
    void CheckBoxFichiersInvisibles_Action();
    void RadioButtonDestination_Action();
    void RadioButtonSource_Action();

    fw::PicturePtr GetIcon(const fw::FolderItem& f, int size);
    // The drawn row icon of an item of that stat mode (links followed; none
    // when nothing is there) and name.
    fw::PicturePtr RowIcon(std::optional<unsigned> mode, const QString& name, int size);
    QString UnixPathToMacPath(const QString& path);
    // Whether a reader of the file a path field names follows a final link:
    // not where the user chose an item that was no link.
    fw::FinalLink FinalLinkOf(const QString& field);

    // ---- commands/: command menu, folder delete, command line, search, swatches ----
    void BevelButton1_Action();
    void BevelButton1_Open();
    void RectangleCouleurPoliceTerminal_Open();
    bool RectangleCouleurPoliceTerminal_MouseDown(int x, int y);
    void RectangleCouleurFondTerminal_Open();
    bool RectangleCouleurFondTerminal_MouseDown(int x, int y);
    void PushButton2_Action();
    void RectangleCouleurMotif_Open();
    bool RectangleCouleurMotif_MouseDown(int x, int y);
    void PopupMenuRechercher_Open();
    void PopupMenuRechercher_Change();
    void PopupMenuOptions_Open();
    void PopupMenuOptions_Change();
    void EditFieldMotifFind_TextChange();
    void PopupMenu2_Open();
    void PopupMenu2_Change();
    void EditFieldMotifFindGrep_TextChange();

    void EffacementDossier(const QString& path);

    // ---- tools/: picture tools, contact sheet, byte views, archives ----
    void BevelButton3_Action();
    void BevelButton4_Action();
    void BevelButton5_Action();
    void BevelButton6_Action();
    void ScrollBarVPlancheContact_ValueChanged();
    bool ScrollBarVPlancheContact_MouseDown(int x, int y);
    void BevelButton7_Action();
    void BevelButton8_Action();
    void BevelButton10_Action();
    void BevelButton11_Action();
    void BevelButton12_Action();
    void BevelButton13_Action();
    void BevelButton14_Action();
    void BevelButton15_Action();
    void BevelButton16_Action();
    void BevelButton17_Action();
    void BevelButton18_Action();
    void BevelButtonTestEspace_Action();
    void PushButtonCreerArchive_Action();
    void PushButtonLancerRecherche_Action();

    std::shared_ptr<contactsheet::Sheet> Affichage_Planche_Contact(int size);
    void InitialisationlistBoxPlancheContact();
    void M_CreerUneArchive(const QString& name);

private:
    void AffichageContenuDossier(const QString& path, fw::Listbox& list);
    QString lectureContenuDossier(const QString& path);
    // The listing of the folder held as `folder` (by `path` when it holds
    // none), a failure reported as lectureContenuDossier does.
    QString ListFolder(const QString& path, const platform::HeldItem& folder);
    // "Erreur numéro : " and the status, as a failed listing says it.
    void ReportListingFailure(int status);

    // The item each path field names as the user chose it (a row, a listed
    // folder), as it was held at that moment; none once the user has typed
    // over the field's text.
    void Choose(const char* field, const browser::ChosenItem& item);
    const browser::ChosenRecord* ChosenIn(const QString& field);
    // The field's chosen item held again, or else the item its text names now.
    browser::ChosenItem ChosenNow(const char* field);
    std::map<QString, browser::ChosenRecord> chosen_;

    void CreateOneControl(int index);
    void BindEvents(fw::Control& control);
    // Rows from a listing of `folderPath`; `listed` holds the folder listed,
    // so each row keeps what a click on it is to hold.
    void AddRowsFromListing(fw::Listbox& list, const QString& folderPath, const QString& listing, int iconSize,
                            const platform::HeldItem& listed);
    bool PaintRowText(fw::Listbox& list, fw::Graphics& g, int row);
    void SetListColumnWidths(fw::Listbox& list);

    // browser/panes.cpp: the steps the three folder panes share; PaneLayout
    // (browser/panes.h) names the pane's list, path field and variants.
    void ExpandPaneRow(const browser::PaneLayout& pane, int row);
    void CollapsePaneRow(const browser::PaneLayout& pane, int row);
    bool ClickPaneRow(const browser::PaneLayout& pane, int row);
    void OpenPanePath(const browser::PaneLayout& pane);
    void ChoosePaneFolder(const browser::PaneLayout& pane);

    // mainwindow/splitters.cpp: what the byte views' fit has taken from the
    // hexadecimal view, given back as their panel grows again.
    mainwindow::ViewSplit byteViewsSplit_;

    // Tests and the benchmark call the listing directly.
    friend struct WindowPrincipaleTestAccess;
};

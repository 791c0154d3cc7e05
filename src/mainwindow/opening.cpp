// Opening, tab changes and menus of the main window.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "app/globals.h"
#include "app/numbers.h"
#include "app/traduction.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "mainwindow/layoutmath.h"

using namespace fw;

namespace {

// Only 0 to 3 name a tab of the right-hand panel.
bool NamesRightHandTab(int value)
{
    return value >= 0 && value <= 3;
}

} // namespace

void WindowPrincipale::Event_Open()
{
    // Spread over the main screen's available area, below the menu bar.
    const ScreenInfo s = Screen(0);
    const mainwindow::Box frame = mainwindow::OpeningFrame(
        {s.AvailableLeft, s.AvailableTop, s.AvailableWidth, s.AvailableHeight}, MaxWidth(), MaxHeight());
    SetWidth(s.AvailableWidth);
    SetHeight(s.AvailableHeight);
    SetTop(frame.top);
    SetLeft(frame.left);
    SetWidth(frame.width);
    SetHeight(frame.height);
    // Our menu bar and the window system's title bar must fit above the
    // content as well: where they do not, the window moves down and shrinks.
    KeepFrameInAvailableArea();

    TheApp().LecturePreferences();
    Traduction::TraductionFenetre();

    EditField& terminal = Ctl<EditField>("EditFieldterminal");
    EditField& commandLine = Ctl<EditField>("EditFieldELigneDeCommande");
    terminal.SetTextColor(Globals::CouleurPoliceTerminal);
    Ctl<fw::Rectangle>("RectangleCouleurPoliceTerminal").SetFillColor(Globals::CouleurPoliceTerminal);
    commandLine.SetTextColor(Globals::CouleurPoliceTerminal);
    commandLine.SetTextSize(DrawnTextSize(Globals::TaillePolice));
    terminal.SetBackColor(Globals::CouleurFondTerminal);
    Ctl<fw::Rectangle>("RectangleCouleurFondTerminal").SetFillColor(Globals::CouleurFondTerminal);
    commandLine.SetBackColor(Globals::CouleurFondTerminal);

    // A hand-edited preferences file may name no tab: the panel then stays
    // on its first tab.
    if (NamesRightHandTab(Globals::OngletChoisi))
        Ctl<TabPanel>("TabPanel1").SetValue(Globals::OngletChoisi);

    AffichageContenuDossier(QStringLiteral("/"), Ctl<Listbox>("ListBoxListingDossier"));
    AffichageContenuDossier(QStringLiteral("/"), Ctl<Listbox>("ListBoxListingDossier2"));
}

void WindowPrincipale::TabPanel1_Change()
{
    const int tab = Ctl<TabPanel>("TabPanel1").Value();
    Globals::OngletChoisi = tab;
    TheApp().EnregistrerPreferences();
    if (tab == 2 && !Ctl<EditField>("EditFieldElementChoisiSource").Text().isEmpty())
        InitialisationlistBoxPlancheContact();
}

QString WindowPrincipale::ArchivesFolderPath() const
{
    const FolderItemPtr archives = NotNil(NotNil(GetFolderItem(QString(), 0))->Child(QStringLiteral("Pellucine Archives")));
    QString path = archives->ShellPath();
    if (archives->Directory())
        path += QLatin1Char('/');
    return path;
}

void WindowPrincipale::TabPanel2_Change()
{
    AffichageContenuDossier(ArchivesFolderPath(), Ctl<Listbox>("ListBoxListingDossier1"));
}

void WindowPrincipale::AddMenuHandlers(Window& w)
{
    Window* target = &w;
    w.AddMenuHandler(QStringLiteral("FileQuit"), [target] {
        return NotNil(qobject_cast<WindowPrincipale*>(target))->_FileQuit_Action();
    });
}

bool WindowPrincipale::_FileQuit_Action()
{
    TheApp().EnregistrerPreferences();
    return false;
}

void WindowPrincipale::Event_EnableMenuItems()
{
    LocalisationWindowPrincipale();
    TheApp().LecturePreferences();
}

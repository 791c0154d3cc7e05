// The three colour swatches of the terminal page.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "app/globals.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/editfield.h"

using namespace fw;

namespace {

// The picker starts on the setting; a cancel keeps it, and the file is
// written all the same.
Color PickColour(Color setting)
{
    Color local = setting;
    SelectColor(local, QStringLiteral("Select a Color"));
    return local;
}

} // namespace

void WindowPrincipale::RectangleCouleurPoliceTerminal_Open()
{
    Ctl<fw::Rectangle>("RectangleCouleurPoliceTerminal").SetFillColor(Globals::CouleurPoliceTerminal);
}

void WindowPrincipale::RectangleCouleurFondTerminal_Open()
{
    Ctl<fw::Rectangle>("RectangleCouleurFondTerminal").SetFillColor(Globals::CouleurFondTerminal);
}

void WindowPrincipale::RectangleCouleurMotif_Open()
{
    Ctl<fw::Rectangle>("RectangleCouleurMotif").SetFillColor(Globals::CouleurMotif);
}

bool WindowPrincipale::RectangleCouleurPoliceTerminal_MouseDown(int, int)
{
    const Color chosen = PickColour(Globals::CouleurPoliceTerminal);
    Ctl<fw::Rectangle>("RectangleCouleurPoliceTerminal").SetFillColor(chosen);
    Globals::CouleurPoliceTerminal = chosen;
    Ctl<EditField>("EditFieldterminal").SetTextColor(chosen);
    TheApp().EnregistrerPreferences();
    return false;
}

bool WindowPrincipale::RectangleCouleurFondTerminal_MouseDown(int, int)
{
    const Color chosen = PickColour(Globals::CouleurFondTerminal);
    Ctl<fw::Rectangle>("RectangleCouleurFondTerminal").SetFillColor(chosen);
    Globals::CouleurFondTerminal = chosen;
    Ctl<EditField>("EditFieldterminal").SetBackColor(chosen);
    TheApp().EnregistrerPreferences();
    return false;
}

// The archive search reads this setting when it colours its hits.
bool WindowPrincipale::RectangleCouleurMotif_MouseDown(int, int)
{
    const Color chosen = PickColour(Globals::CouleurMotif);
    Ctl<fw::Rectangle>("RectangleCouleurMotif").SetFillColor(chosen);
    Globals::CouleurMotif = chosen;
    TheApp().EnregistrerPreferences();
    return false;
}

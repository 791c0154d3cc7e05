// The three colour swatches of the terminal page.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "framework/controls.h"

using namespace fw;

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

bool WindowPrincipale::RectangleCouleurPoliceTerminal_MouseDown(int, int) { return false; }
bool WindowPrincipale::RectangleCouleurFondTerminal_MouseDown(int, int) { return false; }
bool WindowPrincipale::RectangleCouleurMotif_MouseDown(int, int) { return false; }

// The hidden invisible-files check box and the hidden source radios.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "app/globals.h"
#include "framework/controls.h"

using namespace fw;

void WindowPrincipale::CheckBoxFichiersInvisibles_Open()
{
    TheApp().LecturePreferences();
    if (Globals::AffichageFichiersInvisibles)
        Ctl<CheckBox>("CheckBoxFichiersInvisibles").SetValue(true);
}

bool WindowPrincipale::CheckBoxFichiersInvisibles_MouseDown(int, int) { return false; }
void WindowPrincipale::CheckBoxFichiersInvisibles_Action() {}
void WindowPrincipale::RadioButtonDestination_Action() {}
void WindowPrincipale::RadioButtonSource_Action() {}

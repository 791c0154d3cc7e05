// The hidden invisible-files check box and the hidden source radios. None of
// them is ever shown: the box's Open handler reads the saved setting, and the
// source radio stays on, so the archive pane and the contact sheet work on
// the source path.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "app/globals.h"
#include "framework/controls.h"
#include "framework/listbox.h"

using namespace fw;

void WindowPrincipale::CheckBoxFichiersInvisibles_Open()
{
    TheApp().LecturePreferences();
    if (Globals::AffichageFichiersInvisibles)
        Ctl<CheckBox>(QStringLiteral("CheckBoxFichiersInvisibles")).SetValue(true);
}

bool WindowPrincipale::CheckBoxFichiersInvisibles_MouseDown(int, int)
{
    CheckBox& box = Ctl<CheckBox>(QStringLiteral("CheckBoxFichiersInvisibles"));
    box.SetValue(!box.Value());
    Globals::AffichageFichiersInvisibles = box.Value();
    TheApp().EnregistrerPreferences();
    AffichageContenuDossier(QStringLiteral("/"), Ctl<Listbox>(QStringLiteral("ListBoxListingDossier")));
    // The flip above is the box's one change: letting the box toggle as well
    // would leave it showing the opposite of the setting.
    return true;
}

void WindowPrincipale::CheckBoxFichiersInvisibles_Action() {}

void WindowPrincipale::RadioButtonSource_Action()
{
    if (Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).Value())
        return;
    Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).SetValue(true);
    Ctl<RadioButton>(QStringLiteral("RadioButtonDestination")).SetValue(false);
}

void WindowPrincipale::RadioButtonDestination_Action()
{
    if (Ctl<RadioButton>(QStringLiteral("RadioButtonDestination")).Value())
        return;
    Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).SetValue(false);
    Ctl<RadioButton>(QStringLiteral("RadioButtonDestination")).SetValue(true);
}

// Source, destination and archive panes: expanding, collapsing, clicking and
// opening rows, and the two folder-choice buttons. Their behaviour comes with
// the panes' own work; the window binds them from the start.

#include "mainwindow/windowprincipale.h"

void WindowPrincipale::ListBoxListingDossier_ExpandRow(int) {}
bool WindowPrincipale::ListBoxListingDossier_CellClick(int, int, int, int) { return false; }
void WindowPrincipale::ListBoxListingDossier_DoubleClick() {}
void WindowPrincipale::ListBoxListingDossier_CollapseRow(int) {}

void WindowPrincipale::ListBoxListingDossier1_ExpandRow(int) {}
bool WindowPrincipale::ListBoxListingDossier1_CellClick(int, int, int, int) { return false; }
void WindowPrincipale::ListBoxListingDossier1_DoubleClick() {}
void WindowPrincipale::ListBoxListingDossier1_CollapseRow(int) {}

void WindowPrincipale::ListBoxListingDossier2_ExpandRow(int) {}
bool WindowPrincipale::ListBoxListingDossier2_CellClick(int, int, int, int) { return false; }
void WindowPrincipale::ListBoxListingDossier2_DoubleClick() {}
void WindowPrincipale::ListBoxListingDossier2_CollapseRow(int) {}

void WindowPrincipale::PushButtonChoixDossierSource_Action() {}
void WindowPrincipale::PushButtonChoixDossierDestination_Action() {}

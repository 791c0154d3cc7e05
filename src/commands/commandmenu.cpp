// The command menu of the "Commandes" button and the recursive folder delete.

#include "mainwindow/windowprincipale.h"

void WindowPrincipale::BevelButton1_Action() {}

// The menu has no row until the window's localisation fills it.
void WindowPrincipale::BevelButton1_Open() {}

void WindowPrincipale::EffacementDossier(const QString&) {}

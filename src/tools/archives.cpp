// Archive listings: writing one for the source folder, and searching them.

#include "mainwindow/windowprincipale.h"

void WindowPrincipale::M_CreerUneArchive(const QString&) {}
void WindowPrincipale::PushButtonCreerArchive_Action() {}
void WindowPrincipale::PushButtonLancerRecherche_Action() {}

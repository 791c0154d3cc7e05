// The contact sheet: its canvas, scroll bar and thumbnail-size buttons.

#include "mainwindow/windowprincipale.h"

#include "framework/picture.h"

fw::PicturePtr WindowPrincipale::Affichage_Planche_Contact(int) { return nullptr; }
void WindowPrincipale::InitialisationlistBoxPlancheContact() {}

void WindowPrincipale::ScrollBarVPlancheContact_ValueChanged() {}
bool WindowPrincipale::ScrollBarVPlancheContact_MouseDown(int, int) { return false; }

void WindowPrincipale::BevelButton7_Action() {}
void WindowPrincipale::BevelButton8_Action() {}
void WindowPrincipale::BevelButton10_Action() {}
void WindowPrincipale::BevelButton11_Action() {}
void WindowPrincipale::BevelButton12_Action() {}
void WindowPrincipale::BevelButton13_Action() {}
void WindowPrincipale::BevelButton14_Action() {}
void WindowPrincipale::BevelButton15_Action() {}
void WindowPrincipale::BevelButton16_Action() {}

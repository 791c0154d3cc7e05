// The picture preview's turn and mirror buttons.

#include "mainwindow/windowprincipale.h"

void WindowPrincipale::BevelButton3_Action() {}
void WindowPrincipale::BevelButton4_Action() {}
void WindowPrincipale::BevelButton5_Action() {}
void WindowPrincipale::BevelButton6_Action() {}

// The character and hexadecimal views of a file's bytes.

#include "mainwindow/windowprincipale.h"

void WindowPrincipale::BevelButton17_Action() {}
void WindowPrincipale::BevelButton18_Action() {}
void WindowPrincipale::BevelButtonTestEspace_Action() {}

// The free command line and the search pop-ups that compose `find` lines.

#include "mainwindow/windowprincipale.h"

#include "framework/controls.h"

using namespace fw;

void WindowPrincipale::PushButton2_Action() {}

void WindowPrincipale::PopupMenuRechercher_Open()
{
    Ctl<PopupMenu>("PopupMenuRechercher").AddRow(QString::fromUtf8("dans les volumes montés"));
}

void WindowPrincipale::PopupMenuRechercher_Change() {}

void WindowPrincipale::PopupMenuOptions_Open()
{
    PopupMenu& options = Ctl<PopupMenu>("PopupMenuOptions");
    options.AddRow(QStringLiteral("commence par"));
    options.AddRow(QStringLiteral("finit par"));
}

void WindowPrincipale::PopupMenuOptions_Change() {}
void WindowPrincipale::EditFieldMotifFind_TextChange() {}

void WindowPrincipale::PopupMenu2_Open()
{
    PopupMenu& grep = Ctl<PopupMenu>("PopupMenu2");
    grep.AddRow(QStringLiteral("contenant"));
    grep.AddRow(QString::fromUtf8("commençant par"));
    grep.AddRow(QStringLiteral("finissant par"));
}

void WindowPrincipale::PopupMenu2_Change() {}
void WindowPrincipale::EditFieldMotifFindGrep_TextChange() {}

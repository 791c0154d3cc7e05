// The free command line and the search pop-ups that compose `find` lines.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/traduction.h"
#include "commands/commandlines.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "framework/shell.h"
#include "framework/terminaltext.h"
#include "platform/process.h"

using namespace fw;

namespace {

// Writes the find line for the chosen match mode into the command line. Typing
// in the motif composes only while the scope "in mounted volumes" is chosen.
void ComposeFindLine(WindowPrincipale& w, bool scopeTest)
{
    if (scopeTest && w.Ctl<PopupMenu>("PopupMenuRechercher").Text() != Traduction::WordsLocalisazion.value(25))
        return;
    const QString motif = w.Ctl<EditField>("EditFieldMotifFind").Text();
    if (motif.isEmpty())
        return;
    const QString line = commands::FindLine(w.Ctl<PopupMenu>("PopupMenuOptions").ListIndex(),
                                            w.Ctl<EditField>("EditFieldElementChoisiSource").Text(), motif);
    if (!line.isEmpty())
        w.Ctl<EditField>("EditFieldELigneDeCommande").SetText(line);
}

void ComposeGrepLine(WindowPrincipale& w)
{
    const QString motif = w.Ctl<EditField>("EditFieldMotifFindGrep").Text();
    if (motif.isEmpty())
        return;
    const QString line = commands::GrepLine(w.Ctl<PopupMenu>("PopupMenu2").ListIndex(),
                                            w.Ctl<EditField>("EditFieldElementChoisiSource").Text(), motif);
    if (!line.isEmpty())
        w.Ctl<EditField>("EditFieldELigneDeCommande").SetText(line);
}

} // namespace

// Runs the user's line as typed, in a shell of its own that starts where a
// terminal would: in the home folder, never in the program's own folder.
void WindowPrincipale::PushButton2_Action()
{
    Shell sh;
    sh.StartIn(platform::OpenHomeFolder());
    sh.Execute(Ctl<EditField>("EditFieldELigneDeCommande").Text());
    const int language = Traduction::FiveKeyField(Globals::LangueCompilation);
    Ctl<EditField>("EditFieldterminal")
        .SetText(TerminalText(sh.Result(), sh.ErrorText(), sh.CutLine(language)));
}

void WindowPrincipale::PopupMenuRechercher_Open()
{
    Ctl<PopupMenu>("PopupMenuRechercher").AddRow(QString::fromUtf8("dans les volumes montés"));
}

// Choosing a scope composes nothing.
void WindowPrincipale::PopupMenuRechercher_Change() {}

void WindowPrincipale::PopupMenuOptions_Open()
{
    PopupMenu& options = Ctl<PopupMenu>("PopupMenuOptions");
    options.AddRow(QStringLiteral("commence par"));
    options.AddRow(QStringLiteral("finit par"));
}

void WindowPrincipale::PopupMenuOptions_Change()
{
    ComposeFindLine(*this, false);
}

void WindowPrincipale::EditFieldMotifFind_TextChange()
{
    ComposeFindLine(*this, true);
}

void WindowPrincipale::PopupMenu2_Open()
{
    PopupMenu& grep = Ctl<PopupMenu>("PopupMenu2");
    grep.AddRow(QStringLiteral("contenant"));
    grep.AddRow(QString::fromUtf8("commençant par"));
    grep.AddRow(QStringLiteral("finissant par"));
}

void WindowPrincipale::PopupMenu2_Change()
{
    ComposeGrepLine(*this);
}

void WindowPrincipale::EditFieldMotifFindGrep_TextChange()
{
    ComposeGrepLine(*this);
}

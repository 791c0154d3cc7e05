// The command menu of the "Commandes" button and the recursive folder delete.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/traduction.h"
#include "commands/commandlines.h"
#include "commands/folderdelete.h"
#include "dialogs/windowconfirmation.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/editfield.h"
#include "framework/listbox.h"
#include "framework/shell.h"
#include "framework/terminaltext.h"

using namespace fw;

namespace {

// Asks the question in the confirmation window; true for "OUI".
bool Confirmed(const QString& question)
{
    WindowConfirmation& confirmation = Shared<WindowConfirmation>();
    confirmation.StaticTextMessage->SetText(question);
    confirmation.ShowModal();
    return Globals::ConfirmationEffacement;
}

// After a file delete its row leaves the source list: the selected row when it
// is the deleted file's, else the row that names it. A row of another item is
// never removed, so the list never hides a file that is still there.
void RemoveRowOfDeletedFile(Listbox& list, const QString& path)
{
    const auto fullPath = [&list](int row) { return list.Cell(row, 1) + list.Cell(row, 0); };
    int row = list.ListIndex();
    if (row < 0 || fullPath(row) != path) {
        row = -1;
        for (int r = 0; r < list.ListCount() && row < 0; ++r) {
            if (fullPath(r) == path)
                row = r;
        }
    }
    if (row >= 0)
        list.RemoveRow(row);
}

} // namespace

void WindowPrincipale::BevelButton1_Action()
{
    const int language = Traduction::FiveKeyField(Globals::LangueCompilation);
    Globals::ConfirmationEffacement = false;
    Shell sh;

    const QString source = Ctl<EditField>("EditFieldElementChoisiSource").Text();
    const QString destination = Ctl<EditField>("EditFieldElementChoisidestination").Text();
    const commands::MenuPlan plan
        = commands::PlanMenuCommand(Ctl<BevelButton>("BevelButton1").MenuValue(), source, destination, language);
    if (!plan.known)
        return;
    // Refused before anything is shown, asked or run; asked again once the
    // question is answered, as the disk may have changed meanwhile.
    const auto refused = [&plan, language](bool itemsChanged) {
        if (!itemsChanged && !commands::Refused(plan))
            return false;
        MsgBox(commands::FailureMessage(commands::kRefusedStatus, language));
        return true;
    };
    if (refused(false))
        return;

    EditField& commandLine = Ctl<EditField>("EditFieldELigneDeCommande");
    commandLine.SetText(plan.shownLine);
    // The items the question names, held until the command has run: other
    // users may swap a folder above them for a link meanwhile, and the
    // command then acts on the very items the user said "OUI" to, or on none.
    const std::vector<commands::HeldItem> items = commands::HoldNamedItems(plan);
    if (!plan.question.isEmpty()
        && (!Confirmed(plan.question) || refused(!commands::StillNamed(items))))
        return;

    EditField& terminal = Ctl<EditField>("EditFieldterminal");
    int status = 0;
    if (plan.deletesFolder) {
        // The report says "deleted" only when the folder is really gone.
        status = commands::DeleteFolderTree(source, items.front().Identity(), [this](const QString& folder) {
            return lectureContenuDossier(folder);
        });
    } else {
        if (plan.runLine != plan.shownLine)
            commandLine.SetText(plan.runLine);
        // The opener returns once the application has started, the opener
        // has ended, or after 2 s.
        if (plan.opensItem)
            sh.ExecuteOpener(plan.runLine, source);
        else
            sh.Execute(commands::GuardedRunLine(plan, items));
        status = sh.ErrorCode();
        if (plan.outputToTerminal)
            terminal.SetText(TerminalText(sh.Result(), sh.ErrorText(), sh.CutLine(language)));
    }

    if (status == 0 && !plan.successReport.isEmpty()) {
        terminal.SetText(plan.successReport);
        if (plan.removesSourceRow)
            RemoveRowOfDeletedFile(Ctl<Listbox>("ListBoxListingDossier"), source);
    }
    if (status != 0)
        MsgBox(commands::FailureMessage(status, language));
}

// The menu has no row until the window's localisation fills it.
void WindowPrincipale::BevelButton1_Open() {}

void WindowPrincipale::EffacementDossier(const QString& path)
{
    commands::DeleteFolderTree(path, [this](const QString& folder) { return lectureContenuDossier(folder); });
}

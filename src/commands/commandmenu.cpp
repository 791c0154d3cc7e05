// The command menu of the "Commandes" button and the recursive folder delete.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/traduction.h"
#include "browser/chosenitem.h"
#include "commands/commandacts.h"
#include "commands/commandlines.h"
#include "commands/folderdelete.h"
#include "dialogs/windowconfirmation.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/editfield.h"
#include "framework/listbox.h"
#include "framework/shell.h"
#include "framework/terminaltext.h"
#include "platform/helditem.h"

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

    const QString sourcePath = Ctl<EditField>("EditFieldElementChoisiSource").Text();
    const QString destinationPath = Ctl<EditField>("EditFieldElementChoisidestination").Text();
    const commands::MenuPlan plan = commands::PlanMenuCommand(Ctl<BevelButton>("BevelButton1").MenuValue(), sourcePath,
                                                              destinationPath, language);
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

    // The items as the user chose them (a row, a listed folder), held again
    // and compared with what was held then, or held now for a path typed.
    const browser::ChosenItem chosenSource = ChosenNow("EditFieldElementChoisiSource");
    const browser::ChosenItem chosenDestination = ChosenNow("EditFieldElementChoisidestination");
    const bool asks = !plan.question.isEmpty();
    // A choice that no longer stands (its folder swapped for a link since,
    // another item at its name) is refused before anything is shown.
    const auto stands = [](const browser::ChosenItem& item, bool named) {
        return !named || !(item.Lost() || (item.Held() && !item.StillAtPath()));
    };
    if (asks
        && refused(!stands(chosenSource, true) || !stands(chosenDestination, plan.namesDestination)
                   || (plan.row == commands::MenuRow::Copy && chosenSource.Target().IsSpecial())))
        return;

    EditField& commandLine = Ctl<EditField>("EditFieldELigneDeCommande");
    commandLine.SetText(plan.shownLine);
    if (asks && !Confirmed(plan.question))
        return;
    // Held again once answered: the disk may have changed meanwhile (a file
    // saved anew by an editor is still the user's choice).
    const browser::ChosenItem source = asks ? browser::ChosenItem::Again(chosenSource.Record()) : browser::ChosenItem();
    const browser::ChosenItem destination
        = asks ? browser::ChosenItem::Again(chosenDestination.Record()) : browser::ChosenItem();
    if (asks && refused(!commands::StillChosen(plan, source, destination)))
        return;

    EditField& terminal = Ctl<EditField>("EditFieldterminal");
    int status = 0;
    if (plan.deletesFolder) {
        // The report says "deleted" only when the folder is really gone.
        const platform::HeldItem& folder = source.Item();
        const std::optional<platform::ItemIdentity> asked
            = folder.IsFolder() ? std::optional<platform::ItemIdentity>(folder.Identity()) : std::nullopt;
        status = commands::DeleteFolderTree(source.Folder(), source.Name(), sourcePath, asked,
                                            [this](const QString& path, const platform::HeldItem& held) {
                                                return ListFolder(path, held);
                                            });
    } else {
        if (plan.runLine != plan.shownLine)
            commandLine.SetText(plan.runLine);
        if (plan.opensItem) {
            // The opener returns once the application has started, the
            // opener has ended, or after 2 s.
            sh.ExecuteOpener(plan.runLine, sourcePath);
            status = sh.ErrorCode();
        } else if (asks) {
            status = commands::RunGuarded(plan, source, destination, sh);
        } else {
            sh.Execute(plan.runLine);
            status = sh.ErrorCode();
        }
        if (plan.outputToTerminal)
            terminal.SetText(TerminalText(sh.Result(), sh.ErrorText(), sh.CutLine(language)));
    }

    if (status == 0 && !plan.successReport.isEmpty()) {
        terminal.SetText(plan.successReport);
        if (plan.removesSourceRow)
            RemoveRowOfDeletedFile(Ctl<Listbox>("ListBoxListingDossier"), sourcePath);
    }
    if (status != 0)
        MsgBox(commands::FailureMessage(status, language));
}

browser::ChosenItem WindowPrincipale::ChosenNow(const char* field)
{
    const browser::ChosenRecord* chosen = ChosenIn(QLatin1String(field));
    return chosen ? browser::ChosenItem::Again(*chosen)
                  : browser::ChosenItem::FromPath(Ctl<EditField>(QLatin1String(field)).Text());
}

// The menu has no row until the window's localisation fills it.
void WindowPrincipale::BevelButton1_Open() {}

void WindowPrincipale::EffacementDossier(const QString& path)
{
    commands::DeleteFolderTree(path, [this](const QString& folder, const platform::HeldItem& held) {
        return ListFolder(folder, held);
    });
}

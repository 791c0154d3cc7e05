#include "commands/commandacts.h"

#include "browser/chosenitem.h"
#include "framework/backgroundwork.h"
#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "framework/text.h"
#include "platform/helditem.h"
#include "platform/treecopy.h"

using namespace fw;

namespace commands {

namespace {

QString InFolder(const browser::ChosenItem& item)
{
    return QStringLiteral("./") + DecodeBytes(item.Name()) + (item.NamedAsFolder() ? QStringLiteral("/") : QString());
}

// The shell test that `quoted` still names the held item itself (still
// nothing, when nothing stood there).
QString ItemTest(const browser::ChosenItem& item, const QString& quoted)
{
    if (item.Item().Holds())
        return item.Item().ShellTest(quoted);
    return QStringLiteral("[ ! -e ") + quoted + QStringLiteral(" ] && [ ! -h ") + quoted + QStringLiteral(" ]");
}

// The file delete's line: the source's path still leads to its held folder,
// and the source there to the held item, or nothing runs; whatever the path
// leads to a moment later, rm acts in the held folder.
int DeleteFile(const browser::ChosenItem& source, Shell& sh)
{
    const QString inFolder = ShellQuote(InFolder(source));
    sh.Lend({source.Folder().Fd()});
    sh.Execute(source.Folder().ShellTest(ShellQuote(source.FolderPath())) + QStringLiteral(" && cd -P ")
               + ShellQuote(platform::LentPath(0)) + QStringLiteral(" && ") + ItemTest(source, inFolder)
               + QStringLiteral(" || exit ") + Str(kRefusedStatus) + QStringLiteral("; rm ") + inFolder);
    return sh.ErrorCode();
}

// Where a copy lands: the folder that takes it, held, and its name there.
// The target is D + `name` (D's own folder holds it unless D ends in "/");
// a folder already there takes the copy inside, under `name`, as cp does.
bool CopyLanding(const browser::ChosenItem& destination, const QString& name, platform::HeldItem& folder,
                 QByteArray& landing)
{
    if (name.isEmpty())
        return false;
    if (destination.NamedAsFolder()) {
        if (!destination.Target().IsFolder())
            return false;
        folder = destination.Target().Copy();
        landing = EncodeBytes(name);
    } else {
        folder = destination.Folder().Copy();
        landing = destination.Name() + EncodeBytes(name);
    }
    platform::HeldItem there = platform::HeldItem::At(folder.Fd(), landing, false);
    if (there.IsFolder()) {
        folder = std::move(there);
        landing = EncodeBytes(name);
    }
    return folder.IsFolder();
}

bool Copy(const MenuPlan& plan, const browser::ChosenItem& source, const browser::ChosenItem& destination)
{
    // What the source leads to, held since the choice: no rename of its name
    // or of a folder above it can put anything else in its place.
    const platform::HeldItem& item = source.Target();
    const bool folderCopy = plan.command == QStringLiteral("cp -R");
    platform::HeldItem folder;
    QByteArray landing;
    // cp copies a folder only when asked to (-R), and nothing that is not there.
    if (!item.Holds() || item.IsFolder() != folderCopy || !CopyLanding(destination, plan.copiedName, folder, landing))
        return false;
    return RunWhileWindowsWait([&](const std::atomic<bool>& stop) {
        return platform::CopyItem(item, folder, landing, platform::CopyOptions{false, &stop});
    });
}

bool Move(const browser::ChosenItem& source, const browser::ChosenItem& destination)
{
    // mv moves the item itself, a link as a link.
    const platform::HeldItem& item = source.Item();
    if (!item.Holds())
        return false;
    // Into the destination folder under the source's name, or to the very
    // name the destination gives, in the folder holding it.
    const bool into = destination.Target().IsFolder();
    if (!into && destination.NamedAsFolder())
        return false; // mv: a path ending in "/" must be a folder
    const platform::HeldItem& to = into ? destination.Target() : destination.Folder();
    const QByteArray toName = into ? source.Name() : destination.Name();
    return RunWhileWindowsWait([&](const std::atomic<bool>& stop) {
        return platform::MoveItem(source.Folder(), source.Name(), item.Identity(), to, toName, &stop);
    });
}

} // namespace

bool StillChosen(const MenuPlan& plan, const browser::ChosenItem& source, const browser::ChosenItem& destination)
{
    const auto still = [](const browser::ChosenItem& item) { return item.Held() && item.StillAtPath(); };
    // A copy reads what the source leads to.
    const bool readsThrough = plan.row == MenuRow::Copy;
    return still(source) && (!readsThrough || source.TargetStillAtPath())
        && (!plan.namesDestination || still(destination));
}

int RunGuarded(const MenuPlan& plan, const browser::ChosenItem& source, const browser::ChosenItem& destination,
               Shell& sh)
{
    switch (plan.row) {
    case MenuRow::DeleteFile: return DeleteFile(source, sh);
    case MenuRow::Move: return Move(source, destination) ? 0 : kRefusedStatus;
    case MenuRow::Copy: return Copy(plan, source, destination) ? 0 : kRefusedStatus;
    default: return kRefusedStatus;
    }
}

} // namespace commands

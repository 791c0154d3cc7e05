#include "commands/commandlines.h"

#include "app/traduction.h"
#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/text.h"
#include "platform/dialect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;

namespace commands {

namespace {

// The menu's messages: French, English, then the other languages' fillers.
const QString kFileQuestion = QStringLiteral(
    "Voulez-vous vraiment effacer le fichier  ;Do you really want to delete the file ;spanish;cymraeg;;Russian");
const QString kFolderQuestion = QStringLiteral(
    "Voulez-vous vraiment effacer le dossier  ;Do you really want to delete the folder ;spanish;cymraeg;;Russian");
const QString kMoveQuestion = QStringLiteral(
    "Voulez-vous vraiment déplacer le fichier  ;Do you really want to move the file ;spanish;cymraeg;;Russian");
const QString kCopyQuestion = QStringLiteral("Voulez-vous vraiment copier le fichier/dossier  ;Do you really want to "
                                             "copy the file/folder ;spanish;cymraeg;;Russian");
const QString kFileSubject = QStringLiteral("Le fichier  ;The file ;spanish;cymraeg;;Russian");
const QString kFolderSubject = QStringLiteral("Le dossier  ;The folder ;spanish;cymraeg;;Russian");
const QString kItemSubject = QStringLiteral("Le fichier/dossier  ;The file/folder ;spanish;cymraeg;;Russian");
const QString kDeletedPhrase
    = QStringLiteral(" a été effacé avec succès. ; has been deleted sucessfully.;spanish;cymraeg;;Russian");
const QString kMovedPhrase
    = QStringLiteral(" a été déplacé avec succès. ; has been moved sucessfully.;spanish;cymraeg;;Russian");
const QString kCopiedPhrase
    = QStringLiteral(" a été copié avec succès ; has been copied sucessfull .;spanish;cymraeg;;Russian");
const QString kSpacedTo = QStringLiteral(" vers  ; to ;spanish;cymraeg;;Russian");
const QString kBareTo = QStringLiteral("vers  ;to ;spanish;cymraeg;;Russian");
const QString kClosingLine = QStringLiteral("Il est trop tard pour pleurer. ;It's too late to cry.;cymraeg;;Russian");
const QString kErrorLabel = QStringLiteral("Erreur numéro : ;Error number : ;spanish;cymraeg;;Russian");

QString q(const QString& path)
{
    return ShellQuote(path);
}

// A command on a source and, when it has one, a second operand.
QString CommandLine(const QString& command, const QString& source, const QString& target)
{
    QString line = command + QStringLiteral(" ") + q(source);
    if (!target.isEmpty())
        line += QStringLiteral(" ") + q(target);
    return line;
}

ItemIdentity IdOf(const struct stat& st)
{
    return ItemIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

// The identity of what a handle holds; none for no handle.
std::optional<ItemIdentity> IdOfHandle(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return IdOf(st);
}

void CloseHandle(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

HeldItem::HeldItem(const NamedPath& named) : path_(named.path)
{
    if (!path_.startsWith(u'/'))
        return; // nothing to hold: such a path is refused
    QString bare = path_;
    while (bare.endsWith(u'/'))
        bare.chop(1);
    const qsizetype cut = bare.lastIndexOf(u'/');
    if (cut < 0) {
        // The root folder: no link can stand in its place.
        folder_ = QStringLiteral("/");
        inFolder_ = path_;
        lookup_ = QByteArrayLiteral(".");
        follow_ = true;
    } else {
        folder_ = bare.left(cut + 1);
        const QString last = path_.mid(cut + 1);
        inFolder_ = QStringLiteral("./") + last;
        lookup_ = EncodeBytes(last);
        follow_ = named.last == LastComponent::Followed || last.endsWith(u'/');
    }
    folderFd_ = platform::HoldItemHandle(AT_FDCWD, EncodeBytes(folder_), true);
    struct stat st {};
    if (folderFd_ >= 0 && (::fstat(folderFd_, &st) != 0 || !S_ISDIR(st.st_mode))) {
        ::close(folderFd_);
        folderFd_ = -1;
    }
    if (folderFd_ < 0)
        return;
    folderId_ = IdOf(st);
    itemFd_ = platform::HoldItemHandle(folderFd_, lookup_, follow_);
    if (itemFd_ >= 0 && ::fstat(itemFd_, &st) == 0) {
        itemId_ = IdOf(st);
        itemIsLink_ = S_ISLNK(st.st_mode);
    }
}

HeldItem::~HeldItem()
{
    CloseHandle(itemFd_);
    CloseHandle(folderFd_);
}

HeldItem::HeldItem(HeldItem&& other) noexcept
    : path_(std::move(other.path_)), folder_(std::move(other.folder_)), inFolder_(std::move(other.inFolder_)),
      lookup_(std::move(other.lookup_)), follow_(other.follow_), folderFd_(other.folderFd_),
      folderId_(other.folderId_), itemFd_(other.itemFd_), itemId_(other.itemId_), itemIsLink_(other.itemIsLink_)
{
    other.folderFd_ = -1;
    other.itemFd_ = -1;
}

bool HeldItem::StillNamed() const
{
    if (folderFd_ < 0)
        return false;
    const int folder = platform::HoldItemHandle(AT_FDCWD, EncodeBytes(folder_), true);
    bool same = IdOfHandle(folder) == folderId_;
    if (same) {
        const int item = platform::HoldItemHandle(folder, lookup_, follow_);
        same = IdOfHandle(item) == itemId_;
        CloseHandle(item);
    }
    CloseHandle(folder);
    return same;
}

QString HeldItem::Test(const QString& quotedFolder, const QString& quotedItem) const
{
    if (folderFd_ < 0)
        return QStringLiteral("false");
    const QString folderTest = platform::SameItemTest(quotedFolder, folderFd_, folderId_.device, folderId_.inode);
    if (!itemId_) {
        return folderTest + QStringLiteral(" && [ ! -e ") + quotedItem + QStringLiteral(" ] && [ ! -h ") + quotedItem
            + QStringLiteral(" ]");
    }
    // The shell's tests see what a link leads to: the link itself was
    // compared by StillNamed, here it must at least still be a link.
    if (itemIsLink_)
        return folderTest + QStringLiteral(" && [ -h ") + quotedItem + QStringLiteral(" ]");
    return folderTest + QStringLiteral(" && ")
        + platform::SameItemTest(quotedItem, itemFd_, itemId_->device, itemId_->inode);
}

std::vector<HeldItem> HoldNamedItems(const MenuPlan& plan)
{
    std::vector<HeldItem> items;
    items.reserve(plan.named.size());
    for (const NamedPath& named : plan.named)
        items.emplace_back(named);
    return items;
}

bool StillNamed(const std::vector<HeldItem>& items)
{
    for (const HeldItem& item : items) {
        if (!item.StillNamed())
            return false;
    }
    return true;
}

QString GuardedRunLine(const MenuPlan& plan, const std::vector<HeldItem>& items)
{
    if (items.empty())
        return plan.runLine;
    // The source is named from inside its folder, so the folders above it
    // are not looked up again between the test and the act.
    const HeldItem& source = items.front();
    QStringList checks;
    checks << QStringLiteral("cd -P ") + q(source.Folder()) << source.Test(QStringLiteral("."), q(source.InFolder()));
    for (size_t i = 1; i < items.size(); ++i)
        checks << items[i].Test(q(items[i].Folder()), q(items[i].Path()));
    for (const QString& path : plan.linkFreePaths)
        checks << QStringLiteral("[ ! -h ") + q(path) + QStringLiteral(" ]");
    return checks.join(QStringLiteral(" && ")) + QStringLiteral(" || exit ") + Str(kRefusedStatus)
        + QStringLiteral("; ") + CommandLine(plan.command, source.InFolder(), plan.target);
}

QString Localised(const QString& literal, int languageField)
{
    return Traduction::LiteralField(literal, languageField);
}

QString FailureMessage(int status, int languageField)
{
    return Localised(kErrorLabel, languageField) + Str(status);
}

MenuPlan PlanMenuCommand(int menuValue, const QString& S, const QString& D, int lang)
{
    const QString E = EndOfLine();
    const auto M = [lang](const QString& literal) { return Localised(literal, lang); };
    MenuPlan plan;
    if (menuValue < 0 || menuValue > 6)
        return plan;
    plan.known = true;
    plan.absolutePaths << S;
    switch (MenuRow(menuValue)) {
    case MenuRow::Open:
        plan.command = platform::OpenCommand();
        plan.opensItem = true;
        break;
    case MenuRow::ShowContents:
        plan.command = QStringLiteral("cat");
        plan.outputToTerminal = true;
        plan.streamedPaths << S;
        break;
    case MenuRow::List:
        plan.command = QStringLiteral("ls -l");
        plan.outputToTerminal = true;
        break;
    case MenuRow::DeleteFile:
        plan.command = QStringLiteral("rm");
        plan.named.push_back({S, LastComponent::Itself});
        plan.question = M(kFileQuestion) + E + E + S + QStringLiteral(" ?");
        plan.successReport = M(kFileSubject) + S + M(kDeletedPhrase) + E + M(kClosingLine);
        plan.removesSourceRow = true;
        break;
    case MenuRow::DeleteFolder:
        plan.shownLine = CommandLine(QStringLiteral("rmdir"), S, QString());
        plan.named.push_back({S, LastComponent::Itself});
        plan.question = M(kFolderQuestion) + E + E + S + QStringLiteral(" ?");
        plan.successReport = M(kFolderSubject) + S + M(kDeletedPhrase) + E + M(kClosingLine);
        plan.deletesFolder = true;
        return plan; // no line of its own runs
    case MenuRow::Move:
        plan.absolutePaths << D;
        plan.command = QStringLiteral("mv");
        plan.target = D;
        plan.named.push_back({S, LastComponent::Itself});
        plan.named.push_back({D, LastComponent::Followed});
        plan.question = M(kMoveQuestion) + E + E + S + E + E + M(kSpacedTo) + E + E + D + QStringLiteral(" ?");
        plan.successReport = M(kFileSubject) + S + M(kMovedPhrase) + M(kSpacedTo) + E + E + D;
        break;
    case MenuRow::Copy: {
        const int n = CountFields(S, QStringLiteral("/"));
        const QString lastName = NthField(S, QStringLiteral("/"), n);
        plan.absolutePaths << D;
        plan.named.push_back({S, LastComponent::Followed});
        plan.named.push_back({D, LastComponent::Followed});
        plan.shownLine = CommandLine(QStringLiteral("cp"), S, D + lastName);
        plan.question = M(kCopyQuestion) + E + E + S + E + E + M(kBareTo) + E + E + D + QStringLiteral(" ?");
        plan.successReport = M(kItemSubject) + S + M(kCopiedPhrase) + M(kSpacedTo) + E + E + D;
        if (Right(S, 1) == QStringLiteral("/")) {
            // A folder: its own name is the field before the empty last one.
            const QString folderName = NthField(S, QStringLiteral("/"), n - 1);
            plan.command = QStringLiteral("cp -R");
            plan.target = D + folderName + QStringLiteral("/");
            // cp -R would copy into a folder that a link there leads to.
            plan.linkFreePaths << D + folderName;
        } else {
            plan.command = QStringLiteral("cp");
            plan.target = D + lastName;
            // A plain cp reads its source to the end and writes into its
            // target, through a link standing there.
            plan.streamedPaths << S << D + lastName;
            plan.linkFreePaths << D + lastName;
        }
        plan.runLine = CommandLine(plan.command, S, plan.target);
        return plan;
    }
    }
    plan.runLine = CommandLine(plan.command, S, plan.target);
    plan.shownLine = plan.runLine;
    return plan;
}

bool Refused(const MenuPlan& plan)
{
    for (const QString& path : plan.absolutePaths) {
        if (!path.startsWith(u'/'))
            return true;
    }
    for (const QString& path : plan.streamedPaths) {
        struct stat st {};
        const QByteArray native = EncodeBytes(path);
        if (::stat(native.constData(), &st) != 0)
            continue; // nothing there: the command says so itself
        if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return true;
    }
    for (const QString& path : plan.linkFreePaths) {
        struct stat st {};
        const QByteArray native = EncodeBytes(path);
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return true;
    }
    return false;
}

QString FindLine(int matchRow, const QString& source, const QString& motif)
{
    QString pattern;
    switch (matchRow) {
    case 0: pattern = QStringLiteral("*") + motif + QStringLiteral("*"); break;
    case 1: pattern = motif + QStringLiteral("*"); break;
    case 2: pattern = QStringLiteral("*") + motif; break;
    default: return QString();
    }
    return QStringLiteral("find ") + q(source) + QStringLiteral(" -name ") + q(pattern) + QStringLiteral(" -print");
}

QString GrepLine(int matchRow, const QString& source, const QString& motif)
{
    QString pattern;
    switch (matchRow) {
    case 0: pattern = motif; break;
    case 1:
    case 2: pattern = QStringLiteral("*") + motif + QStringLiteral("*"); break;
    default: return QString();
    }
    return QStringLiteral("grep -in ") + q(pattern) + QStringLiteral(" ") + q(source);
}

} // namespace commands

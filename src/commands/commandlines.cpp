/*
 * Turns a commands-menu row and its source and destination into a MenuPlan: the line shown, the
 * line run, the question, the report and the path lists that Refused checks before anything runs.
 * Each message is a multilingual literal whose fields are split by ";" and picked by language
 * field. Each path and motif reaches a line only through q, one quoted word each. FindLine and
 * GrepLine compose the search lines in the same quoted way.
 */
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
    // An empty target gives one operand: "rmdir" with S "/a/b/" gives rmdir, a space and the
    // quoted "/a/b/".
    QString line = command + QStringLiteral(" ") + q(source);
    if (!target.isEmpty())
        line += QStringLiteral(" ") + q(target);
    return line;
}

} // namespace

QString Localised(const QString& literal, int languageField)
{
    return Traduction::LiteralField(literal, languageField);
}

QString FailureMessage(int status, int languageField)
{
    // The label in the chosen language, then the status in digits: status 2 in English gives
    // "Error number : 2".
    return Localised(kErrorLabel, languageField) + Str(status);
}

MenuPlan PlanMenuCommand(int menuValue, const QString& S, const QString& D, int lang)
{
    const QString E = EndOfLine();
    const auto M = [lang](const QString& literal) { return Localised(literal, lang); };
    MenuPlan plan;
    // Any other value returns the default plan: known false and every line empty, so nothing is
    // shown, asked or run.
    if (menuValue < 0 || menuValue > 6)
        return plan;
    plan.known = true;
    plan.row = MenuRow(menuValue);
    // The source must be absolute for every row; only the move and the copy add the destination
    // too.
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
        plan.question = M(kFileQuestion) + E + E + S + QStringLiteral(" ?");
        plan.successReport = M(kFileSubject) + S + M(kDeletedPhrase) + E + M(kClosingLine);
        plan.removesSourceRow = true;
        break;
    case MenuRow::DeleteFolder:
        plan.shownLine = CommandLine(QStringLiteral("rmdir"), S, QString());
        plan.question = M(kFolderQuestion) + E + E + S + QStringLiteral(" ?");
        plan.successReport = M(kFolderSubject) + S + M(kDeletedPhrase) + E + M(kClosingLine);
        plan.deletesFolder = true;
        // Returns before the shared ending, so runLine stays empty and only shownLine is set.
        return plan; // no line of its own runs
    case MenuRow::Move:
        plan.absolutePaths << D;
        plan.command = QStringLiteral("mv");
        plan.target = D;
        plan.namesDestination = true;
        plan.question = M(kMoveQuestion) + E + E + S + E + E + M(kSpacedTo) + E + E + D + QStringLiteral(" ?");
        plan.successReport = M(kFileSubject) + S + M(kMovedPhrase) + M(kSpacedTo) + E + E + D;
        break;
    case MenuRow::Copy: {
        // S "/a/f.txt" gives the fields "", "a" and "f.txt", so lastName is "f.txt". For a folder
        // S "/a/dir/", the last field is empty and lastName is "".
        const int n = CountFields(S, QStringLiteral("/"));
        const QString lastName = NthField(S, QStringLiteral("/"), n);
        plan.absolutePaths << D;
        plan.namesDestination = true;
        plan.copiedName = lastName;
        // D is joined as given, so the name lands inside D only when D ends in "/". For a folder
        // source, lastName is empty and the shown line is cp S D.
        plan.shownLine = CommandLine(QStringLiteral("cp"), S, D + lastName);
        plan.question = M(kCopyQuestion) + E + E + S + E + E + M(kBareTo) + E + E + D + QStringLiteral(" ?");
        plan.successReport = M(kItemSubject) + S + M(kCopiedPhrase) + M(kSpacedTo) + E + E + D;
        if (Right(S, 1) == QStringLiteral("/")) {
            // A folder: its own name is the field before the empty last one.
            const QString folderName = NthField(S, QStringLiteral("/"), n - 1);
            plan.command = QStringLiteral("cp -R");
            plan.copiedName = folderName;
            // With D "/dst/" and S "/a/dir/", the target is "/dst/dir/" and the name checked for a
            // link is "/dst/dir".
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
        // Set here and not at the shared ending, so the shown line keeps the plain cp form while
        // cp -R runs for a folder.
        plan.runLine = CommandLine(plan.command, S, plan.target);
        return plan;
    }
    }
    // Open, ShowContents, List and DeleteFile have an empty target, so they run one operand; the
    // move adds D. For these rows the shown line is the run line.
    plan.runLine = CommandLine(plan.command, S, plan.target);
    plan.shownLine = plan.runLine;
    return plan;
}

// Refuses at the first failed check, in this order: a relative path, a streamed path that is not a
// regular file or folder, then a link at a link-free name.
bool Refused(const MenuPlan& plan)
{
    for (const QString& path : plan.absolutePaths) {
        if (!path.startsWith(u'/'))
            return true;
    }
    for (const QString& path : plan.streamedPaths) {
        struct stat st {};
        const QByteArray native = EncodeBytes(path);
        // stat follows links, so a link to a FIFO or device is refused as the item itself would
        // be.
        if (::stat(native.constData(), &st) != 0)
            continue; // nothing there: the command says so itself
        if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return true;
    }
    for (const QString& path : plan.linkFreePaths) {
        struct stat st {};
        const QByteArray native = EncodeBytes(path);
        // lstat looks at the name itself rather than what it leads to, so a link is refused even
        // when it leads nowhere.
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return true;
    }
    return false;
}

QString FindLine(int matchRow, const QString& source, const QString& motif)
{
    QString pattern;
    switch (matchRow) {
    // With motif "ab": row 0 gives "*ab*", row 1 "ab*" and row 2 "*ab". The pattern is quoted
    // whole, so find, not the shell, expands the "*".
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
    // Rows 1 and 2 both give "*motif*". Row 0 passes the motif unchanged.
    case 2: pattern = QStringLiteral("*") + motif + QStringLiteral("*"); break;
    default: return QString();
    }
    // The -i makes the match ignore case and the -n numbers each line found. The source is quoted
    // last as the file that grep reads.
    return QStringLiteral("grep -in -e ") + q(pattern) + QStringLiteral(" ") + q(source);
}

} // namespace commands

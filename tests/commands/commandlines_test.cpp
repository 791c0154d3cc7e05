/*
 * Tests the command menu's line builder, its guarded runner and the search lines. PlanMenuCommand
 * takes a menu row, a source, a destination and a language field, and returns the line shown, the
 * line run, the question, the success report and flags; the tables check that text exactly.
 * WordsAfterCommand then has a real shell print each word a line yields, so quoting is judged by
 * the shell's own parsing and not by string compare. RunGuarded is judged by listing four top
 * folders before and after it runs, with a top folder swapped for a link after StillChosen has
 * passed. ComposedFindLinesRun runs find and grep lines for real inside a temporary folder.
 */
#include "commands/commandlines.h"
#include "commands/commandacts.h"

#include "browser/chosenitem.h"
#include "platform/helditem.h"

#include "framework/quote.h"
#include "framework/shell.h"
#include "platform/dialect.h"
#include "support/tempdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

using commands::MenuPlan;
using commands::PlanMenuCommand;

namespace {

// S is a file, and D ends in "/", so the copy row joins the source's last name onto D; that gives
// "/Users/me/dest/a.txt" in the French table.
const QString S = QStringLiteral("/Users/me/a.txt");
const QString D = QStringLiteral("/Users/me/dest/");

// The words the shell makes of a line once its command word is put aside:
// each word printed and ended by a NUL, so blanks and line ends show.
QStringList WordsAfterCommand(const QString& line, const QString& command)
{
    // The line must start with the command word and one blank, because mid(command.size() + 1)
    // drops exactly those; with "cp -R" it skips six characters and hands the rest to printf as
    // written.
    EXPECT_TRUE(line.startsWith(command + " ")) << line.toStdString();
    fw::Shell sh;
    // printf reuses its format for every argument, so each word comes out followed by a NUL; the
    // C++ text '%s\\0' reaches the shell as '%s\0'.
    sh.Execute(QStringLiteral("printf '%s\\0' ") + line.mid(command.size() + 1));
    EXPECT_EQ(sh.ErrorCode(), 0) << sh.ErrorText().toStdString();
    QStringList words = sh.Result().split(QChar(0));
    // Splitting "a\0b\0" gives {"a", "b", ""}; removing the trailing element keeps every real
    // word, an empty one included, so an empty path still shows as one empty word.
    words.removeLast(); // after the last NUL
    return words;
}

} // namespace

// French, plain paths: the lines and texts exactly as the menu shows them.
TEST(MenuPlan, EveryRowInFrench)
{
    // One row of the table: the exact shown line, run line, question and success report for field
    // 1, plus the three flags the menu reads.
    struct Case {
        int row;
        QString shown, run, question, report;
        bool output, removesRow, deletesFolder;
    };
    // Row 4 has an empty run line and sets deletesFolder, so it runs no shell line; the French
    // texts keep their double blanks and trailing blanks, which the comparison checks exactly.
    const Case cases[] = {
        {0, platform::OpenCommand() + " \"/Users/me/a.txt\"", platform::OpenCommand() + " \"/Users/me/a.txt\"", "", "",
         false, false, false},
        {1, "cat \"/Users/me/a.txt\"", "cat \"/Users/me/a.txt\"", "", "", true, false, false},
        {2, "ls -l \"/Users/me/a.txt\"", "ls -l \"/Users/me/a.txt\"", "", "", true, false, false},
        {3, "rm \"/Users/me/a.txt\"", "rm \"/Users/me/a.txt\"",
         "Voulez-vous vraiment effacer le fichier  \n\n/Users/me/a.txt ?",
         "Le fichier  /Users/me/a.txt a été effacé avec succès. \nIl est trop tard pour pleurer. ", false, true, false},
        {4, "rmdir \"/Users/me/a.txt\"", "", "Voulez-vous vraiment effacer le dossier  \n\n/Users/me/a.txt ?",
         "Le dossier  /Users/me/a.txt a été effacé avec succès. \nIl est trop tard pour pleurer. ", false, false, true},
        {5, "mv \"/Users/me/a.txt\" \"/Users/me/dest/\"", "mv \"/Users/me/a.txt\" \"/Users/me/dest/\"",
         "Voulez-vous vraiment déplacer le fichier  \n\n/Users/me/a.txt\n\n vers  \n\n/Users/me/dest/ ?",
         "Le fichier  /Users/me/a.txt a été déplacé avec succès.  vers  \n\n/Users/me/dest/", false, false, false},
        {6, "cp \"/Users/me/a.txt\" \"/Users/me/dest/a.txt\"", "cp \"/Users/me/a.txt\" \"/Users/me/dest/a.txt\"",
         "Voulez-vous vraiment copier le fichier/dossier  \n\n/Users/me/a.txt\n\nvers  \n\n/Users/me/dest/ ?",
         "Le fichier/dossier  /Users/me/a.txt a été copié avec succès  vers  \n\n/Users/me/dest/", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const MenuPlan plan = PlanMenuCommand(c.row, S, D, 1);
        EXPECT_TRUE(plan.known);
        EXPECT_EQ(plan.shownLine, c.shown);
        EXPECT_EQ(plan.runLine, c.run);
        EXPECT_EQ(plan.question, c.question);
        EXPECT_EQ(plan.successReport, c.report);
        EXPECT_EQ(plan.outputToTerminal, c.output);
        EXPECT_EQ(plan.removesSourceRow, c.removesRow);
        EXPECT_EQ(plan.deletesFolder, c.deletesFolder);
    }
    // Rows below 0 or above 6 give a plan marked unknown, with no line and no question, so no
    // prompt can be shown for them.
    for (int row : {-1, 7, 100}) {
        const MenuPlan plan = PlanMenuCommand(row, S, D, 1);
        EXPECT_FALSE(plan.known) << row;
        EXPECT_TRUE(plan.shownLine.isEmpty() && plan.runLine.isEmpty() && plan.question.isEmpty()) << row;
    }
}

// A folder's copy shows the plain cp line first and runs cp -R into a folder
// of its own name; a destination without "/" takes the name directly.
TEST(MenuPlan, CopyOfAFolderAndDestinationsWithoutSlash)
{
    // A source ending in "/" is a folder: the shown line keeps plain cp onto D, while the run line
    // adds -R and the folder's own name, giving "/Users/me/dest/photos/"; field 2 gives the
    // English texts.
    const MenuPlan folder = PlanMenuCommand(6, "/Users/me/photos/", D, 2);
    EXPECT_EQ(folder.shownLine, "cp \"/Users/me/photos/\" \"/Users/me/dest/\"");
    EXPECT_EQ(folder.runLine, "cp -R \"/Users/me/photos/\" \"/Users/me/dest/photos/\"");
    EXPECT_EQ(folder.question, "Do you really want to copy the file/folder \n\n/Users/me/photos/\n\nto \n\n/Users/me/dest/ ?");
    EXPECT_EQ(folder.successReport,
              "The file/folder /Users/me/photos/ has been copied sucessfull . to \n\n/Users/me/dest/");

    // The destination is joined to the source's name with no separator: "/Users/me/dest" + "a.txt"
    // makes "/Users/me/desta.txt", and for a file the run line is the same as the shown line.
    const MenuPlan noSlash = PlanMenuCommand(6, S, "/Users/me/dest", 2);
    EXPECT_EQ(noSlash.shownLine, "cp \"/Users/me/a.txt\" \"/Users/me/desta.txt\"");
    EXPECT_EQ(noSlash.runLine, noSlash.shownLine);
}

// The five-key rule picks one field of every message; other keys give empty texts.
TEST(MenuPlan, MessagesFollowTheLanguageField)
{
    struct Case {
        int field;
        QString question, report, failure;
    };
    // Fields 2 to 5 each pick their own text, even placeholder words; field 0 picks none, so only
    // the path, the line ends and " ?" remain.
    const Case cases[] = {
        {2, "Do you really want to delete the file \n\n/Users/me/a.txt ?",
         "The file /Users/me/a.txt has been deleted sucessfully.\nIt's too late to cry.", "Error number : 2"},
        {3, "spanish\n\n/Users/me/a.txt ?", "spanish/Users/me/a.txtspanish\ncymraeg", "spanish2"},
        {4, "cymraeg\n\n/Users/me/a.txt ?", "cymraeg/Users/me/a.txtcymraeg\n", "cymraeg2"},
        {5, "\n\n/Users/me/a.txt ?", "/Users/me/a.txt\nRussian", "2"},
        {0, "\n\n/Users/me/a.txt ?", "/Users/me/a.txt\n", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const MenuPlan plan = PlanMenuCommand(3, S, D, c.field);
        EXPECT_EQ(plan.question, c.question);
        EXPECT_EQ(plan.successReport, c.report);
        // FailureMessage puts the status number after the chosen text, so an empty text leaves
        // just "2".
        EXPECT_EQ(commands::FailureMessage(2, c.field), c.failure);
    }
    EXPECT_EQ(commands::FailureMessage(127, 1), "Erreur numéro : 127");
    EXPECT_EQ(PlanMenuCommand(5, S, D, 2).successReport,
              "The file /Users/me/a.txt has been moved sucessfully. to \n\n/Users/me/dest/");
}

// Whatever a name holds, each path reaches the command as one literal word,
// backslashes included, while the questions and reports show it as it is.
TEST(MenuPlan, HostileNamesStayLiteralWords)
{
    // Each name holds a blank, a quote, a substitution, a leading dash, a line end, a backslash, a
    // glob, a separator or an accent; the empty name checks that an empty path still makes one
    // word.
    const QStringList names = {
        "/tmp/with blank",        "/tmp/double\"quote", "/tmp/single'quote",   "/tmp/dollar$HOME $(touch ran)",
        "/tmp/back`touch ran`q", "/tmp/-dash",         "/tmp/new\nline",      "/tmp/My\\ Disk/x\\",
        "/tmp/semi;ls&&echo",    "/tmp/star*?[a]",      "/tmp/accent é",       "",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // With an empty name the destination is "/d//", which must also come through as one word.
        const QString dest = "/d/" + name + "/";
        EXPECT_EQ(WordsAfterCommand(PlanMenuCommand(1, name, dest, 1).runLine, "cat"), QStringList{name});
        EXPECT_EQ(WordsAfterCommand(PlanMenuCommand(3, name, dest, 1).runLine, "rm"), QStringList{name});
        EXPECT_EQ(WordsAfterCommand(PlanMenuCommand(5, name, dest, 1).runLine, "mv"), (QStringList{name, dest}));
        // The trailing "/" makes this a folder copy, so the command word to strip is "cp -R", and
        // the destination word gains the name's last section and a "/".
        const MenuPlan copy = PlanMenuCommand(6, name + "/", dest, 1);
        EXPECT_EQ(WordsAfterCommand(copy.runLine, "cp -R"),
                  (QStringList{name + "/", dest + name.section('/', -1) + "/"}));
        // The question shows the path raw, without the quoting the run line needs.
        EXPECT_TRUE(PlanMenuCommand(3, name, dest, 1).question.endsWith(name + " ?"));
    }
}

// What runs after "OUI" acts on the held items alone: a swap of a folder on
// the source's or the destination's path made after the program's own check
// leaves the file delete's line running nothing, and the move and the copy
// acting where the items were held, never on the decoy's.
TEST(RunGuarded, ActsOnlyOnTheHeldItems)
{
    // The name starts with "-n" and holds a substitution, backticks, a backslash, a quote and an
    // accent; the last check looks for a file named ran in src or src.old.
    const QString name = "-n $(touch ran) `x` \\\"q\" é";
    enum class Swap { None, Source, Destination };
    struct Case {
        int row;
        QString source;
        Swap swap;
        // Paths under the test folder, led by their top folder; a top swapped for a link is named
        // by its ".old" name, where its items now stand.
        QStringList changed; // items (under the top folders) changed by the act; none: refused
    };
    // With no swap each row acts as planned. After a swap, a file delete is refused, while a move
    // or a copy acts under src.old or dst.old, where the held items now stand, and never under
    // decoy or ddecoy.
    const Case cases[] = {
        {3, name, Swap::None, {"src/" + name}},
        {3, "link", Swap::None, {"src/link"}},
        {5, name, Swap::None, {"src/" + name, "dst/in/" + name}},
        {5, "tree/", Swap::None, {"src/tree", "src/tree/a", "dst/in/tree", "dst/in/tree/a"}},
        {6, name, Swap::None, {"dst/in/" + name}},
        {6, "link", Swap::None, {"dst/in/link"}},
        {6, "tree/", Swap::None, {"dst/in/tree", "dst/in/tree/a"}},
        {3, name, Swap::Source, {}},
        {3, "link", Swap::Source, {}},
        {5, name, Swap::Destination, {"src/" + name, "dst.old/in/" + name}},
        {5, name, Swap::Source, {"src.old/" + name, "dst/in/" + name}},
        {6, name, Swap::Source, {"dst/in/" + name}},
        {6, name, Swap::Destination, {"dst.old/in/" + name}},
        {6, "tree/", Swap::Source, {"dst/in/tree", "dst/in/tree/a"}},
        {6, "tree/", Swap::Destination, {"dst.old/in/tree", "dst.old/in/tree/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.row).arg(c.source).arg(int(c.swap)).toStdString());
        testsupport::TempDir dir;
        // src and decoy hold the same names, and each file holds its top's name as bytes, so an
        // act sent into the decoy would show as a changed decoy item.
        for (const QString& top : {QString("src"), QString("decoy")}) {
            dir.writeFile(top + "/" + name, top.toUtf8());
            dir.writeFile(top + "/tree/a", top.toUtf8());
            dir.writeFile(top + "/target", top.toUtf8());
            // The link's target is relative, so row 3 on "link" changes only src/link and leaves
            // src/target in place.
            ASSERT_TRUE(QFile::link("target", dir.filePath(top + "/link")));
        }
        dir.makeDir("dst/in");
        // ddecoy also has "in", so after a destination swap the path dst/in/ still resolves, to
        // the decoy's folder.
        dir.makeDir("ddecoy/in");
        const QString source = dir.filePath("src/" + c.source);
        const QString destination = dir.filePath("dst/in") + "/";
        const MenuPlan plan = PlanMenuCommand(c.row, source, destination, 2);
        const browser::ChosenItem chosenSource = browser::ChosenItem::FromPath(source);
        const browser::ChosenItem chosenDestination = browser::ChosenItem::FromPath(destination);
        // The check passes before the swap, as the menu's check does before the user answers; the
        // swap then stands for another user's change made after it.
        ASSERT_TRUE(commands::StillChosen(plan, chosenSource, chosenDestination));
        if (c.swap == Swap::Source) {
            ASSERT_TRUE(QDir().rename(dir.filePath("src"), dir.filePath("src.old")));
            ASSERT_TRUE(QFile::link(dir.filePath("decoy"), dir.filePath("src")));
        } else if (c.swap == Swap::Destination) {
            ASSERT_TRUE(QDir().rename(dir.filePath("dst"), dir.filePath("dst.old")));
            ASSERT_TRUE(QFile::link(dir.filePath("ddecoy"), dir.filePath("dst")));
        }
        const QStringList tops = {"src", "decoy", "dst", "ddecoy"};
        // Each item becomes "path=bytes", with bytes read only for files; a swapped top is listed
        // through its ".old" folder, so the real items are compared and not the decoy's through
        // the link.
        const auto listing = [&] {
            QStringList all;
            for (const QString& top : tops) {
                const bool swapped = QFileInfo(dir.filePath(top)).isSymLink();
                const QString real = swapped ? top + ".old" : top;
                QDirIterator it(dir.filePath(real), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    const QFileInfo info(it.next());
                    QFile file(info.filePath());
                    const QByteArray bytes = info.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : "";
                    all << real + info.filePath().mid(dir.filePath(real).size()) + "=" + QString::fromUtf8(bytes);
                }
            }
            all.sort();
            return all;
        };
        const QStringList before = listing();
        fw::Shell sh;
        const int status = commands::RunGuarded(plan, chosenSource, chosenDestination, sh);
        const QStringList after = listing();
        QStringList changed;
        // A path counts as changed when its entry is in only one listing: made, removed, or given
        // new bytes; each path is added once.
        for (const QString& item : before + after) {
            const QString path = item.section('=', 0, 0);
            if (before.contains(item) != after.contains(item) && !changed.contains(path))
                changed << path;
        }
        changed.sort();
        QStringList expected = c.changed;
        expected.sort();
        EXPECT_EQ(changed, expected);
        // kRefusedStatus is expected exactly when the case lists no change, and 0 otherwise.
        EXPECT_EQ(status, c.changed.isEmpty() ? commands::kRefusedStatus : 0) << sh.ErrorText().toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("src/ran")) || QFile::exists(dir.filePath("src.old/ran")));
    }
}

// A copy never lands on a link planted at its name; a move may, as it
// replaces the link itself.
TEST(MenuPlan, CopyOntoALinkIsRefused)
{
    testsupport::TempDir dir;
    dir.writeFile("src/a.txt", "mine");
    dir.writeFile("src/docs/x", "mine");
    dir.writeFile("theirs", "theirs");
    const QString dest = dir.makeDir("dest") + "/";
    const QString file = dir.filePath("src/a.txt");
    const QString folder = dir.filePath("src/docs") + "/";
    EXPECT_FALSE(commands::Refused(PlanMenuCommand(6, file, dest, 2)));
    EXPECT_FALSE(commands::Refused(PlanMenuCommand(6, folder, dest, 2)));
    // Links are planted at the names the copies would make: dest/a.txt points to theirs, and
    // dest/docs to src.
    ASSERT_TRUE(QFile::link(dir.filePath("theirs"), dest + "a.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath("src"), dest + "docs"));
    // PlanMenuCommand itself looks at the disk, so the same plans that passed above are now
    // refused.
    EXPECT_TRUE(commands::Refused(PlanMenuCommand(6, file, dest, 2)));
    EXPECT_TRUE(commands::Refused(PlanMenuCommand(6, folder, dest, 2)));
    // A move onto dest/a.txt is not refused, since it replaces the link itself.
    EXPECT_FALSE(commands::Refused(PlanMenuCommand(5, file, dest, 2)));
    // Copying "theirs" makes dest/theirs, where no link stands, so it is not refused.
    EXPECT_FALSE(commands::Refused(PlanMenuCommand(6, dir.filePath("theirs"), dest, 2)));
}

TEST(SearchLines, FindAndGrepLinesForPlainMotifs)
{
    const QString src = "/Users/x/";
    // Find rows 0, 1 and 2 wrap the motif as *motif*, motif* and *motif; the source stays quoted
    // even when empty.
    EXPECT_EQ(commands::FindLine(0, src, "ab"), "find \"/Users/x/\" -name \"*ab*\" -print");
    EXPECT_EQ(commands::FindLine(1, src, "ab"), "find \"/Users/x/\" -name \"ab*\" -print");
    EXPECT_EQ(commands::FindLine(2, src, "ab"), "find \"/Users/x/\" -name \"*ab\" -print");
    EXPECT_EQ(commands::FindLine(0, "", "ab"), "find \"\" -name \"*ab*\" -print");
    EXPECT_EQ(commands::FindLine(0, src, " a b "), "find \"/Users/x/\" -name \"* a b *\" -print");
    // Grep row 0 passes the motif as is, while rows 1 and 2 both wrap it in stars.
    EXPECT_EQ(commands::GrepLine(0, src, "ab"), "grep -in -e \"ab\" \"/Users/x/\"");
    EXPECT_EQ(commands::GrepLine(1, src, "ab"), "grep -in -e \"*ab*\" \"/Users/x/\"");
    EXPECT_EQ(commands::GrepLine(2, src, "ab"), "grep -in -e \"*ab*\" \"/Users/x/\"");
    // Rows outside 0 to 2 give an empty line from both functions.
    for (int row : {-1, 3}) {
        EXPECT_EQ(commands::FindLine(row, src, "ab"), QString()) << row;
        EXPECT_EQ(commands::GrepLine(row, src, "ab"), QString()) << row;
    }
}

// A motif is one pattern word for find: no expansion or substitution by the
// shell, whatever it holds; the source keeps its backslashes.
TEST(SearchLines, HostileMotifsAndSourcesStayOneWord)
{
    const QStringList motifs = {"a\"b", "$(touch ran)", "`touch ran`", "$HOME", "a\\*b", "-name", "-v", "x y", "new\nline"};
    // The source holds a backslash, quotes and "$x", none of which the shell may change.
    const QString source = "/Volumes/My\\ Disk/\"q\"$x/";
    for (const QString& motif : motifs) {
        SCOPED_TRACE(motif.toStdString());
        // find must get exactly four words: the source, -name, the literal pattern and -print.
        EXPECT_EQ(WordsAfterCommand(commands::FindLine(0, source, motif), "find"),
                  (QStringList{source, "-name", "*" + motif + "*", "-print"}));
        EXPECT_EQ(WordsAfterCommand(commands::FindLine(1, source, motif), "find"),
                  (QStringList{source, "-name", motif + "*", "-print"}));
        // -e comes before the motif, so motifs such as "-v" or "-name" reach grep as patterns and
        // not as options.
        EXPECT_EQ(WordsAfterCommand(commands::GrepLine(1, source, motif), "grep"),
                  (QStringList{"-in", "-e", "*" + motif + "*", source}));
        EXPECT_EQ(WordsAfterCommand(commands::GrepLine(0, source, motif), "grep"),
                  (QStringList{"-in", "-e", motif, source}));
    }
}

// Run for real: find's own pattern characters still match, and a motif that
// looks like a command substitution only searches for its own text.
TEST(SearchLines, ComposedFindLinesRun)
{
    testsupport::TempDir dir;
    // A fixed name for the searched folder: find names it too when it matches.
    dir.writeFile("root/alpha.txt", "");
    dir.writeFile("root/beta.txt", "");
    // A file whose name is the substitution text itself, so a literal search has something to
    // find.
    dir.writeFile("root/x$(touch ran)y", "");
    const QString source = dir.filePath("root") + "/";
    const QString previous = QDir::currentPath();
    // Running in the temporary folder means a substitution that did run would make "ran" there,
    // which the last checks catch.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    fw::Shell sh;
    // Row 0 makes "*a?p*"; ? matches any one character, so "alp" in alpha.txt matches, while
    // beta.txt and the folder name root do not.
    sh.Execute(commands::FindLine(0, source, "a?p"));
    EXPECT_EQ(sh.Result(), source + "alpha.txt\n");
    sh.Execute(commands::FindLine(2, source, ".txt"));
    // Row 2 makes "*.txt", where "." is no pattern character; find's order is not fixed, so the
    // results are sorted before comparing.
    QStringList found = sh.Result().split('\n', Qt::SkipEmptyParts);
    found.sort();
    EXPECT_EQ(found, (QStringList{source + "alpha.txt", source + "beta.txt"}));
    // Only the file named after the text is found, which shows the motif reached find literally.
    sh.Execute(commands::FindLine(0, source, "$(touch ran)"));
    EXPECT_EQ(sh.Result(), source + "x$(touch ran)y\n");
    // A motif that begins with "-" is searched for, not taken as an option.
    const QString text = dir.writeFile("lines.txt", "one -v two\nthree\n");
    sh.Execute(commands::GrepLine(0, text, "-v"));
    // -n puts the line number before the match, so the first line reads "1:one -v two".
    EXPECT_EQ(sh.Result(), "1:one -v two\n");

    // The working directory is restored before the checks, so a failed check does not leave later
    // tests in the deleted temporary folder.
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
    EXPECT_FALSE(QFile::exists(source + "ran"));
}

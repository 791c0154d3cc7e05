#include "commands/commandlines.h"

#include "framework/shell.h"
#include "platform/dialect.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using commands::MenuPlan;
using commands::PlanMenuCommand;

namespace {

const QString S = QStringLiteral("/Users/me/a.txt");
const QString D = QStringLiteral("/Users/me/dest/");

// The words the shell makes of a line once its command word is put aside:
// each word printed and ended by a NUL, so blanks and line ends show.
QStringList WordsAfterCommand(const QString& line, const QString& command)
{
    EXPECT_TRUE(line.startsWith(command + " ")) << line.toStdString();
    fw::Shell sh;
    sh.Execute(QStringLiteral("printf '%s\\0' ") + line.mid(command.size() + 1));
    EXPECT_EQ(sh.ErrorCode(), 0) << sh.ErrorText().toStdString();
    QStringList words = sh.Result().split(QChar(0));
    words.removeLast(); // after the last NUL
    return words;
}

} // namespace

// French, plain paths: the lines and texts exactly as the menu shows them.
TEST(MenuPlan, EveryRowInFrench)
{
    struct Case {
        int row;
        QString shown, run, question, report;
        bool output, removesRow, deletesFolder;
    };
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
    const MenuPlan folder = PlanMenuCommand(6, "/Users/me/photos/", D, 2);
    EXPECT_EQ(folder.shownLine, "cp \"/Users/me/photos/\" \"/Users/me/dest/\"");
    EXPECT_EQ(folder.runLine, "cp -R \"/Users/me/photos/\" \"/Users/me/dest/photos/\"");
    EXPECT_EQ(folder.question, "Do you really want to copy the file/folder \n\n/Users/me/photos/\n\nto \n\n/Users/me/dest/ ?");
    EXPECT_EQ(folder.successReport,
              "The file/folder /Users/me/photos/ has been copied sucessfull . to \n\n/Users/me/dest/");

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
    const QStringList names = {
        "/tmp/with blank",        "/tmp/double\"quote", "/tmp/single'quote",   "/tmp/dollar$HOME $(touch ran)",
        "/tmp/back`touch ran`q", "/tmp/-dash",         "/tmp/new\nline",      "/tmp/My\\ Disk/x\\",
        "/tmp/semi;ls&&echo",    "/tmp/star*?[a]",      "/tmp/accent é",       "",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString dest = "/d/" + name + "/";
        EXPECT_EQ(WordsAfterCommand(PlanMenuCommand(1, name, dest, 1).runLine, "cat"), QStringList{name});
        EXPECT_EQ(WordsAfterCommand(PlanMenuCommand(3, name, dest, 1).runLine, "rm"), QStringList{name});
        EXPECT_EQ(WordsAfterCommand(PlanMenuCommand(5, name, dest, 1).runLine, "mv"), (QStringList{name, dest}));
        const MenuPlan copy = PlanMenuCommand(6, name + "/", dest, 1);
        EXPECT_EQ(WordsAfterCommand(copy.runLine, "cp -R"),
                  (QStringList{name + "/", dest + name.section('/', -1) + "/"}));
        EXPECT_TRUE(PlanMenuCommand(3, name, dest, 1).question.endsWith(name + " ?"));
    }
}

TEST(SearchLines, FindAndGrepLinesForPlainMotifs)
{
    const QString src = "/Users/x/";
    EXPECT_EQ(commands::FindLine(0, src, "ab"), "find \"/Users/x/\" -name \"*ab*\" -print");
    EXPECT_EQ(commands::FindLine(1, src, "ab"), "find \"/Users/x/\" -name \"ab*\" -print");
    EXPECT_EQ(commands::FindLine(2, src, "ab"), "find \"/Users/x/\" -name \"*ab\" -print");
    EXPECT_EQ(commands::FindLine(0, "", "ab"), "find \"\" -name \"*ab*\" -print");
    EXPECT_EQ(commands::FindLine(0, src, " a b "), "find \"/Users/x/\" -name \"* a b *\" -print");
    EXPECT_EQ(commands::GrepLine(0, src, "ab"), "grep -in \"ab\" \"/Users/x/\"");
    EXPECT_EQ(commands::GrepLine(1, src, "ab"), "grep -in \"*ab*\" \"/Users/x/\"");
    EXPECT_EQ(commands::GrepLine(2, src, "ab"), "grep -in \"*ab*\" \"/Users/x/\"");
    for (int row : {-1, 3}) {
        EXPECT_EQ(commands::FindLine(row, src, "ab"), QString()) << row;
        EXPECT_EQ(commands::GrepLine(row, src, "ab"), QString()) << row;
    }
}

// A motif is one pattern word for find: no expansion or substitution by the
// shell, whatever it holds; the source keeps its backslashes.
TEST(SearchLines, HostileMotifsAndSourcesStayOneWord)
{
    const QStringList motifs = {"a\"b", "$(touch ran)", "`touch ran`", "$HOME", "a\\*b", "-name", "x y", "new\nline"};
    const QString source = "/Volumes/My\\ Disk/\"q\"$x/";
    for (const QString& motif : motifs) {
        SCOPED_TRACE(motif.toStdString());
        EXPECT_EQ(WordsAfterCommand(commands::FindLine(0, source, motif), "find"),
                  (QStringList{source, "-name", "*" + motif + "*", "-print"}));
        EXPECT_EQ(WordsAfterCommand(commands::FindLine(1, source, motif), "find"),
                  (QStringList{source, "-name", motif + "*", "-print"}));
        EXPECT_EQ(WordsAfterCommand(commands::GrepLine(1, source, motif), "grep"),
                  (QStringList{"-in", "*" + motif + "*", source}));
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
    dir.writeFile("root/x$(touch ran)y", "");
    const QString source = dir.filePath("root") + "/";
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    fw::Shell sh;
    sh.Execute(commands::FindLine(0, source, "a?p"));
    EXPECT_EQ(sh.Result(), source + "alpha.txt\n");
    sh.Execute(commands::FindLine(2, source, ".txt"));
    QStringList found = sh.Result().split('\n', Qt::SkipEmptyParts);
    found.sort();
    EXPECT_EQ(found, (QStringList{source + "alpha.txt", source + "beta.txt"}));
    sh.Execute(commands::FindLine(0, source, "$(touch ran)"));
    EXPECT_EQ(sh.Result(), source + "x$(touch ran)y\n");

    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
    EXPECT_FALSE(QFile::exists(source + "ran"));
}

TEST(SearchLines, TerminalTextPutsErrorsAfterOutput)
{
    struct Case {
        QString out, err, shown;
    };
    const Case cases[] = {
        {"out\n", "", "out\n"},          {"", "err\n", "err\n"},    {"out\n", "err\n", "out\nerr\n"},
        {"out", "err\n", "out\nerr\n"}, {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commands::TerminalText(c.out, c.err), c.shown) << c.out.toStdString() << "|" << c.err.toStdString();
}

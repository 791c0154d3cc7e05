#include "framework/quote.h"
#include "framework/shell.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace fw;

namespace {

TEST(ShellQuote, PlainPathIsOnlyQuoted)
{
    EXPECT_EQ(ShellQuote("/Users/me/My Documents/"), "\"/Users/me/My Documents/\"");
    EXPECT_EQ(ShellQuote(""), "\"\"");
    EXPECT_EQ(ShellQuote("/tmp/it's (1) & ; | * ?"), "\"/tmp/it's (1) & ; | * ?\"");
}

TEST(ShellQuote, EscapesTheFourSpecialCharacters)
{
    EXPECT_EQ(ShellQuote("a\"b"), "\"a\\\"b\"");
    EXPECT_EQ(ShellQuote("$HOME"), "\"\\$HOME\"");
    EXPECT_EQ(ShellQuote("`id`"), "\"\\`id\\`\"");
    EXPECT_EQ(ShellQuote("a\\b"), "\"a\\\\b\"");
}

// Real files with hostile names: `ls -d` and `cat` on the quoted path reach
// exactly that file, and nothing in the name is run.
TEST(ShellQuote, HostileNamesReachTheirOwnFile)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString names[] = {
        "with blank",
        "double\"quote",
        "$(touch x)",
        "`touch x`",
        "$HOME",
        "back\\slash",
        "trailing\\",
        "-rf",
        "new\nline",
        "caf\u00e9",
        "cafe\u0301",
        "'single' & ; | > x",
        "!bang*?[a]",
    };
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QByteArray content = "content of " + name.toUtf8();
        ASSERT_EQ(dir.writeFile(name, content), path);

        Shell ls;
        ls.Execute("cd " + ShellQuote(dir.path()) + " && ls -d " + ShellQuote(path));
        EXPECT_EQ(ls.ErrorCode(), 0) << name.toStdString() << ": " << ls.ErrorText().toStdString();
        EXPECT_EQ(ls.Result(), path + "\n") << name.toStdString();

        Shell cat;
        cat.Execute("cd " + ShellQuote(dir.path()) + " && cat " + ShellQuote(path));
        EXPECT_EQ(cat.ErrorCode(), 0) << name.toStdString();
        EXPECT_EQ(cat.Result(), QString::fromUtf8(content)) << name.toStdString();
    }
    // Nothing ran: the folder holds exactly the files written, no "x".
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
              qsizetype(std::size(names)));
}

// The two Unicode forms of an accented name are two different files; each
// quoted path reaches its own.
TEST(ShellQuote, BothUnicodeFormsStayApart)
{
    testsupport::TempDir dir;
    const QString composed = dir.writeFile("r\u00e9sum\u00e9", "composed");
    const QString decomposed = dir.writeFile("re\u0301sume\u0301", "decomposed");
    Shell shell;
    shell.Execute("cat " + ShellQuote(composed));
    EXPECT_EQ(shell.Result(), "composed");
    shell.Execute("cat " + ShellQuote(decomposed));
    EXPECT_EQ(shell.Result(), "decomposed");
}

} // namespace

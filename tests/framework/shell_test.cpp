#include "framework/shell.h"

#include "framework/encoding.h"
#include "framework/quote.h"
#include "platform/dialect.h"
#include "support/tempdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

using namespace fw;

namespace {

TEST(Shell, NothingRunYet)
{
    Shell shell;
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_EQ(shell.Result(), "");
    EXPECT_EQ(shell.ErrorText(), "");
}

TEST(Shell, OutputAndStatusTable)
{
    const struct {
        QString line;
        QString result;
        int code;
    } cases[] = {
        {"echo hello", "hello\n", 0},
        {"printf 'a\\nb\\n'", "a\nb\n", 0},
        {"", "", 0},                              // empty line
        {"   ", "", 0},
        {"exit 3", "", 3},
        {"false; true", "", 0},                   // status of the last command
        {"true; false", "", 1},
        {"echo out; exit 42", "out\n", 42},
        {"cd /nonexistent-pellucine-folder && echo no", "", 2},
        {"no-such-command-pellucine", "", 127},
        {"printf 'caf\\303\\251'", QStringLiteral("caf\u00e9"), 0},
    };
    for (const auto& c : cases) {
        Shell shell;
        shell.Execute(c.line);
        EXPECT_EQ(shell.Result(), c.result) << c.line.toStdString();
        EXPECT_EQ(shell.ErrorCode(), c.code) << c.line.toStdString();
    }
}

TEST(Shell, ErrorTextIsKeptApart)
{
    Shell shell;
    shell.Execute("echo visible; echo problem >&2; ls /nonexistent-pellucine-folder");
    EXPECT_EQ(shell.Result(), "visible\n");
    EXPECT_TRUE(shell.ErrorText().startsWith("problem\n"));
    EXPECT_TRUE(shell.ErrorText().contains("nonexistent-pellucine-folder"));
    EXPECT_NE(shell.ErrorCode(), 0);
}

TEST(Shell, OneObjectRunsSeveralLinesInTurn)
{
    Shell shell;
    shell.Execute("echo first; echo err >&2; exit 5");
    EXPECT_EQ(shell.ErrorCode(), 5);
    shell.Execute("echo second");
    EXPECT_EQ(shell.Result(), "second\n");
    EXPECT_EQ(shell.ErrorText(), ""); // nothing left over from the line before
    EXPECT_EQ(shell.ErrorCode(), 0);
}

TEST(Shell, CommandsReadingStandardInputEndAtOnce)
{
    // With a terminal or an open pipe as input these would wait for ever.
    const struct {
        QString line;
        QString result;
    } cases[] = {
        {"cat", ""},
        {"read line; echo \"[$line] $?\"", "[] 1\n"},
        {"wc -c", "0\n"},
        {"head -n 1; echo end", "end\n"},
    };
    for (const auto& c : cases) {
        Shell shell;
        shell.Execute(c.line);
        EXPECT_EQ(shell.Result(), c.result) << c.line.toStdString();
        EXPECT_EQ(shell.ErrorCode(), 0) << c.line.toStdString();
    }
}

TEST(Shell, LargeOutputArrivesWhole)
{
    Shell shell;
    shell.Execute("i=0; while [ $i -lt 20000 ]; do echo \"line $i\"; i=$((i+1)); done");
    EXPECT_EQ(shell.ErrorCode(), 0);
    const QStringList lines = shell.Result().split('\n');
    ASSERT_EQ(lines.size(), 20001);
    EXPECT_EQ(lines[0], "line 0");
    EXPECT_EQ(lines[19999], "line 19999");
}

TEST(Shell, BackgroundChildHoldingOutputDoesNotHoldExecute)
{
    // An opened application may keep the output pipe open after the command
    // itself has ended (as `xdg-open` can); Execute returns with the command.
    QElapsedTimer timer;
    timer.start();
    Shell shell;
    shell.Execute("sleep 30 & echo $!");
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_LT(timer.elapsed(), 20000);
    const QString pid = shell.Result().trimmed();
    ASSERT_FALSE(pid.isEmpty());
    Shell kill;
    kill.Execute("kill " + pid);
    EXPECT_EQ(kill.ErrorCode(), 0);
}

// An opener that runs the application itself and waits for it (as xdg-open
// without a desktop environment) is left to it once the application has
// started with the item; an opener that ends first gives its own status.
TEST(Shell, OpenerReturnsOnceTheApplicationHasStarted)
{
    testsupport::TempDir dir;
    const QString item = dir.writeFile("item \"$x\".txt", "x");
    const QString app = dir.writeFile("app", "#!/bin/sh\nsleep 60 &\necho $! >> \"$(dirname \"$0\")/started\"\nwait\n");
    QFile::setPermissions(app, QFile::permissions(app) | QFileDevice::ExeOwner);
    const QString opener = dir.writeFile("bin/" + platform::OpenCommand(),
                                         "#!/bin/sh\ncase \"$1\" in *missing) exit 2;; *none) exit 0;; esac\n"
                                         "\"$(dirname \"$0\")/../app\" \"$1\"\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    const auto open = [&](const QString& path) {
        Shell shell;
        shell.ExecuteOpener(ShellQuote(opener) + " " + ShellQuote(path), path);
        return shell.ErrorCode();
    };
    EXPECT_EQ(open(item), 0);
    QFile started(dir.filePath("started"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.exists() && started.size() > 0; }, 20000));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    const pid_t sleeping = pid_t(started.readAll().trimmed().toLongLong());
    EXPECT_EQ(::kill(sleeping, 0), 0) << "the application has ended";
    ::kill(sleeping, SIGTERM);

    EXPECT_EQ(open(dir.filePath("missing")), 2);
    EXPECT_EQ(open(dir.filePath("none")), 0);
}

TEST(Shell, NonUtf8NameRoundTrip)
{
    // A name that is not valid UTF-8 comes out of the shell, goes back into a
    // command line and reaches its own file, not its look-alike.
    testsupport::TempDir dir;
    const QString folder = DecodeBytes(QFile::encodeName(dir.path()));
    const QByteArray latin1Name = "caf\xe9.txt";
    const QByteArray utf8Name = "caf\xc3\xa9.txt";
    // Qt cannot name the Latin-1 file; the shell writes both.
    Shell writer;
    writer.Execute("printf latin1 > " + ShellQuote(folder + "/" + DecodeBytes(latin1Name))
                   + " && printf utf8 > " + ShellQuote(folder + "/" + DecodeBytes(utf8Name)));
    ASSERT_EQ(writer.ErrorCode(), 0) << writer.ErrorText().toStdString();

    Shell ls;
    ls.Execute("cd " + ShellQuote(folder) + " && ls");
    ASSERT_EQ(ls.ErrorCode(), 0);
    const QStringList names = ls.Result().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 2);
    for (const QString& name : names) {
        const QByteArray bytes = EncodeBytes(name);
        ASSERT_TRUE(bytes == latin1Name || bytes == utf8Name) << bytes.toHex().toStdString();
        Shell cat;
        cat.Execute("cat " + ShellQuote(folder + "/" + name));
        EXPECT_EQ(cat.ErrorCode(), 0);
        EXPECT_EQ(cat.Result(), bytes == latin1Name ? "latin1" : "utf8");
    }

    // QTemporaryDir cannot remove that name either.
    Shell cleanup;
    cleanup.Execute("rm -f " + ShellQuote(folder + "/" + DecodeBytes(latin1Name)));
    EXPECT_EQ(cleanup.ErrorCode(), 0);
}

TEST(Shell, WindowsKeepPaintingWhileACommandRuns)
{
    // Timers still fire during Execute (so windows repaint), yet the call
    // returns only when the command has ended.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    Shell shell;
    shell.Execute("sleep 0.3; echo done");
    EXPECT_EQ(shell.Result(), "done\n");
    EXPECT_GT(ticks, 0);
}

} // namespace

namespace {

TEST(Shell, LineHoldingNulRunsNothing)
{
    // Cut at the NUL, this line would delete the folder's file.
    testsupport::TempDir dir;
    const QString file = dir.writeFile("keep", "x");
    Shell shell;
    shell.Execute("rm -f " + ShellQuote(file) + QChar(0) + "-not-this");
    EXPECT_NE(shell.ErrorCode(), 0);
    EXPECT_FALSE(shell.ErrorText().isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace

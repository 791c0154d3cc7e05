#include "framework/shell.h"

#include "framework/encoding.h"
#include "framework/outputbound.h"
#include "framework/quote.h"
#include "framework/runningcommand.h"
#include "platform/dialect.h"
#include "platform/helditem.h"
#include "support/hangbound.h"
#include "support/processes.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    QElapsedTimer timer;
    timer.start();
    Shell shell;
    shell.Execute("sleep 600 & echo $!");
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_LT(timer.elapsed(), testsupport::kHangMs);
    EXPECT_FALSE(rescue.Fired());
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.exists() && started.size() > 0; }, testsupport::kHangMs));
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

namespace {

// A window of two controls, shown, to send input through as the window
// system does (to the window, not straight to a widget).
struct InputWindow {
    InputWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Press"), &window);
        line = new QLineEdit(&window);
        layout->addWidget(button);
        layout->addWidget(line);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kHangMs));
        line->setFocus();
    }
    QWindow* handle() { return window.windowHandle(); }
    QPoint onButton() { return button->mapTo(&window, button->rect().center()); }

    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* line = nullptr;
    int clicks = 0;
};

void Type(QWindow* window, const QByteArray& keys)
{
    for (const char key : keys)
        QTest::keyClick(window, key);
}

void CtrlC(QWindow* window)
{
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
}

// Runs `line` in a new shell object; `during` runs once, `afterMs` into it.
struct Timed {
    qint64 ms = 0;
    int status = 0;
    bool stopped = false;
    QString output;
};
Timed RunWith(const QString& line, int afterMs, const std::function<void()>& during)
{
    QTimer::singleShot(afterMs, during);
    QElapsedTimer clock;
    clock.start();
    Shell shell;
    shell.Execute(line);
    return Timed{clock.elapsed(), shell.ErrorCode(), shell.Stopped(), shell.Result()};
}

// Ctrl+C in any window of the program stops the command: SIGINT to its
// process group (the status the shell reports for it), then SIGKILL 2 s later
// for what ignores SIGINT.
TEST(Shell, CtrlCStopsTheRunningCommand)
{
    InputWindow first;
    InputWindow second;
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    const Timed stopped = RunWith("sleep 600; echo rest", 300, [&] { CtrlC(second.handle()); });
    EXPECT_LT(stopped.ms, testsupport::kHangMs);
    EXPECT_EQ(stopped.status, 130);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.output, ""); // the rest of the line does not run

    const Timed stubborn = RunWith("trap '' INT; sleep 600", 300, [&] { CtrlC(first.handle()); });
    EXPECT_GE(stubborn.ms, 2000);
    EXPECT_LT(stubborn.ms, testsupport::kHangMs);
    EXPECT_EQ(stubborn.status, 128 + SIGKILL);
    EXPECT_FALSE(rescue.Fired());

    // A line that ends by itself is no stop.
    Shell shell;
    shell.Execute("exit 130");
    EXPECT_EQ(shell.ErrorCode(), 130);
    EXPECT_FALSE(shell.Stopped());
}

// While a command runs the windows take no input, not even later: a click
// and keys given meanwhile are dropped. Afterwards they act again, and Ctrl+C
// copies again.
TEST(Shell, WindowsTakeNoInputWhileACommandRuns)
{
    InputWindow w;
    RunWith("sleep 0.6", 200, [&] {
        QTest::mouseClick(w.handle(), Qt::LeftButton, Qt::NoModifier, w.onButton());
        Type(w.handle(), "abc");
    });
    QTest::qWait(50);
    EXPECT_EQ(w.clicks, 0);
    EXPECT_EQ(w.line->text(), QString());

    QTest::mouseClick(w.handle(), Qt::LeftButton, Qt::NoModifier, w.onButton());
    EXPECT_EQ(w.clicks, 1);
    w.line->setFocus();
    Type(w.handle(), "copied");
    EXPECT_EQ(w.line->text(), QStringLiteral("copied"));
    w.line->selectAll();
    QApplication::clipboard()->clear();
    CtrlC(w.handle());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied"));
}

// The pointer turns busy once commands have run for a moment, also over a
// run of short ones with no wait between them, and comes back afterwards.
TEST(Shell, BusyCursorWhileCommandsRun)
{
    const auto shape = []() -> std::optional<Qt::CursorShape> {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor ? std::optional<Qt::CursorShape>(cursor->shape()) : std::nullopt;
    };
    std::optional<Qt::CursorShape> early = Qt::ArrowCursor;
    std::optional<Qt::CursorShape> later;
    QTimer::singleShot(100, [&] { early = shape(); });
    QTimer::singleShot(700, [&] { later = shape(); });
    Shell shell;
    shell.Execute("sleep 1");
    EXPECT_EQ(early, std::nullopt);
    EXPECT_EQ(later, Qt::WaitCursor);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shape(); }, testsupport::kHangMs));

    // Fifteen lines of 40 ms, each shorter than the wait before the cursor
    // turns, with no event loop between them.
    std::optional<Qt::CursorShape> duringRun;
    QTimer::singleShot(450, [&] { duringRun = shape(); });
    for (int i = 0; i < 15; ++i)
        shell.Execute("sleep 0.04");
    EXPECT_EQ(duringRun, Qt::WaitCursor);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shape(); }, testsupport::kHangMs));
}

// Closing a window stops the command; the window closes once nothing waits
// on the command any more.
TEST(Shell, ClosingAWindowStopsTheCommandAndClosesItAfterwards)
{
    InputWindow w;
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    const Timed stopped = RunWith("sleep 600", 300, [&] { w.handle()->close(); });
    EXPECT_LT(stopped.ms, testsupport::kHangMs);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(w.window.isVisible()) << "closed while the command's caller still ran";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.window.isVisible(); }, testsupport::kHangMs));
}

// The object's lines all run in one shell process, in a process group of its
// own; each line starts in the shell's first folder, standard input from
// /dev/null, and keeps only its own output.
TEST(Shell, OneShellProcessRunsEveryLineOfTheObject)
{
    Shell shell;
    shell.Execute("echo $$; cut -d ' ' -f 5 /proc/$$/stat; cd /; echo later >&2 &");
    ASSERT_EQ(shell.ErrorCode(), 0) << shell.ErrorText().toStdString();
    const QStringList first = shell.Result().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], first[1]) << "the shell leads its own process group";
    EXPECT_NE(first[1].toLongLong(), qint64(::getpgrp()));
    QTest::qWait(100); // the background job's output comes meanwhile
    shell.Execute("echo $$; pwd; readlink /proc/self/fd/0");
    EXPECT_EQ(shell.Result(), first[0] + "\n" + QDir::currentPath() + "\n/dev/null\n");
    EXPECT_EQ(shell.ErrorText(), "");

    // A shell that ends is replaced by a new one for the next line; one that
    // hands its process to a command is waited for as that command.
    shell.Execute("exec sh -c 'exit 6'");
    EXPECT_EQ(shell.ErrorCode(), 6);
    shell.Execute("exit 4");
    EXPECT_EQ(shell.ErrorCode(), 4);
    shell.Execute("kill -KILL $$");
    EXPECT_EQ(shell.ErrorCode(), 128 + SIGKILL);
    shell.Execute("echo $$");
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_NE(shell.Result().trimmed(), first[0]);
    // A malformed line stays within its own end.
    shell.Execute("echo \"unclosed");
    EXPECT_EQ(shell.ErrorCode(), 2);
    shell.Execute("echo ')' ; echo next");
    EXPECT_EQ(shell.Result(), ")\nnext\n");
}

// Past the bound the command is stopped and the rest dropped; a character is
// never cut in two; standard error counts too.
TEST(Shell, OutputPastTheBoundIsCutAndTheCommandStopped)
{
    EXPECT_EQ(Shell().KeptBytes(), 0);
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    const struct {
        QString line;
        qint64 bound;
        qint64 kept;
        bool cut;
    } cases[] = {
        {"yes", 100000, 100000, true},
        {"yes >&2", 100000, 100000, true},
        {"echo out; yes >&2", 100000, 100000, true},
        {"while :; do printf '\\303\\251'; done", 101, 100, true},
        {"head -c 100 /dev/zero", 100, 100, false},
        {"head -c 5000000 /dev/zero", Shell::kUnbounded, 5000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        Shell shell;
        shell.SetOutputBound(c.bound);
        shell.Execute(c.line);
        EXPECT_EQ(shell.OutputCut(), c.cut);
        EXPECT_EQ(shell.KeptBytes(), c.kept);
        EXPECT_EQ(shell.ErrorCode(), c.cut ? 130 : 0);
        EXPECT_EQ(shell.Stopped(), false);
        EXPECT_EQ(shell.CutLine(2), c.cut ? OutputCutLine(c.kept, 2) : QString());
        // The object goes on with its next line.
        shell.Execute("echo again");
        EXPECT_EQ(shell.Result(), "again\n");
        EXPECT_FALSE(shell.OutputCut());
    }
    EXPECT_FALSE(rescue.Fired());
    Shell unset;
    unset.Execute("head -c " + QString::number(kOutputBound + 10) + " /dev/zero");
    EXPECT_TRUE(unset.OutputCut());
    EXPECT_EQ(unset.KeptBytes(), kOutputBound);
}

// A sink takes standard output piece by piece as it is read, whole and in
// order, while the line still runs, in place of Result; that output counts
// for no bound. Error text is kept and bounded as ever. A sink that takes no
// more stops the line as the bound does, and the object goes on.
TEST(Shell, OutputSinkTakesTheOutputAsItComes)
{
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    testsupport::TempDir dir;
    const QString flag = dir.filePath("flag");
    QByteArray expected;
    for (int i = 1; i <= 300000; ++i)
        expected += QByteArray::number(i) + '\n';
    expected += "last\n";

    Shell shell;
    QByteArray taken;
    int pieces = 0;
    shell.SetOutputSink([&](const char* data, qsizetype size) {
        taken.append(data, size);
        ++pieces;
        // The line waits for this file, made once its first part is here.
        if (taken.endsWith("300000\n"))
            (void)QFile(flag).open(QIODevice::WriteOnly);
        return true;
    });
    shell.SetOutputBound(1000);
    shell.Execute("seq 1 300000; while [ ! -e " + ShellQuote(flag) + " ]; do sleep 0.01; done; echo last; echo problem >&2");
    EXPECT_EQ(taken, expected);
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(shell.Result(), "");
    EXPECT_EQ(shell.ErrorText(), "problem\n");
    EXPECT_EQ(shell.ErrorCode(), 0);
    EXPECT_FALSE(shell.OutputCut());

    shell.Execute("echo out; yes >&2");
    EXPECT_TRUE(shell.OutputCut());
    EXPECT_EQ(shell.KeptBytes(), 1000);
    EXPECT_EQ(shell.ErrorCode(), 130);

    qint64 total = 0;
    shell.SetOutputSink([&](const char*, qsizetype size) { return (total += size) < (1 << 20); });
    shell.SetOutputBound(Shell::kUnbounded);
    shell.Execute("yes");
    EXPECT_GE(total, 1 << 20);
    EXPECT_EQ(shell.ErrorCode(), 130);
    EXPECT_FALSE(shell.OutputCut());
    EXPECT_FALSE(shell.Stopped());

    shell.SetOutputSink(nullptr);
    shell.Execute("echo again");
    EXPECT_EQ(shell.Result(), "again\n");
    EXPECT_FALSE(rescue.Fired());
}

// The opener's wait has an end of its own, and the application is handed
// descriptors 0, 1 and 2 and no other of the program's.
TEST(Shell, OpenerWaitEndsAfterTwoSecondsAndPassesOnlyThreeDescriptors)
{
    testsupport::TempDir dir;
    // An opener that never shows the item to an application (as when it
    // changes the name on the way), and waits.
    const QString opener = dir.writeFile(
        "bin/" + platform::OpenCommand(),
        "#!/bin/sh\necho $$ > " + ShellQuote(dir.filePath("pid")).toUtf8() + "\nexec sleep 60\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    QFile pidFile(dir.filePath("pid"));
    const auto pid = [&] {
        return QFile::exists(dir.filePath("pid")) && pidFile.open(QIODevice::ReadOnly)
            ? pid_t(pidFile.readAll().trimmed().toLongLong())
            : pid_t(0);
    };
    testsupport::Rescue rescue(testsupport::kHangSeconds, [&] { return std::vector<pid_t>{pid()}; });
    QElapsedTimer clock;
    clock.start();
    Shell shell;
    shell.ExecuteOpener(ShellQuote(opener) + " " + ShellQuote(dir.filePath("item")), dir.filePath("item"));
    // Its 2 s, and well short of the opener's own end.
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), testsupport::kHangMs);
    EXPECT_EQ(shell.ErrorCode(), 0);
    const pid_t sleeping = pid();
    pidFile.close();
    ASSERT_GT(sleeping, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(sleeping)).endsWith("/sleep"); }, testsupport::kHangMs));
    EXPECT_EQ(testsupport::OpenDescriptors(sleeping), (std::vector<int>{0, 1, 2}));
    ::kill(sleeping, SIGKILL);
}

} // namespace

namespace {

int OpenFolder(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A shell told where to start starts in that very folder, held: renamed since,
// it is still the one; each line starts there again, so does a shell that
// replaces one that ended. No folder held: nothing runs, rather than running
// in the program's working folder.
TEST(Shell, StartsInTheFolderItIsGiven)
{
    testsupport::TempDir dir;
    const QString given = dir.makeDir("given");
    const QString moved = QFileInfo(dir.path()).canonicalFilePath() + "/moved";
    const int fd = OpenFolder(given);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(QDir().rename(given, moved));
    Shell shell;
    shell.StartIn(platform::UniqueFd(fd));
    shell.Execute("pwd; cd /");
    EXPECT_EQ(shell.Result(), moved + "\n");
    shell.Execute("pwd; exit 3");
    EXPECT_EQ(shell.Result(), moved + "\n");
    shell.Execute("pwd");
    EXPECT_EQ(shell.Result(), moved + "\n");

    const QString made = dir.filePath("made");
    Shell none;
    none.StartIn(platform::UniqueFd());
    none.Execute("touch " + ShellQuote(made) + "; pwd");
    EXPECT_EQ(none.ErrorCode(), 127);
    EXPECT_EQ(none.Result(), "");
    EXPECT_FALSE(QFile::exists(made));
}

// What the object lends is its own: the caller may close its descriptor at
// once, and one that something else opens later under the same number is not
// lent in its place, neither to the object's first shell nor to a shell that
// replaces it. The object's copies go when they are replaced, or with it.
TEST(Shell, LentDescriptorsStayTheOnesLent)
{
    testsupport::TempDir dir;
    const QString held = QFileInfo(dir.makeDir("held")).canonicalFilePath();
    const QString other = QFileInfo(dir.makeDir("other")).canonicalFilePath();
    const QString line = "cd -P " + ShellQuote(platform::LentPath(0)) + " && pwd";
    Shell().Execute("true"); // whatever a first shell leaves open for good
    const std::vector<int> before = testsupport::OpenDescriptors(::getpid());
    {
        Shell shell;
        const int fd = OpenFolder(held);
        ASSERT_GE(fd, 0);
        shell.Lend({fd});
        ::close(fd);
        // Something else opens a descriptor, which takes that very number.
        const int reused = OpenFolder(other);
        ASSERT_GE(reused, 0);
        if (reused != fd) {
            ASSERT_EQ(::dup3(reused, fd, O_CLOEXEC), fd);
            ::close(reused);
        }
        shell.Execute(line);
        EXPECT_EQ(shell.Result(), held + "\n") << shell.ErrorText().toStdString();
        shell.Execute("exit 3"); // the next line has a new shell
        shell.Execute(line);
        EXPECT_EQ(shell.Result(), held + "\n") << shell.ErrorText().toStdString();
        ::close(fd);

        const std::vector<int> lending = testsupport::OpenDescriptors(::getpid());
        shell.Lend({});
        EXPECT_EQ(testsupport::OpenDescriptors(::getpid()).size() + 1, lending.size()) << "the copy outlived its lending";
        shell.Execute(line);
        EXPECT_NE(shell.ErrorCode(), 0);

        const int again = OpenFolder(held);
        ASSERT_GE(again, 0);
        shell.Lend({again});
        ::close(again);
    }
    EXPECT_EQ(testsupport::OpenDescriptors(::getpid()), before) << "a copy outlived the object";
}

} // namespace

namespace {

int ThreadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The process numbers written one a line into a file.
std::vector<pid_t> PidsIn(const QString& path)
{
    std::vector<pid_t> pids;
    for (const QByteArray& line : testsupport::ReadBytes(path).split('\n')) {
        if (line.toLongLong() > 0)
            pids.push_back(pid_t(line.toLongLong()));
    }
    return pids;
}

// Openers that wait for their applications (as xdg-open without a desktop
// environment) outlive the wait, ten of them: all are reaped by one reaper,
// not a thread each, as soon as they end, and none stays a zombie.
TEST(Shell, OpenersLeftRunningHaveOneReaper)
{
    testsupport::TempDir dir;
    const QString app = dir.writeFile("app", "#!/bin/sh\nsleep 600 &\necho $! >> \"$(dirname \"$0\")/started\"\nwait\n");
    const QString opener = dir.writeFile("bin/" + platform::OpenCommand(),
                                         "#!/bin/sh\necho $$ >> \"$(dirname \"$0\")/../openers\"\n"
                                         "\"$(dirname \"$0\")/../app\" \"$1\"\n");
    for (const QString& script : {app, opener})
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    const QString started = dir.filePath("started");
    const QString openers = dir.filePath("openers");
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    const auto endEverything = qScopeGuard([&] {
        for (const pid_t pid : PidsIn(started))
            ::kill(pid, SIGKILL);
    });

    constexpr int kOpened = 10;
    const int threadsBefore = ThreadsOfThisProcess();
    for (int i = 0; i < kOpened; ++i) {
        const QString item = dir.writeFile(QStringLiteral("item %1").arg(i), "x");
        Shell shell;
        shell.ExecuteOpener(ShellQuote(opener) + " " + ShellQuote(item), item);
        ASSERT_EQ(shell.ErrorCode(), 0);
    }
    EXPECT_LE(ThreadsOfThisProcess(), threadsBefore + 1) << "a thread for each opener left running";

    ASSERT_TRUE(QTest::qWaitFor([&] { return PidsIn(started).size() == size_t(kOpened); }, testsupport::kHangMs));
    const std::vector<pid_t> waiting = PidsIn(openers);
    ASSERT_EQ(waiting.size(), size_t(kOpened));
    for (const pid_t pid : waiting)
        EXPECT_EQ(::kill(pid, 0), 0) << "an opener ended before its application";
    for (const pid_t pid : PidsIn(started))
        ::kill(pid, SIGTERM);
    for (const pid_t pid : waiting) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, testsupport::kHangMs))
            << "opener " << pid << " was not reaped";
    }
    EXPECT_FALSE(rescue.Fired());
}

} // namespace

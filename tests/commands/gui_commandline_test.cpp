#include "mainwindow/windowtest.h"

#include "app/traduction.h"
#include "framework/outputbound.h"
#include "support/hangbound.h"
#include "support/messageboxes.h"
#include "support/peakmemory.h"
#include "support/processes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace windowtest;

class CommandLineTest : public MainWindowTest {
protected:
    WindowPrincipale& OpenIn(const QString& language)
    {
        Globals::LangueCompilation = language;
        WindowPrincipale& w = Open();
        w.LocalisationWindowPrincipale(); // the pop-ups' rows in this language, none chosen
        return w;
    }
    fw::EditField& Field(const char* name) { return C<fw::EditField>(name); }
    QString CommandLine() { return Field("EditFieldELigneDeCommande").Text(); }
    void SetCommandLine(const QString& line) { Field("EditFieldELigneDeCommande").SetText(line); }
    void Execute() { C<fw::PushButton>("PushButton2").Push(); }
    // Types into the motif field as the user does, one key at a time.
    void Type(const QString& keys) { QTest::keyClicks(Field("EditFieldMotifFind").lineEdit(), keys); }
    void Backspace() { QTest::keyClick(Field("EditFieldMotifFind").lineEdit(), Qt::Key_Backspace); }
    fw::PopupMenu& Scope() { return C<fw::PopupMenu>("PopupMenuRechercher"); }
    fw::PopupMenu& Match() { return C<fw::PopupMenu>("PopupMenuOptions"); }
};

// Execute runs the line as typed in a new shell each time: its output and
// its error output replace the terminal's text; the status shows no message.
TEST_F(CommandLineTest, ExecuteRunsTheLineAndShowsOutputAndErrors)
{
    testsupport::TempDir dir;
    OpenIn("french");
    Field("EditFieldterminal").SetText("old");
    const QString line = "cd " + dir.path() + " && printf 'out\\n' && echo x >> count; printf 'err\\n' >&2; "
                                                "X=set; exit 3";
    SetCommandLine(line);
    Execute();
    EXPECT_EQ(Field("EditFieldterminal").Text(), "out\nerr\n");
    EXPECT_EQ(CommandLine(), line);
    EXPECT_TRUE(Messages().messages.isEmpty());

    // Run again: same line, a fresh shell (no variable, no folder kept).
    Execute();
    QFile count(dir.filePath("count"));
    ASSERT_TRUE(count.open(QIODevice::ReadOnly));
    EXPECT_EQ(count.readAll(), "x\nx\n");
    SetCommandLine("printf '%s|%s' \"$X\" \"$(pwd)\"");
    Execute();
    // It starts in the home folder, as a terminal does.
    EXPECT_EQ(Field("EditFieldterminal").Text(), "|" + QFileInfo(QDir::homePath()).canonicalFilePath());

    // An empty line runs too, and empties the pane.
    Field("EditFieldterminal").SetText("old");
    SetCommandLine("");
    Execute();
    EXPECT_EQ(Field("EditFieldterminal").Text(), "");
}

// Return in the command line runs it once per fresh press: holding the key
// down (auto-repeats) runs it no more.
TEST_F(CommandLineTest, ReturnRunsTheLineOncePerFreshPress)
{
    testsupport::TempDir dir;
    OpenIn("english");
    SetCommandLine("echo x >> \"" + dir.filePath("count") + "\"");
    QLineEdit* line = Field("EditFieldELigneDeCommande").lineEdit();
    const auto send = [line](QEvent::Type type, bool autoRepeat) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
        QApplication::sendEvent(line, &key);
    };
    for (int press = 0; press < 2; ++press) {
        send(QEvent::KeyPress, false);
        for (int i = 0; i < 4; ++i)
            send(QEvent::KeyPress, true);
        send(QEvent::KeyRelease, false);
    }
    QFile count(dir.filePath("count"));
    ASSERT_TRUE(count.open(QIODevice::ReadOnly));
    EXPECT_EQ(count.readAll(), "x\nx\n");
}

// Typing composes while the scope "in mounted volumes" is chosen; the match
// mode picks the pattern; the source keeps its backslash, quoted literally.
TEST_F(CommandLineTest, FindComposerFollowsTypingAndMatchMode)
{
    OpenIn("english");
    Field("EditFieldElementChoisiSource").SetText("/Users/x/");
    Scope().SetListIndex(1);
    Match().SetListIndex(0);
    Field("EditFieldterminal").SetText("untouched");
    SetCommandLine("");

    Type("a");
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"*a*\" -print");
    Type("b");
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"*ab*\" -print");
    Match().SetListIndex(1);
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"ab*\" -print");
    Match().SetListIndex(2);
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"*ab\" -print");

    // Emptying the motif leaves the last line; choosing a scope composes nothing.
    Backspace();
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"*a\" -print");
    Backspace();
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"*a\" -print");
    Scope().SetListIndex(0);
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"*a\" -print");

    // Scope "in archives": typing writes nothing, choosing a match mode does.
    Field("EditFieldElementChoisiSource").SetText("/Volumes/My\\ Disk/");
    Type("z");
    EXPECT_EQ(CommandLine(), "find \"/Users/x/\" -name \"*a\" -print");
    Match().SetListIndex(0);
    EXPECT_EQ(CommandLine(), "find \"/Volumes/My\\\\ Disk/\" -name \"*z*\" -print");
    EXPECT_EQ(Field("EditFieldterminal").Text(), "untouched");
}

// After the caption refill no row is chosen: typing composes nothing until
// both a match mode and the scope of entry 25 are chosen.
TEST_F(CommandLineTest, NothingComposedWithoutChosenRows)
{
    WindowPrincipale& w = OpenIn("french");
    Field("EditFieldElementChoisiSource").SetText("/s/");
    Scope().SetListIndex(1);
    Match().SetListIndex(0);
    w.LocalisationWindowPrincipale();
    ASSERT_EQ(Scope().ListIndex(), -1);
    ASSERT_EQ(Match().ListIndex(), -1);
    ASSERT_EQ(Scope().List(1), Traduction::WordsLocalisazion.value(25));
    SetCommandLine("kept");
    Type("q");
    EXPECT_EQ(CommandLine(), "kept");
    Match().SetListIndex(1); // the motif is there: composes at once
    EXPECT_EQ(CommandLine(), "find \"/s/\" -name \"q*\" -print");
    Type("r");
    EXPECT_EQ(CommandLine(), "find \"/s/\" -name \"q*\" -print");
    Scope().SetListIndex(1);
    Type("s");
    EXPECT_EQ(CommandLine(), "find \"/s/\" -name \"qrs*\" -print");
}

// A motif the shell would read as syntax stays find's pattern: Execute runs
// the composed line, finds the file of that very name, and runs nothing else.
TEST_F(CommandLineTest, HostileMotifSearchesForItsOwnText)
{
    testsupport::TempDir dir;
    // A fixed name for the searched folder: find names it too when it matches.
    const QString root = dir.makeDir("root");
    dir.writeFile("root/x$(touch ran)`touch ran2`\"y", "");
    dir.writeFile("root/alpha", "");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    OpenIn("english");
    Field("EditFieldElementChoisiSource").SetText(root + "/");
    Scope().SetListIndex(1);
    Match().SetListIndex(0);
    Type("$(touch ran)`touch ran2`\"");
    Execute();
    EXPECT_EQ(Field("EditFieldterminal").Text(), root + "/x$(touch ran)`touch ran2`\"y\n");

    // Glob characters keep their meaning for find. (The window's activation
    // after the run refilled the pop-ups, so both rows are chosen again.)
    Field("EditFieldMotifFind").SetText("");
    Scope().SetListIndex(1);
    Match().SetListIndex(0);
    Type("l?h");
    Execute();
    EXPECT_EQ(Field("EditFieldterminal").Text(), root + "/alpha\n") << CommandLine().toStdString();
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(root + "/ran"));
    EXPECT_FALSE(QFile::exists(root + "/ran2"));
}

// The hidden grep composer, raised as its controls would raise it.
TEST_F(CommandLineTest, GrepComposerOfTheHiddenControls)
{
    OpenIn("french");
    fw::PopupMenu& grep = C<fw::PopupMenu>("PopupMenu2");
    ASSERT_EQ(grep.ListCount(), 3);
    Field("EditFieldElementChoisiSource").SetText("/s/f.txt");
    SetCommandLine("kept");
    grep.SetListIndex(0); // no motif yet
    EXPECT_EQ(CommandLine(), "kept");
    Field("EditFieldMotifFindGrep").SetText("ab");
    EXPECT_EQ(CommandLine(), "grep -in -e \"ab\" \"/s/f.txt\"");
    grep.SetListIndex(2);
    EXPECT_EQ(CommandLine(), "grep -in -e \"*ab*\" \"/s/f.txt\"");
    Field("EditFieldMotifFindGrep").SetText("");
    EXPECT_EQ(CommandLine(), "grep -in -e \"*ab*\" \"/s/f.txt\"");
}

// Ctrl+C, pressed in the window as the window system delivers it, stops the
// line while it runs (here run by Return in the command line); the window
// then goes on, and Ctrl+C copies again once nothing runs.
TEST_F(CommandLineTest, CtrlCStopsTheRunningLine)
{
    WindowPrincipale& w = OpenIn("french");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    Field("EditFieldterminal").SetText("before");
    SetCommandLine("sleep 600");
    Field("EditFieldELigneDeCommande").lineEdit()->setFocus();
    QTimer::singleShot(500, [&w] { QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::ControlModifier); });
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    EXPECT_LT(clock.elapsed(), testsupport::kHangMs);
    EXPECT_FALSE(rescue.Fired());
    EXPECT_EQ(Field("EditFieldterminal").Text(), "");
    EXPECT_EQ(CommandLine(), "sleep 600");
    EXPECT_TRUE(Messages().messages.isEmpty());

    SetCommandLine("echo after");
    Execute();
    EXPECT_EQ(Field("EditFieldterminal").Text(), "after\n");
    QPlainTextEdit* terminal = Field("EditFieldterminal").textEdit();
    ASSERT_NE(terminal, nullptr);
    terminal->setFocus();
    terminal->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "after\n");
}

// Closing the window while a line runs stops the line; the window closes
// once the handler has ended.
TEST_F(CommandLineTest, ClosingTheWindowStopsTheRunningLine)
{
    WindowPrincipale& w = OpenIn("english");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    SetCommandLine("sleep 600");
    QTimer::singleShot(500, [&w] { w.windowHandle()->close(); });
    QElapsedTimer clock;
    clock.start();
    Execute();
    EXPECT_LT(clock.elapsed(), testsupport::kHangMs);
    EXPECT_FALSE(rescue.Fired());
    EXPECT_TRUE(QTest::qWaitFor([] { return fw::SharedIfOpen<WindowPrincipale>() == nullptr; }, testsupport::kHangMs));
}

// A line that runs a while, the window resized 0.3 s into it with the
// contact sheet's page showing and a file as the source. The sheet's
// rebuild waits for the line to end, then comes once: its listing of a file
// fails, and the message box that says so takes Return and closes. (Run
// inside the line's wait, the box took no key and the program hung.)
TEST_F(CommandLineTest, AResizeWhileALineRunsRebuildsTheSheetOnceAfterItAndTheBoxCloses)
{
    using testsupport::kHangMs;
    testsupport::TempDir dir;
    const QString file = dir.writeFile("notes.txt", "x");
    WindowPrincipale& w = OpenIn("french");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    dialogs.reset(); // the message box the user sees
    Field("EditFieldElementChoisiSource").SetText("");
    C<fw::TabPanel>("TabPanel1").SetValue(2);
    Field("EditFieldElementChoisiSource").SetText(file);
    SetCommandLine("sleep 2");

    bool executeReturned = false;
    QStringList boxesDuringTheLine;
    QTimer::singleShot(300, [&w] { w.resize(w.width() - 40, w.height() - 20); }); // as the user drags
    testsupport::MessageBoxAnswers boxes([&](QMessageBox& box) {
        if (!executeReturned)
            boxesDuringTheLine << box.text();
        QTest::keyClick(&box, Qt::Key_Return);
    });

    QElapsedTimer clock;
    clock.start();
    Execute();
    executeReturned = true;
    EXPECT_LT(clock.elapsed(), kHangMs);
    EXPECT_EQ(Field("EditFieldterminal").Text(), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts().isEmpty() && !boxes.Shown(); }, kHangMs));
    QTest::qWait(300); // no second rebuild comes
    EXPECT_FALSE(boxes.rescued()) << "a message box took no Return";
    EXPECT_EQ(boxesDuringTheLine.join('|').toStdString(), "");
    EXPECT_EQ(boxes.texts().join('|').toStdString(), "Erreur numéro : 2");
    EXPECT_EQ(boxes.Shown(), nullptr);
}

// Output without end: the line is stopped at the bound, memory stays
// bounded, and the pane shows what was kept and then the line that says
// where it was cut.
TEST_F(CommandLineTest, EndlessOutputIsCutAtTheBound)
{
    OpenIn("french");
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    const long before = testsupport::MarkPeakKb();
    SetCommandLine("yes");
    QElapsedTimer clock;
    clock.start();
    Execute();
    EXPECT_LT(clock.elapsed(), testsupport::kHangMs);
    // Counted from the mark: what the tests before it in this process hold is
    // not this command's.
    EXPECT_LT((testsupport::StatusKb("VmHWM:") - before) / 1024, testsupport::PeakMemoryBoundMiB(250)) << "MiB";
    EXPECT_FALSE(rescue.Fired());
    const QString text = Field("EditFieldterminal").Text();
    const QString cut = fw::OutputCutLine(fw::kOutputBound, 1);
    EXPECT_TRUE(text.startsWith("y\ny\n"));
    EXPECT_TRUE(text.endsWith("y\n" + cut)) << text.right(80).toStdString();
    EXPECT_EQ(text.size(), fw::kOutputBound + cut.size());
    EXPECT_TRUE(Messages().messages.isEmpty());
}

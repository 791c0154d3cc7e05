#include "browser/panestest.h"
#include "commands/menutest.h"
#include "mainwindow/windowtest.h"

#include "dialogs/windowconfirmation.h"
#include "framework/outputbound.h"
#include "platform/dialect.h"
#include "support/deeptree.h"
#include "support/hangbound.h"
#include "support/peakmemory.h"
#include "support/processes.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace windowtest;
using namespace menutest;

namespace {

int RowOf(fw::Listbox& list, const QString& text)
{
    for (int row = 0; row < list.ListCount(); ++row) {
        if (list.Cell(row, 0) == text)
            return row;
    }
    return -1;
}

// The path as the command lines carry it for names without '"', '$', '`', '\'.
QString Q(const QString& path)
{
    return "\"" + path + "\"";
}

// Should a command hang reading or writing one of these FIFOs, opens their
// other end once a generous while has passed, so that the command ends and
// the test fails instead of hanging.
class FifoRescue {
public:
    explicit FifoRescue(QStringList fifos)
        : thread_([this, fifos] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (done_.wait_for(lock, std::chrono::seconds(testsupport::kHangSeconds), [this] { return finished_; }))
                  return;
              rescued_ = true;
              while (!done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; })) {
                  for (const QString& fifo : fifos) {
                      for (int mode : {O_RDONLY, O_WRONLY}) {
                          const int fd = ::open(QFile::encodeName(fifo).constData(), mode | O_NONBLOCK);
                          if (fd >= 0)
                              ::close(fd);
                      }
                  }
              }
          })
    {
    }
    // Whether the command needed rescuing.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
        return rescued_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool rescued_ = false;
    std::thread thread_;
};

// A socket file at `path`, as a server leaves it.
bool MakeSocket(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

} // namespace

TEST_F(CommandMenuTest, DeleteFileAfterOuiReportsAndRemovesItsRow)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("a b.txt", "x");
    dir.writeFile("other.txt", "y");
    WindowPrincipale& w = OpenIn("french");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", Source());
    const int rows = Source().ListCount();
    Source().SetListIndex(RowOf(Source(), "a b.txt"));
    Paths(file);

    ConfirmationAnswers answers(Answer::Oui);
    Choose(3);

    EXPECT_EQ(answers.questions, QStringList{"Voulez-vous vraiment effacer le fichier  \n\n" + file + " ?"});
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(CommandLine(), "rm " + Q(file));
    EXPECT_EQ(Terminal(), "Le fichier  " + file + " a été effacé avec succès. \nIl est trop tard pour pleurer. ");
    EXPECT_EQ(Source().ListCount(), rows - 1);
    EXPECT_EQ(RowOf(Source(), "a b.txt"), -1);
    EXPECT_NE(RowOf(Source(), "other.txt"), -1);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// "NON" and the close box: the line is shown, nothing runs or changes.
TEST_F(CommandMenuTest, AnswersOtherThanOuiChangeNothing)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("keep me.txt", "x");
    const QString dest = dir.makeDir("dest") + "/";
    WindowPrincipale& w = OpenIn("english");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", Source());
    const int rows = Source().ListCount();
    Source().SetListIndex(RowOf(Source(), "keep me.txt"));

    struct Case {
        int row;
        QString source, shown;
    };
    const Case cases[] = {
        {3, file, "rm " + Q(file)},
        {4, dir.path() + "/", "rmdir " + Q(dir.path() + "/")},
        {5, file, "mv " + Q(file) + " " + Q(dest)},
        {6, file, "cp " + Q(file) + " " + Q(dest + "keep me.txt")},
        {6, dir.path() + "/", "cp " + Q(dir.path() + "/") + " " + Q(dest)},
    };
    for (Answer answer : {Answer::Non, Answer::CloseBox}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shown.toStdString());
            Paths(c.source, dest);
            ConfirmationAnswers answers(answer);
            Globals::ConfirmationEffacement = true; // a former "OUI" never counts
            Choose(c.row);
            EXPECT_EQ(answers.questions.size(), 1);
            EXPECT_EQ(CommandLine(), c.shown);
            EXPECT_EQ(Terminal(), "before");
            EXPECT_FALSE(Globals::ConfirmationEffacement);
        }
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_EQ(Source().ListCount(), rows);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// Return held a little longer than a tap: its first press answers "NON",
// and its repeats, which then reach the command line holding the declined
// command, run nothing: flagged as auto-repeats, or as X11 may send them, a
// release and a press at one same instant.
TEST_F(CommandMenuTest, HeldReturnAnswersNonAndRunsNothing)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("keep me.txt", "x");
    const QString dest = dir.makeDir("dest") + "/";
    OpenIn("english");
    QLineEdit* commandLine = C<fw::EditField>("EditFieldELigneDeCommande").lineEdit();
    quint64 time = 1000;
    const auto send = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
        key.setTimestamp(time);
        QApplication::sendEvent(commandLine, &key);
    };
    for (int row : {3, 5, 6}) {
        SCOPED_TRACE(row);
        Paths(file, dest);
        ConfirmationAnswers answers(Answer::HeldReturn);
        Choose(row);
        EXPECT_EQ(answers.questions.size(), 1);
        for (int i = 0; i < 3; ++i) {
            time += 40;
            send(QEvent::KeyPress, true);
            time += 40;
            send(QEvent::KeyRelease, false);
            send(QEvent::KeyPress, false);
        }
        time += 40;
        send(QEvent::KeyRelease, false);
        EXPECT_FALSE(Globals::ConfirmationEffacement);
        EXPECT_EQ(Terminal(), "before");
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// The row that leaves is the deleted file's, whichever row is selected; a
// file that has no row removes none; a failed rm reports and removes nothing.
TEST_F(CommandMenuTest, RowRemovalFollowsTheDeletedFileAndFailuresReport)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("a.txt", "x");
    dir.writeFile("other.txt", "y");
    dir.makeDir("sub");
    testsupport::TempDir elsewhere;
    const QString away = elsewhere.writeFile("away.txt", "z");
    WindowPrincipale& w = OpenIn("english");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", Source());
    const int rows = Source().ListCount();
    ConfirmationAnswers answers(Answer::Oui);

    // A folder path: rm fails.
    Source().SetListIndex(RowOf(Source(), "sub/"));
    Paths(dir.path() + "/sub/");
    Choose(3);
    EXPECT_EQ(Messages().messages, QStringList{"Error number : 1"});
    EXPECT_EQ(Terminal(), "before");
    EXPECT_EQ(Source().ListCount(), rows);

    // Another row selected.
    Source().SetListIndex(RowOf(Source(), "other.txt"));
    Paths(file);
    Choose(3);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(RowOf(Source(), "a.txt"), -1);
    EXPECT_NE(RowOf(Source(), "other.txt"), -1);
    EXPECT_EQ(Source().ListCount(), rows - 1);

    // A file shown in no row of the source list.
    Source().SetListIndex(RowOf(Source(), "other.txt"));
    Paths(away);
    Choose(3);
    EXPECT_FALSE(QFile::exists(away));
    EXPECT_EQ(Source().ListCount(), rows - 1);
    EXPECT_TRUE(Terminal().startsWith("The file " + away));
    EXPECT_EQ(Messages().messages.size(), 1);
}

// Show contents and list: the output, error output included, replaces the
// terminal's text whatever the status; a failure is then reported.
TEST_F(CommandMenuTest, ShowContentsAndListShowOutputAndErrors)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("notes \"q\" $x.txt", "hello\nworld\n");
    OpenIn("french");

    Paths(file);
    Choose(1);
    EXPECT_EQ(CommandLine(), "cat \"" + dir.path() + "/notes \\\"q\\\" \\$x.txt\"");
    EXPECT_EQ(Terminal(), "hello\nworld\n");

    Paths(dir.path() + "/");
    Choose(2);
    EXPECT_EQ(CommandLine(), "ls -l " + Q(dir.path() + "/"));
    EXPECT_TRUE(Terminal().contains("notes \"q\" $x.txt")) << Terminal().toStdString();
    EXPECT_TRUE(Messages().messages.isEmpty());

    Paths(dir.filePath("missing"));
    Choose(1);
    EXPECT_TRUE(Terminal().contains("No such file")) << Terminal().toStdString();
    EXPECT_EQ(Messages().messages, QStringList{"Erreur numéro : 1"});
}

TEST_F(CommandMenuTest, MoveAndCopyAfterOui)
{
    testsupport::TempDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString name = "m $(touch ran) `touch ran2` \"q\" -v";
    const QString file = dir.writeFile(name, "move");
    const QString copied = dir.writeFile("c.txt", "copy");
    dir.writeFile("pho tos/inner/pic.png", "png");
    const QString dest = dir.makeDir("dest dir") + "/";
    OpenIn("english");
    ConfirmationAnswers answers(Answer::Oui);

    Paths(file, dest);
    Choose(5);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(QFile(dest + name).size(), 4);
    EXPECT_EQ(Terminal(), "The file " + file + " has been moved sucessfully. to \n\n" + dest);

    Paths(copied, dest);
    Choose(6);
    EXPECT_EQ(CommandLine(), "cp " + Q(copied) + " " + Q(dest + "c.txt"));
    EXPECT_TRUE(QFile::exists(copied));
    EXPECT_TRUE(QFile::exists(dest + "c.txt"));
    EXPECT_EQ(Terminal(), "The file/folder " + copied + " has been copied sucessfull . to \n\n" + dest);

    // A folder: the cp -R line replaces the plain one after "OUI".
    const QString folder = dir.filePath("pho tos") + "/";
    Paths(folder, dest);
    Choose(6);
    EXPECT_EQ(answers.questions.last(),
              "Do you really want to copy the file/folder \n\n" + folder + "\n\nto \n\n" + dest + " ?");
    EXPECT_EQ(CommandLine(), "cp -R " + Q(folder) + " " + Q(dest + "pho tos/"));
    EXPECT_TRUE(QFile::exists(dest + "pho tos/inner/pic.png"));
    EXPECT_TRUE(QFile::exists(folder + "inner/pic.png"));

    // A folder path without its "/": cp refuses it and the status is reported.
    Paths(dir.filePath("pho tos"), dest);
    Choose(6);
    EXPECT_EQ(Messages().messages, QStringList{"Error number : 1"});

    // Into its own folder, or onto a second name of the same file: mv says
    // they are the same file; nothing moves, and the status is reported.
    const QString twice = dir.writeFile("twice", "one file");
    ASSERT_EQ(::link(QFile::encodeName(twice).constData(), QFile::encodeName(twice + " again").constData()), 0);
    for (const QString& to : {dir.path() + "/", twice + " again"}) {
        Paths(twice, to);
        Choose(5);
        EXPECT_EQ(testsupport::ReadBytes(twice), "one file");
        EXPECT_EQ(testsupport::ReadBytes(twice + " again"), "one file");
    }
    EXPECT_EQ(Messages().messages, QStringList(3, "Error number : 1"));

    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
    EXPECT_FALSE(QFile::exists(dir.filePath("ran2")));
    EXPECT_EQ(answers.questions.size(), 6);
}

// The folder delete after "OUI": the whole tree goes, a link out of it is
// removed as a link and what it points to stays; the report follows.
TEST_F(CommandMenuTest, DeleteFolderRemovesTheTreeButNothingOutside)
{
    testsupport::TempDir dir;
    const QString outside = dir.makeDir("outside");
    dir.writeFile("outside/keep.txt", "keep");
    const QString tree = dir.makeDir("tree \"x\" $y");
    dir.writeFile("tree \"x\" $y/a file", "1");
    dir.writeFile("tree \"x\" $y/sub/-dash", "2");
    dir.writeFile("tree \"x\" $y/sub/deep/`b`", "3");
    QFile::link(outside, tree + "/sub/out");
    WindowPrincipale& w = OpenIn("french");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", Source());
    const int rows = Source().ListCount();
    ConfirmationAnswers answers(Answer::Oui);

    Paths(tree + "/");
    Choose(4);
    EXPECT_EQ(answers.questions, QStringList{"Voulez-vous vraiment effacer le dossier  \n\n" + tree + "/ ?"});
    EXPECT_EQ(CommandLine(), "rmdir \"" + dir.path() + "/tree \\\"x\\\" \\$y/\"");
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
    EXPECT_EQ(Terminal(), "Le dossier  " + tree + "/ a été effacé avec succès. \nIl est trop tard pour pleurer. ");
    EXPECT_EQ(Source().ListCount(), rows); // no list is refreshed
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// A tree 40 levels deep whose deepest path (some 5,300 bytes, of names of
// 130 bytes) is longer than any path the system takes: copied whole, and
// then deleted whole, each with its report and no message.
TEST_F(CommandMenuTest, ATreePastThePathLimitIsCopiedAndDeletedWhole)
{
    constexpr int kDepth = 40;
    constexpr int kNameLength = 130;
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::MakeDeepTree(dir.filePath("deep"), kDepth, kNameLength));
    const QString dest = dir.makeDir("dest") + "/";
    OpenIn("english");
    ConfirmationAnswers answers(Answer::Oui);

    Paths(dir.filePath("deep") + "/", dest);
    Choose(6);
    EXPECT_EQ(testsupport::DeepLevels(dest + "deep", kNameLength), kDepth);
    EXPECT_EQ(Terminal(), "The file/folder " + dir.filePath("deep") + "/ has been copied sucessfull . to \n\n" + dest);

    Paths(dir.filePath("deep") + "/");
    Choose(4);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("deep")));
    EXPECT_EQ(Terminal(), "The folder " + dir.filePath("deep") + "/ has been deleted sucessfully.\nIt's too late to cry.");
    EXPECT_TRUE(Messages().messages.isEmpty()) << Messages().messages.join('|').toStdString();
    EXPECT_EQ(answers.questions.size(), 2);
}

// A sub-folder swapped for a link to another folder right after its listing
// (here by an `ls` that does it once it has listed): nothing outside the tree
// is touched, and the delete is reported as a failure.
TEST_F(CommandMenuTest, FolderSwappedAfterItsListingIsLeftAloneAndReported)
{
    testsupport::TempDir dir;
    const QString outside = dir.makeDir("outside");
    const QString tree = dir.makeDir("tree");
    for (const QString& name : {QString("a"), QString("b"), QString("deep/c")}) {
        dir.writeFile("outside/" + name, "keep");
        dir.writeFile("tree/sub/" + name, "x");
    }
    const QString ls = QStandardPaths::findExecutable("ls");
    ASSERT_FALSE(ls.isEmpty());
    testsupport::TempDir bin;
    const QString shim = bin.writeFile(
        "ls", "#!/bin/sh\n" + QFile::encodeName(ls) + " \"$@\"\nstatus=$?\n"
              "if [ \"$(pwd -P)\" = '" + QFile::encodeName(tree) + "/sub' ]; then\n"
              "  mv '" + QFile::encodeName(tree) + "/sub' '" + QFile::encodeName(dir.filePath("moved")) + "'\n"
              "  ln -s '" + QFile::encodeName(outside) + "' '" + QFile::encodeName(tree) + "/sub'\n"
              "fi\nexit $status\n");
    QFile::setPermissions(shim, QFile::permissions(shim) | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

    OpenIn("french");
    ConfirmationAnswers answers(Answer::Oui);
    Paths(tree + "/");
    Choose(4);
    qputenv("PATH", oldPath);

    ASSERT_TRUE(QFileInfo(tree + "/sub").isSymLink()); // the swap happened
    for (const QString& name : {QString("a"), QString("b"), QString("deep/c")})
        EXPECT_TRUE(QFile::exists(outside + "/" + name)) << name.toStdString();
    ASSERT_EQ(Messages().messages.size(), 1);
    EXPECT_TRUE(Messages().messages.first().startsWith("Erreur numéro : "));
    EXPECT_NE(Messages().messages.first(), "Erreur numéro : 0");
    EXPECT_EQ(Terminal(), "before");
}

// While the question is up, another user who owns a folder above the chosen
// source or destination swaps it for a link to a decoy tree holding the same
// names. After "OUI" nothing runs: the decoy trees keep every file, the
// chosen items stay where they were, and the error message is shown.
TEST_F(CommandMenuTest, ItemsSwappedWhileTheQuestionIsUpAreLeftAlone)
{
    enum class Swapped { Source, Destination };
    struct Case {
        int row;
        QString source; // under the source's swappable folder
        Swapped swapped;
    };
    const Case cases[] = {
        {3, "f.txt", Swapped::Source},       {4, "tree/", Swapped::Source},
        {5, "f.txt", Swapped::Source},       {5, "f.txt", Swapped::Destination},
        {5, "tree", Swapped::Destination},   {6, "f.txt", Swapped::Source},
        {6, "f.txt", Swapped::Destination},  {6, "tree/", Swapped::Source},
        {6, "tree/", Swapped::Destination},
    };
    OpenIn("english");
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.row).arg(c.source).arg(int(c.swapped)).toStdString());
        testsupport::TempDir dir;
        for (const QString& top : {QString("shared"), QString("decoy")}) {
            dir.writeFile(top + "/f.txt", top.toUtf8());
            dir.writeFile(top + "/tree/a", top.toUtf8());
            dir.writeFile(top + "/tree/sub/b", top.toUtf8());
        }
        dir.writeFile("dshared/inbox/mine", "mine");
        dir.writeFile("ddecoy/inbox/theirs", "theirs");
        const QStringList tops = {"shared", "decoy", "dshared", "ddecoy"};
        QMap<QString, QMap<QString, QByteArray>> before;
        for (const QString& top : tops)
            before[top] = Snapshot(dir.filePath(top));

        Paths(dir.filePath("shared/" + c.source), dir.filePath("dshared/inbox") + "/");
        const auto swap = [&] {
            if (c.swapped == Swapped::Source)
                SwapForLink(dir.filePath("shared"), dir.filePath("decoy"));
            else
                SwapForLink(dir.filePath("dshared"), dir.filePath("ddecoy"));
        };
        {
            ConfirmationAnswers answers(Answer::Oui, swap);
            Choose(c.row);
            EXPECT_EQ(answers.questions.size(), 1);
        }
        const QString moved = c.swapped == Swapped::Source ? "shared" : "dshared";
        ASSERT_TRUE(QFileInfo(dir.filePath(moved)).isSymLink()); // the swap happened
        for (const QString& top : tops) {
            const QString now = top == moved ? top + ".old" : top;
            EXPECT_EQ(Snapshot(dir.filePath(now)), before[top]) << now.toStdString();
        }
        EXPECT_EQ(Messages().messages.size(), ++expected);
        EXPECT_EQ(Messages().messages.value(expected - 1), "Error number : 1");
        EXPECT_EQ(Terminal(), "before");
    }
}

// Another user planted a link where the copy would land: at the copied
// file's name to a file of theirs, or at the copied folder's name to a folder
// of theirs. The copy is refused, before the question or after "OUI" when the
// link came while it was up, and what the link points to keeps its bytes.
TEST_F(CommandMenuTest, CopyOntoALinkPlantedAtItsNameIsRefused)
{
    struct Case {
        QString source, landing, target;
        bool whileAsked;
    };
    const Case cases[] = {
        {"src/report.txt", "report.txt", "theirs.txt", false},
        {"src/report.txt", "report.txt", "theirs.txt", true},
        {"src/docs/", "docs", "their docs", false},
        {"src/docs/", "docs", "their docs", true},
    };
    OpenIn("english");
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.source).arg(c.whileAsked).toStdString());
        testsupport::TempDir dir;
        dir.writeFile("src/report.txt", "mine");
        dir.writeFile("src/docs/report.txt", "mine");
        dir.writeFile("theirs.txt", "theirs");
        dir.writeFile("their docs/keep.txt", "theirs");
        const QString inbox = dir.makeDir("inbox") + "/";
        const auto plant = [&] {
            if (!QFileInfo(inbox + c.landing).isSymLink()) {
                ASSERT_TRUE(QFile::link(dir.filePath(c.target), inbox + c.landing));
            }
        };
        if (!c.whileAsked)
            plant();
        const auto theirs = Snapshot(dir.filePath("their docs"));

        Paths(dir.filePath(c.source), inbox);
        {
            ConfirmationAnswers answers(Answer::Oui, plant);
            Choose(6);
            EXPECT_EQ(answers.questions.size(), c.whileAsked ? 1 : 0);
        }
        ASSERT_TRUE(QFileInfo(inbox + c.landing).isSymLink());
        QFile target(dir.filePath("theirs.txt"));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), "theirs");
        EXPECT_EQ(Snapshot(dir.filePath("their docs")), theirs);
        EXPECT_EQ(QDir(inbox).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{c.landing});
        EXPECT_EQ(Messages().messages.size(), ++expected);
        EXPECT_EQ(Messages().messages.value(expected - 1), "Error number : 1");
        EXPECT_EQ(Terminal(), "before");
    }
}

// A plain file "x@" beside a link "x", and "y*" beside an executable "y":
// each row names its own item, and deleting a row removes exactly that item.
TEST_F(CommandMenuTest, TwinRowsEachDeleteTheirOwnItem)
{
    testsupport::TempDir dir;
    const QString target = dir.writeFile("target", "stays");
    const QString folder = dir.makeDir("folder") + "/";
    ASSERT_TRUE(QFile::link(target, folder + "x"));
    dir.writeFile("folder/x@", "plain");
    const QString y = dir.writeFile("folder/y", "#!/bin/sh\n");
    QFile::setPermissions(y, QFile::permissions(y) | QFileDevice::ExeOwner);
    dir.writeFile("folder/y*", "plain");
    WindowPrincipale& w = OpenIn("english");
    ConfirmationAnswers answers(Answer::Oui);

    QStringList left = {"x", "x@", "y", "y*"};
    const auto onDisk = [&folder] {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    for (const QString& name : {QString("x@"), QString("y"), QString("x"), QString("y*")}) {
        SCOPED_TRACE(name.toStdString());
        WindowPrincipaleTestAccess::List(w, folder, Source());
        QStringList rows = panestest::Column0(Source());
        rows.sort();
        EXPECT_EQ(rows, left);
        const int row = RowOf(Source(), name);
        ASSERT_GE(row, 0);
        panestest::ClickRow(Source(), row);
        ASSERT_EQ(C<fw::EditField>("EditFieldElementChoisiSource").Text(), folder + name);
        Choose(3);
        left.removeOne(name);
        EXPECT_EQ(onDisk(), left);
        EXPECT_EQ(RowOf(Source(), name), -1);
    }
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// A folder that could not be emptied is not reported as deleted: the status
// of its rmdir is shown instead.
TEST_F(CommandMenuTest, FolderThatStaysIsReportedAsAFailure)
{
    testsupport::TempDir dir;
    const QString tree = dir.makeDir("tree");
    dir.writeFile("tree/.hidden", "h");
    dir.writeFile("tree/seen", "s");
    OpenIn("english");
    ConfirmationAnswers answers(Answer::Oui);

    Paths(tree + "/");
    Choose(4);
    EXPECT_FALSE(QFile::exists(tree + "/seen"));
    EXPECT_TRUE(QFile::exists(tree + "/.hidden"));
    EXPECT_EQ(Terminal(), "before");
    EXPECT_EQ(Messages().messages, QStringList{"Error number : 1"});

    // With invisible files shown the dot file goes too; "./" and "../" of the
    // listing are passed over, so the folder's parent keeps its other items.
    dir.writeFile("beside.txt", "stays");
    Globals::AffichageFichiersInvisibles = true;
    Choose(4);
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFile::exists(dir.filePath("beside.txt")));
    EXPECT_EQ(Terminal(), "The folder " + tree + "/ has been deleted sucessfully.\nIt's too late to cry.");
    EXPECT_EQ(Messages().messages.size(), 1);

    // A link to a folder is refused as a whole.
    const QString outside = dir.makeDir("outside");
    dir.writeFile("outside/keep.txt", "keep");
    QFile::link(outside, dir.filePath("link"));
    Paths(dir.filePath("link") + "/");
    Choose(4);
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
    EXPECT_EQ(Messages().messages.size(), 2);
}

// The commands act only on absolute paths: a relative one typed into a path
// field would name an item of the program's working folder. It is refused
// with the error message, and nothing is asked or run.
TEST_F(CommandMenuTest, RelativePathsAreRefusedAndRunNothing)
{
    testsupport::TempDir cwd;
    cwd.writeFile("notes.txt", "notes");
    cwd.writeFile("docs/a.txt", "a");
    testsupport::TempDir dir;
    const QString file = dir.writeFile("mine.txt", "mine");
    const QString dest = dir.makeDir("dest") + "/";
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    panestest::FakeOpener opener;
    OpenIn("english");
    ConfirmationAnswers answers(Answer::Oui);

    struct Case {
        int row;
        QString source, destination;
    };
    std::vector<Case> cases;
    for (const QString& relative : {QString("docs/"), QString("./docs/"), QString("notes.txt"), QString()}) {
        for (int row = 0; row <= 6; ++row)
            cases.push_back({row, relative, dest});
    }
    for (const QString& relative : {QString("docs/"), QString("./docs/"), QString("")}) {
        cases.push_back({5, file, relative});
        cases.push_back({6, file, relative});
    }
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 [%2] [%3]").arg(c.row).arg(c.source, c.destination).toStdString());
        Paths(c.source, c.destination);
        Choose(c.row);
        EXPECT_EQ(Messages().messages.size(), ++expected);
        EXPECT_EQ(Messages().messages.value(expected - 1), "Error number : 1");
        EXPECT_EQ(Terminal(), "before");
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_TRUE(opener.Arguments().isEmpty());
    EXPECT_TRUE(QFile::exists(cwd.filePath("notes.txt")));
    EXPECT_TRUE(QFile::exists(cwd.filePath("docs/a.txt")));
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir(dest).isEmpty());
}

// A FIFO, a socket or a device as the source, typed or chosen in a list,
// directly or through a link: show contents and copy would wait on it without
// end (or read it without end), so they are refused with the error message
// and nothing runs. So is a copy onto a FIFO that stands where it would land.
TEST_F(CommandMenuTest, FifoSocketOrDeviceIsRefusedNotRun)
{
    testsupport::TempDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socket = dir.filePath("sock");
    ASSERT_TRUE(MakeSocket(socket));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("to fifo")));
    ASSERT_TRUE(QFile::link(socket, dir.filePath("to sock")));
    ASSERT_TRUE(QFile::link("/dev/null", dir.filePath("to null")));
    const QString plain = dir.writeFile("plain.txt", "plain");
    const QString dest = dir.makeDir("dest") + "/";
    const QString landing = dest + "plain.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(landing).constData(), 0600), 0);
    WindowPrincipale& w = OpenIn("english");
    WindowPrincipaleTestAccess::List(w, dir.path() + "/", Source());
    ConfirmationAnswers answers(Answer::Oui);

    struct Case {
        QString source;
        bool chosenInList;
    };
    const Case sources[] = {
        {fifo, false}, {socket, false}, {"/dev/null", false}, {dir.filePath("to fifo"), false},
        {dir.filePath("to sock"), false}, {dir.filePath("to null"), false},
        {"to fifo", true}, {"to null", true},
    };
    int expected = 0;
    const auto check = [&](int row, const QString& source, bool chosenInList) {
        SCOPED_TRACE(QString("%1 %2").arg(row).arg(source).toStdString());
        if (chosenInList) {
            const int r = RowOf(Source(), source);
            ASSERT_GE(r, 0);
            panestest::ClickRow(Source(), r);
            // The click's long listing replaced the terminal's text.
            C<fw::EditField>("EditFieldterminal").SetText("before");
        } else {
            Paths(source, dest);
        }
        C<fw::EditField>("EditFieldElementChoisidestination").SetText(dest);
        FifoRescue rescue({fifo, landing});
        Choose(row);
        EXPECT_FALSE(rescue.Finish()) << "the command waited on the FIFO";
        EXPECT_EQ(Messages().messages.size(), ++expected);
        EXPECT_EQ(Messages().messages.value(expected - 1), "Error number : 1");
        EXPECT_EQ(Terminal(), "before");
    };
    for (const Case& c : sources) {
        for (int row : {1, 6})
            check(row, c.source, c.chosenInList);
    }
    check(6, plain, false);
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_EQ(QDir(dest).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"plain.txt"});
}

// Open hands the literal path to the system's opener; its status decides.
TEST_F(CommandMenuTest, OpenRunsTheOpenerWithTheLiteralPath)
{
    testsupport::TempDir bin;
    const QString opener = bin.writeFile(platform::OpenCommand(),
                                         "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n"
                                         "exit \"$(cat \"$(dirname \"$0\")/status\")\"\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    bin.writeFile("status", "0");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

    testsupport::TempDir dir;
    const QString file = dir.writeFile("open $(touch ran) `x` \"me\".txt", "x");
    OpenIn("french");
    Paths(file);
    Choose(0);
    QFile opened(bin.filePath("opened"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), file);
    EXPECT_EQ(Terminal(), "before");
    EXPECT_TRUE(Messages().messages.isEmpty());

    bin.writeFile("status", "3");
    Choose(0);
    qputenv("PATH", oldPath);
    EXPECT_EQ(Messages().messages, QStringList{"Erreur numéro : 3"});
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
}

// The menu's open returns once the application has started, also where the
// opener waits for it to end; a missing item still reports the opener's status.
TEST_F(CommandMenuTest, OpenReturnsWhileTheApplicationRunsAndMissingItemsReport)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("notes.txt", "hello\n");
    panestest::SleepingApplication application(file);
    OpenIn("french");
    Paths(file);
    Choose(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return application.Starts().size() == 1; }, testsupport::kHangMs));
    EXPECT_EQ(::kill(pid_t(application.Starts().first().toLongLong()), 0), 0) << "the application has ended";
    EXPECT_TRUE(Messages().messages.isEmpty());

    Paths(dir.filePath("missing.txt"));
    Choose(0);
    EXPECT_EQ(Messages().messages, QStringList{"Erreur numéro : 2"});
    EXPECT_EQ(application.Starts().size(), 1);
}

// A MenuValue outside the seven rows does nothing but reset the answer.
TEST_F(CommandMenuTest, UnknownRowDoesNothing)
{
    WindowPrincipale& w = OpenIn("french");
    C<fw::EditField>("EditFieldELigneDeCommande").SetText("typed");
    Globals::ConfirmationEffacement = true;
    for (int value : {7, -1, 42}) {
        C<fw::BevelButton>("BevelButton1").SetMenuValue(value);
        w.BevelButton1_Action();
        EXPECT_EQ(CommandLine(), "typed");
        EXPECT_EQ(Terminal(), "before");
        EXPECT_FALSE(Globals::ConfirmationEffacement);
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
    EXPECT_EQ(fw::SharedIfOpen<WindowConfirmation>(), nullptr);
}

// Show contents of a file larger than memory: cat is stopped at the output
// bound, memory stays bounded, and the pane shows what was kept and then the
// line that says where it was cut; the stopped command reports its status.
TEST_F(CommandMenuTest, ShowContentsOfAHugeFileIsCutAtTheBound)
{
    testsupport::TempDir dir;
    const QString file = dir.writeFile("huge.log", "");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(4) << 30)); // sparse: nothing written
    }
    OpenIn("french");
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    const long before = testsupport::MarkPeakKb();
    Paths(file);
    QElapsedTimer clock;
    clock.start();
    Choose(1);
    EXPECT_LT(clock.elapsed(), testsupport::kHangMs);
    // Counted from the mark: what the tests before it in this process hold is
    // not this command's.
    EXPECT_LT((testsupport::StatusKb("VmHWM:") - before) / 1024, testsupport::PeakMemoryBoundMiB(250)) << "MiB";
    EXPECT_FALSE(rescue.Fired());
    EXPECT_EQ(CommandLine(), "cat " + Q(file));
    const QString text = Terminal();
    const QString cut = fw::OutputCutLine(fw::kOutputBound, 1);
    EXPECT_EQ(text.size(), fw::kOutputBound + 1 + cut.size());
    EXPECT_TRUE(text.endsWith(QString(QChar(0)) + "\n" + cut)) << text.right(80).toStdString();
    EXPECT_EQ(text.count(QChar(0)), fw::kOutputBound);
    EXPECT_EQ(Messages().messages, QStringList{"Erreur numéro : 130"});
}

// Ctrl+C during a folder delete stops it where it was: what was removed is
// gone, the rest of the tree stays, and the failure is reported.
TEST_F(CommandMenuTest, FolderDeleteStoppedByCtrlCLeavesTheRest)
{
    testsupport::TempDir dir;
    const QString tree = dir.makeDir("tree");
    for (const char* name : {"a/1", "a/2", "b/slow", "b/x", "b/y", "c/1", "c/2"})
        dir.writeFile(QStringLiteral("tree/") + name, "x");
    // An rm that takes its time over "slow" (as on a slow disk) and removes
    // everything else at once.
    testsupport::TempDir bin;
    const QByteArray waiting = QFile::encodeName(bin.filePath("waiting"));
    const QString realRm = QStandardPaths::findExecutable("rm");
    ASSERT_FALSE(realRm.isEmpty());
    const QString rm = bin.writeFile("rm", "#!/bin/sh\ncase \"$1\" in ./slow) : > '" + waiting
                                               + "'; exec sleep 600;; esac\nexec '" + QFile::encodeName(realRm)
                                               + "' \"$@\"\n");
    QFile::setPermissions(rm, QFile::permissions(rm) | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

    WindowPrincipale& w = OpenIn("french");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kHangMs));
    ConfirmationAnswers answers(Answer::Oui);
    testsupport::Rescue rescue(testsupport::kHangSeconds);
    QElapsedTimer sinceCtrlC;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!sinceCtrlC.isValid() && QFile::exists(QFile::decodeName(waiting))) {
            sinceCtrlC.start();
            QTest::keyClick(w.windowHandle(), Qt::Key_C, Qt::ControlModifier);
        }
    });
    watch.start(20);
    Paths(tree + "/");
    Choose(4);
    watch.stop();
    qputenv("PATH", oldPath);

    ASSERT_TRUE(sinceCtrlC.isValid());
    EXPECT_LT(sinceCtrlC.elapsed(), testsupport::kHangMs);
    EXPECT_FALSE(rescue.Fired());
    // The entries go from the last listed to the first: "c" had gone, "b"
    // was under way, "a" had not begun.
    EXPECT_FALSE(QFileInfo::exists(tree + "/c"));
    EXPECT_FALSE(QFile::exists(tree + "/b/y"));
    EXPECT_FALSE(QFile::exists(tree + "/b/x"));
    EXPECT_TRUE(QFile::exists(tree + "/b/slow"));
    EXPECT_TRUE(QFile::exists(tree + "/a/1"));
    EXPECT_TRUE(QFile::exists(tree + "/a/2"));
    EXPECT_EQ(Messages().messages, QStringList{"Erreur numéro : 1"});
    EXPECT_EQ(Terminal(), "before");
}

// xdg-open reads "\t" in a name as a tab and drops a final line end, so it
// hands the application another name than the one given, and the program
// never sees it start. The wait for it ends all the same, and the
// application is given descriptors 0, 1 and 2 and no other of the program's.
TEST_F(CommandMenuTest, OpeningANameTheOpenerRewritesEndsInTime)
{
    testsupport::TempDir dir;
    const QString tab = dir.writeFile("back\\tslash.txt", "a\n");
    dir.writeFile("back\tslash.txt", "b\n"); // what xdg-open opens instead
    const QString lineEnd = dir.writeFile("notes.txt\n", "c\n");
    dir.writeFile("notes.txt", "d\n");
    panestest::SleepingApplication application(dir.filePath("notes.txt"));
    testsupport::Rescue rescue(testsupport::kHangSeconds, [&application] {
        std::vector<pid_t> pids;
        for (const QByteArray& pid : application.Starts())
            pids.push_back(pid_t(pid.toLongLong()));
        return pids;
    });
    OpenIn("french");
    for (const QString& item : {tab, lineEnd}) {
        SCOPED_TRACE(item.toStdString());
        const qsizetype before = application.Starts().size();
        Paths(item);
        QElapsedTimer clock;
        clock.start();
        Choose(0);
        EXPECT_LT(clock.elapsed(), testsupport::kHangMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return application.Starts().size() == before + 1; }, testsupport::kHangMs));
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
    EXPECT_FALSE(rescue.Fired());
    const QList<QList<int>> descriptors = application.StartDescriptors();
    ASSERT_EQ(descriptors.size(), 2);
    for (const QList<int>& given : descriptors)
        EXPECT_EQ(given, QList<int>({0, 1, 2}));
}

// Other users' moves against the command menu, made as they would make them:
// they own a folder on the chosen path and rename it at any moment, plant
// links, FIFOs and hard links where a copy will write. Whatever they do, a
// delete, move or copy acts on the items the user chose, or on nothing.

#include "browser/panestest.h"
#include "commands/attacktrees.h"
#include "commands/menutest.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace menutest;
using attacktrees::Attack;
using panestest::ClickRow;
using panestest::ClickTriangle;
using panestest::FindRow;
using windowtest::TheTestApp;

namespace {

using testsupport::Native;
using testsupport::ReadBytes;



class AttackTest : public CommandMenuTest {
protected:
    fw::Listbox& Destination() { return C<fw::Listbox>("ListBoxListingDossier2"); }

    // Chooses `path` (under `top`) as the user does: the top folder listed
    // into the pane, each folder on the way expanded, the item's row clicked.
    void ChooseInPane(fw::Listbox& list, const QString& top, const QString& path)
    {
        WindowPrincipaleTestAccess::List(fw::Shared<WindowPrincipale>(), top + "/", list);
        const QStringList parts = path.split('/', Qt::SkipEmptyParts);
        int row = -1;
        for (int i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            const QString text = parts[i] + (last && !path.endsWith('/') ? "" : "/");
            int found = -1;
            for (int r = row + 1; r < list.ListCount() && found < 0; ++r) {
                if (list.Cell(r, 0) == text && list.RowDepth(r) == i)
                    found = r;
            }
            ASSERT_GE(found, 0) << text.toStdString();
            row = found;
            if (!last)
                ClickTriangle(list, row);
        }
        ClickRow(list, row);
        ASSERT_EQ(C<fw::EditField>(&list == &Source() ? "EditFieldElementChoisiSource"
                                                      : "EditFieldElementChoisidestination")
                      .Text(),
                  top + "/" + path);
    }

    void ChooseBoth(const testsupport::TempDir& dir, const Attack& a)
    {
        ChooseInPane(Source(), dir.path(), a.source);
        if (*a.destination)
            ChooseInPane(Destination(), dir.path(), a.destination);
    }
};

} // namespace

// The other user renames "shared" and links "decoy" in its place between the
// user's click and the command: the question would show the same path, but
// the command is refused with the error message and nothing anywhere changes.
TEST_F(AttackTest, AFolderSwappedBeforeTheQuestionIsRefused)
{
    OpenIn("english");
    int expected = 0;
    for (const Attack& a : attacktrees::kAttacks) {
        SCOPED_TRACE(a.label);
        testsupport::TempDir dir;
        attacktrees::Make(dir);
        ChooseBoth(dir, a);
        SwapForLink(dir.filePath("shared"), dir.filePath("decoy"));
        const auto decoy = Snapshot(dir.filePath("decoy"));
        const auto shared = Snapshot(dir.filePath("shared.old"));
        const auto mine = Snapshot(dir.filePath("mine"));
        const QString terminal = Terminal();
        {
            ConfirmationAnswers answers(Answer::Oui);
            Choose(a.row);
        }
        EXPECT_EQ(Snapshot(dir.filePath("decoy")), decoy);
        EXPECT_EQ(Snapshot(dir.filePath("shared.old")), shared);
        EXPECT_EQ(Snapshot(dir.filePath("mine")), mine);
        EXPECT_EQ(Messages().messages.size(), ++expected);
        EXPECT_EQ(Messages().messages.value(expected - 1), "Error number : 1");
        EXPECT_EQ(Terminal(), terminal);
    }
}

// What another user planted inside the destination: a copy replaces it and
// never writes through it. A hard link at a copied file's name (to a file of
// someone else's), and inside a folder copied into a folder that already
// holds one of its name (so the copy lands inside it), a link to a secret, a
// FIFO with its reader waiting, and a hard link to another secret.
TEST_F(AttackTest, ACopyReplacesWhatStandsAtItsNamesAtEveryLevel)
{
    OpenIn("english");
    testsupport::TempDir dir;
    dir.writeFile("mine/report.txt", "mine");
    dir.writeFile("mine/docs/passwd", "mine");
    dir.writeFile("mine/docs/fifo", "mine");
    dir.writeFile("mine/docs/hard", "mine");
    dir.writeFile("mine/docs/sub/deep", "mine");
    dir.writeFile("secret", "secret");
    dir.writeFile("secret2", "secret2");
    dir.writeFile("secret3", "secret3");
    dir.makeDir("shared/inbox/docs/docs/sub");
    ASSERT_EQ(::link(Native(dir.filePath("secret3")), Native(dir.filePath("shared/inbox/report.txt"))), 0);
    const QString planted = dir.filePath("shared/inbox/docs/docs/");
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), planted + "passwd"));
    ASSERT_EQ(::mkfifo(Native(planted + "fifo").constData(), 0666), 0);
    ASSERT_EQ(::link(Native(dir.filePath("secret2")), Native(planted + "hard")), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("secret"), planted + "sub/deep"));
    // The other user waits at the FIFO: a copy that wrote into it would
    // hand them the bytes (and, with no reader, would never end).
    const int reader = ::open(Native(planted + "fifo").constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    for (const char* source : {"mine/report.txt", "mine/docs/"}) {
        SCOPED_TRACE(source);
        ChooseInPane(Source(), dir.path(), source);
        ChooseInPane(Destination(), dir.path(), "shared/inbox/");
        ConfirmationAnswers answers(Answer::Oui);
        Choose(6);
        EXPECT_EQ(answers.questions.size(), 1);
    }
    char buffer[64];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
    EXPECT_TRUE(Messages().messages.isEmpty()) << Messages().messages.join('|').toStdString();
    EXPECT_EQ(ReadBytes(dir.filePath("secret")), "secret");
    EXPECT_EQ(ReadBytes(dir.filePath("secret2")), "secret2");
    EXPECT_EQ(ReadBytes(dir.filePath("secret3")), "secret3");
    for (const QString& copied : {dir.filePath("shared/inbox/report.txt"), planted + "passwd", planted + "fifo",
                                  planted + "hard", planted + "sub/deep"}) {
        SCOPED_TRACE(copied.toStdString());
        const QFileInfo info(copied);
        EXPECT_TRUE(info.isFile() && !info.isSymLink());
        EXPECT_EQ(ReadBytes(copied), "mine");
        struct stat st {};
        ASSERT_EQ(::lstat(Native(copied).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
    }
}

// The user chose a row that was no link; the other user then puts a link at
// its name, to a secret of someone else's. The byte views and the preview
// never read through it, while a link the user chose as a link is read
// through as before.
TEST_F(AttackTest, ReadersNeverFollowALinkPutAtAChosenRowsName)
{
    OpenIn("english");
    testsupport::TempDir dir;
    dir.writeFile("shared/notes.txt", "notes");
    dir.writeFile("secret.txt", "secret");
    for (const auto& [name, side] :
         {std::pair<QString, int>("shared/pic.png", 10), {"shared/theirs.png", 10}, {"secret.png", 20}}) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(dir.filePath(name), "PNG"));
    }
    ASSERT_TRUE(QFile::link(dir.filePath("shared/theirs.png"), dir.filePath("shared/chosen link.png")));
    const auto putLinkAt = [&](const QString& name, const QString& to) {
        ASSERT_TRUE(QFile::rename(dir.filePath(name), dir.filePath(name + ".old")));
        ASSERT_TRUE(QFile::link(to, dir.filePath(name)));
    };

    // The byte views, once the row's file has become a link.
    ChooseInPane(Source(), dir.path(), "shared/notes.txt");
    putLinkAt("shared/notes.txt", dir.filePath("secret.txt"));
    C<fw::TabPanel>("TabPanel1").SetValue(3);
    C<fw::EditField>("EditFieldTexte").SetText("kept");
    C<fw::EditField>("EditFieldHexadecimal").SetText("kept too");
    EXPECT_TRUE(fw::testing::PressButton(&fw::Shared<WindowPrincipale>(), "BevelButton17"));
    EXPECT_TRUE(fw::testing::PressButton(&fw::Shared<WindowPrincipale>(), "BevelButton18"));
    EXPECT_EQ(C<fw::EditField>("EditFieldTexte").Text(), "kept");
    EXPECT_EQ(C<fw::EditField>("EditFieldHexadecimal").Text(), "kept too");

    // The preview: the row of a picture that has become a link since it was
    // listed, and the row of a link listed as one.
    C<fw::TabPanel>("TabPanel1").SetValue(1);
    WindowPrincipaleTestAccess::List(fw::Shared<WindowPrincipale>(), dir.path() + "/", Source());
    ClickTriangle(Source(), FindRow(Source(), "shared/"));
    putLinkAt("shared/pic.png", dir.filePath("secret.png"));
    TheTestApp().ImageOuverte = nullptr;
    ClickRow(Source(), FindRow(Source(), "pic.png"));
    EXPECT_EQ(TheTestApp().ImageOuverte, nullptr);
    ClickRow(Source(), FindRow(Source(), "chosen link.png"));
    ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
    EXPECT_EQ(TheTestApp().ImageOuverte->Width(), 10);
    TheTestApp().ImageOuverte = nullptr;
}

// A choice keeps what it held by identity, not open: a folder chosen on a
// removable volume must not keep the volume from being ejected.
TEST_F(AttackTest, AChoiceKeepsNothingOpenOnceMade)
{
    OpenIn("english");
    testsupport::TempDir dir;
    attacktrees::Make(dir);
    ChooseBoth(dir, attacktrees::kAttacks[3]); // mine/m.txt, shared/inbox/
    QStringList open;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget().startsWith(dir.path()))
            open << fd.symLinkTarget();
    }
    EXPECT_TRUE(open.isEmpty()) << open.join(' ').toStdString();
}

// An editor saves the file whose row the user clicked by writing a new file
// and renaming it over the name: the copy takes the new bytes. Copied as the
// administrator onto a user's own file, the file stays the user's, with its
// mode, and is the same file written anew.
TEST_F(AttackTest, ACopyTakesAFileSavedSinceItsClickAndLeavesAUsersFileTheirs)
{
    uid_t nobody = 0;
    gid_t nogroup = 0;
    ASSERT_TRUE(testsupport::AsUnprivilegedUser::Ids(nobody, nogroup));
    OpenIn("english");
    testsupport::TempDir dir;
    dir.writeFile("mine/notes.txt", "first");
    const QString theirs = dir.writeFile("theirs/notes.txt", "their older and longer notes");
    ASSERT_EQ(::chown(Native(theirs).constData(), nobody, nogroup), 0);
    ASSERT_EQ(::chmod(Native(theirs).constData(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat(Native(theirs).constData(), &before), 0);

    ChooseInPane(Source(), dir.path(), "mine/notes.txt");
    ChooseInPane(Destination(), dir.path(), "theirs/");
    dir.writeFile("mine/.notes.txt.swp", "saved by the editor");
    ASSERT_TRUE(testsupport::RenameOver(dir.filePath("mine/.notes.txt.swp"), dir.filePath("mine/notes.txt")));
    {
        ConfirmationAnswers answers(Answer::Oui);
        Choose(6);
        EXPECT_EQ(answers.questions.size(), 1);
    }
    EXPECT_TRUE(Messages().messages.isEmpty()) << Messages().messages.join('|').toStdString();
    EXPECT_EQ(ReadBytes(theirs), "saved by the editor");
    struct stat after {};
    ASSERT_EQ(::stat(Native(theirs).constData(), &after), 0);
    EXPECT_EQ(after.st_uid, nobody);
    EXPECT_EQ(after.st_gid, nogroup);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Through the windows, with the other user's rename loop running from the
// answer on: a folder copied into their folder, whose landing folder they
// keep swapping for a link to a decoy, and a file moved onto a name of
// theirs that they keep swapping the same way. Nothing lands in the decoy
// and nothing is read from it, round after round.
TEST_F(AttackTest, RacedCopiesAndMovesLandOnlyWhereChosen)
{
    struct Case {
        const char* label;
        int row;
        const char* source;
        const char* destination;
        const char* loopName;
        int rounds;
    };
    const Case cases[] = {
        {"folder copy into theirs", 6, "mine/mtree/", "shared/inbox/", "shared/inbox/mtree", 3},
        {"move onto a name of theirs", 5, "mine/m.txt", "shared/inbox/keep", "shared/inbox/keep", 10},
    };
    OpenIn("english");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int round = 0; round < c.rounds; ++round) {
            testsupport::TempDir dir;
            attacktrees::Make(dir);
            // Enough to copy for the loop to swap many times meanwhile.
            for (int i = 0; i < 300; ++i)
                dir.writeFile(QString("mine/mtree/many/%1.txt").arg(i), "mine");
            const auto decoy = Snapshot(dir.filePath("decoy"));
            ChooseInPane(Source(), dir.path(), c.source);
            ChooseInPane(Destination(), dir.path(), c.destination);
            {
                std::unique_ptr<attacktrees::RenameLoop> loop;
                ConfirmationAnswers answers(Answer::Oui, [&] {
                    loop = std::make_unique<attacktrees::RenameLoop>(dir.filePath(c.loopName), dir.filePath("decoy"));
                });
                Choose(c.row);
                EXPECT_EQ(answers.questions.size(), 1);
            }
            EXPECT_EQ(Snapshot(dir.filePath("decoy")), decoy) << "round " << round;
            const auto mine = Snapshot(dir.filePath("mine"));
            EXPECT_FALSE(std::any_of(mine.begin(), mine.end(), [](const QByteArray& b) { return b == "decoy"; }));
        }
    }
}

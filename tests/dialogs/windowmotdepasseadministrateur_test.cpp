#include "app/testapp.h"
#include "controls/classbouton.h"
#include "dialogs/windowmotdepasseadministrateur.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "framework/testing.h"
#include "platform/dialect.h"
#include "support/hangbound.h"
#include "support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProbeName = QStringLiteral("Test_Administrateur.txt");
const QString kFailureMessage = QStringLiteral("Sorry, but you don't have administrator rights.\rPellucine will quit !");

// The start window against temporary folders: the application's folder, the
// probe folder and the folder only an administrator may write.
struct StartFixture {
    testapp::AppFolder folder;
    fw::testing::ScopedScriptedDialogs dialogs;
    QString probe = folder.dir.makeDir("probe");
    QString admin = folder.dir.makeDir("admin");
    int mainWindowOpened = 0;

    StartFixture()
    {
        platform::SetFoldersForTesting(probe, admin);
        WindowMotDePasseAdministrateur::SetMainWindowOpenerForTesting([this] { ++mainWindowOpened; });
    }
    ~StartFixture()
    {
        if (auto* w = fw::SharedIfOpen<WindowMotDePasseAdministrateur>())
            w->Close();
        WindowMotDePasseAdministrateur::SetMainWindowOpenerForTesting(nullptr);
        platform::SetFoldersForTesting(QString(), QString());
    }
    // Built as main() builds it; it shows once the event loop runs.
    WindowMotDePasseAdministrateur& open()
    {
        WindowMotDePasseAdministrateur& w = fw::Shared<WindowMotDePasseAdministrateur>();
        QCoreApplication::processEvents();
        return w;
    }
    bool press(WindowMotDePasseAdministrateur& w, const char* button)
    {
        return fw::testing::PressButton(&w, QString::fromLatin1(button));
    }
};

} // namespace

TEST(StartWindow, IntroductionInTheSavedLanguage)
{
    struct Case { QByteArray file; bool hasFile; QString expected; };
    const Case cases[] = {
        {"Langue *english\n", true, Traduction::EnglishIntroduction()},
        {"Langue *french\n", true, Traduction::FrenchIntroduction()},
        {"Langue *german\n", true, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        StartFixture f;
        if (c.hasFile)
            f.folder.writePreferences(c.file);
        WindowMotDePasseAdministrateur& w = f.open();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(testapp::Lines(w.EditFieldMessageIntro->Text()), testapp::Lines(c.expected));
        EXPECT_EQ(Traduction::WordsLocalisazion.size(), 32);
        EXPECT_EQ(w.Title(), "Pellucine");
        EXPECT_EQ(w.Width(), 621);
        EXPECT_EQ(w.Height(), 400);
        // The three buttons show their pictures, "on", from the start.
        for (ClassBouton* b : {w.CanvasCadreSelectionOK, w.CanvasCadreSelectionCancel, w.CanvasCadreSelectionCancel1}) {
            ASSERT_NE(b->Backdrop(), nullptr);
            EXPECT_TRUE(b->EtatBouton);
            EXPECT_EQ(b->Backdrop()->Width(), 32);
        }
        EXPECT_EQ(w.CanvasCadreSelectionOK->ImageFond, Resources::BoutonOK());
        EXPECT_EQ(w.CanvasCadreSelectionCancel->ImageFond, Resources::BoutonCancel());
        EXPECT_EQ(w.CanvasCadreSelectionCancel1->ImageFond, Resources::BoutonWeb());
    }
}

TEST(StartWindow, LaterLanguageChangeLeavesTheIntroduction)
{
    StartFixture f;
    f.folder.writePreferences("Langue *english\n");
    WindowMotDePasseAdministrateur& w = f.open();
    Globals::LangueCompilation = "french";
    Traduction::TraductionFenetre();
    EXPECT_EQ(testapp::Lines(w.EditFieldMessageIntro->Text()), testapp::Lines(Traduction::EnglishIntroduction()));
}

TEST(StartWindow, CommandLinesAsDesigned)
{
    // The probe's own folder always goes in quoted; the admin folder as designed.
    EXPECT_EQ(WindowMotDePasseAdministrateur::TestCommandLines("/tmp/Test_Administrateur.a1B2c3", "/usr/local"),
              (QStringList{">\"/tmp/Test_Administrateur.a1B2c3/Test_Administrateur.txt\" ",
                           "cp \"/tmp/Test_Administrateur.a1B2c3/Test_Administrateur.txt\" /usr/local/Test_Administrateur.txt",
                           "rm \"/tmp/Test_Administrateur.a1B2c3/Test_Administrateur.txt\"",
                           "rm /usr/local/Test_Administrateur.txt"}));
    EXPECT_EQ(WindowMotDePasseAdministrateur::TestCommandLines("/Users/Shared/x", "/Applications").at(1),
              "cp \"/Users/Shared/x/Test_Administrateur.txt\" /Applications/Test_Administrateur.txt");
    // A folder the shell would read otherwise goes in as a literal name.
    const QStringList odd = WindowMotDePasseAdministrateur::TestCommandLines("/tmp/a b$(x)", "/usr/lo cal");
    EXPECT_EQ(odd.at(0), ">\"/tmp/a b\\$(x)/Test_Administrateur.txt\" ");
    EXPECT_EQ(odd.at(3), "rm \"/usr/lo cal/Test_Administrateur.txt\"");
}

TEST(StartWindow, AdministratorTestPasses)
{
    struct Case { const char* what; bool leftover; QString probeName; QString adminName; };
    const Case cases[] = {
        {"clean", false, "probe", "admin"},
        {"with a leftover copy", true, "probe", "admin"},
        {"folders whose names the shell would read", false, "pro be $HOME", "ad`min` \"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFixture f;
        f.probe = f.folder.dir.makeDir(c.probeName);
        f.admin = f.folder.dir.makeDir(c.adminName);
        platform::SetFoldersForTesting(f.probe, f.admin);
        if (c.leftover)
            f.folder.dir.writeFile(c.adminName + "/" + kProbeName, "old");
        WindowMotDePasseAdministrateur& w = f.open();
        ASSERT_TRUE(f.press(w, "CanvasCadreSelectionOK"));
        EXPECT_EQ(f.mainWindowOpened, 1);
        EXPECT_EQ(fw::SharedIfOpen<WindowMotDePasseAdministrateur>(), nullptr);
        EXPECT_FALSE(QFile::exists(f.probe + "/" + kProbeName));
        EXPECT_FALSE(QFile::exists(f.admin + "/" + kProbeName));
        EXPECT_TRUE(f.dialogs->messages.isEmpty());
        EXPECT_TRUE(f.folder.quitCodes.empty());
        EXPECT_FALSE(QFile::exists(f.folder.preferencesPath()));
        EXPECT_TRUE(QDir(f.probe).isEmpty());
        EXPECT_TRUE(QDir(f.admin).isEmpty());
    }
}

TEST(StartWindow, AdministratorTestFails)
{
    struct Case { const char* what; bool probeMissing; };
    for (const Case& c : {Case{"admin folder not writable", false}, Case{"probe folder missing too", true}}) {
        SCOPED_TRACE(c.what);
        StartFixture f;
        // A folder that cannot be written into, whoever runs the test: it does not exist.
        const QString missingAdmin = f.folder.dir.filePath("no such folder");
        const QString probe = c.probeMissing ? f.folder.dir.filePath("no probe") : f.probe;
        platform::SetFoldersForTesting(probe, missingAdmin);
        WindowMotDePasseAdministrateur& w = f.open();
        ASSERT_TRUE(f.press(w, "CanvasCadreSelectionOK"));
        EXPECT_EQ(f.dialogs->messages, QStringList{kFailureMessage});
        EXPECT_EQ(f.folder.quitCodes, std::vector<int>{0});
        EXPECT_EQ(f.mainWindowOpened, 0);
        EXPECT_FALSE(QFile::exists(probe + "/" + kProbeName)); // the probe was removed again
        EXPECT_FALSE(QDir(missingAdmin).exists());
        EXPECT_FALSE(QFile::exists(f.folder.preferencesPath())); // nothing saved on the way out
    }
}

TEST(StartWindow, CancelQuitsAndWebOpensThePage)
{
    StartFixture f;
    WindowMotDePasseAdministrateur& w = f.open();
    ASSERT_TRUE(f.press(w, "CanvasCadreSelectionCancel1"));
    ASSERT_TRUE(f.press(w, "CanvasCadreSelectionCancel1"));
    EXPECT_EQ(f.dialogs->urls, (QStringList{WindowMotDePasseAdministrateur::WebPageAddress(),
                                            WindowMotDePasseAdministrateur::WebPageAddress()}));
    EXPECT_TRUE(WindowMotDePasseAdministrateur::WebPageAddress().startsWith("https://www.example.org/"));
    EXPECT_TRUE(f.folder.quitCodes.empty());
    EXPECT_NE(fw::SharedIfOpen<WindowMotDePasseAdministrateur>(), nullptr); // the web button leaves the window

    ASSERT_TRUE(f.press(w, "CanvasCadreSelectionCancel"));
    EXPECT_EQ(f.folder.quitCodes, std::vector<int>{0});
    EXPECT_EQ(f.mainWindowOpened, 0);
    EXPECT_FALSE(QFile::exists(f.probe + "/" + kProbeName));
}

namespace {

// What another local user may have left at the probe's name in a shared
// folder such as /tmp, before the program starts.
enum class Planted { LinkToAFile, AnotherUsersFile, Fifo };

struct PlantedProbe {
    QString folder; // the shared folder, writable by all like /tmp
    QString path;   // its item of the probe's name
    QString victim; // the file the link points to
    Planted kind;

    PlantedProbe(const testsupport::TempDir& dir, Planted what) : kind(what)
    {
        folder = dir.makeDir("shared");
        ::chmod(QFile::encodeName(folder).constData(), 01777);
        path = folder + "/" + kProbeName;
        victim = dir.writeFile("victim", "precious bytes");
        const QByteArray p = QFile::encodeName(path);
        switch (kind) {
        case Planted::LinkToAFile:
            ::symlink(QFile::encodeName(victim).constData(), p.constData());
            break;
        case Planted::AnotherUsersFile: {
            dir.writeFile("shared/" + kProbeName, "theirs");
            uid_t uid;
            gid_t gid;
            if (::geteuid() == 0 && testsupport::AsUnprivilegedUser::Ids(uid, gid))
                ::chown(p.constData(), uid, gid);
            break;
        }
        case Planted::Fifo:
            ::mkfifo(p.constData(), 0666);
            ::chmod(p.constData(), 0666); // whatever the umask
            break;
        }
    }

    // The planted item and what it points to are as they were, and nothing
    // else is left in the shared folder.
    void expectUntouched() const
    {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        switch (kind) {
        case Planted::LinkToAFile:
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(QFile::symLinkTarget(path), victim);
            break;
        case Planted::AnotherUsersFile: {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("theirs"));
            break;
        }
        case Planted::Fifo:
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        }
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), QByteArray("precious bytes"));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{kProbeName});
    }
};

// Whoever opens a FIFO waits for ever for the other end, holding the whole
// event loop: after a generous bound another thread plays both ends to
// release it, and the test knows it had to.
class FifoRelease {
public:
    explicit FifoRelease(const QString& fifo) : path_(QFile::encodeName(fifo))
    {
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (done_cv_.wait_for(lock, std::chrono::seconds(testsupport::kHangSeconds), [this] { return done_; }))
                return;
            needed = true;
            while (!done_) {
                if (reader_ < 0)
                    reader_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK); // for a waiting writer
                const int writer = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer); // a waiting reader reads the end
                done_cv_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; });
            }
        });
    }
    ~FifoRelease()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
        if (reader_ >= 0)
            ::close(reader_);
    }
    std::atomic<bool> needed{false};

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    int reader_ = -1;
    std::thread thread_;
};

const char* PlantName(Planted p)
{
    switch (p) {
    case Planted::LinkToAFile: return "a link to another file";
    case Planted::AnotherUsersFile: return "another user's file";
    case Planted::Fifo: return "a FIFO";
    }
    return "";
}

} // namespace

// Whatever stands at the probe's old fixed name is left alone: the test
// makes its probe in a folder of its own and removes that folder again.
TEST(StartWindow, AdministratorTestLeavesItemsAtTheProbeNameAlone)
{
    for (Planted kind : {Planted::LinkToAFile, Planted::AnotherUsersFile, Planted::Fifo}) {
        SCOPED_TRACE(PlantName(kind));
        StartFixture f;
        const PlantedProbe planted(f.folder.dir, kind);
        platform::SetFoldersForTesting(planted.folder, f.admin);
        WindowMotDePasseAdministrateur& w = f.open();
        FifoRelease release(planted.path);
        ASSERT_TRUE(f.press(w, "CanvasCadreSelectionOK"));
        EXPECT_FALSE(release.needed) << "the test waited on the FIFO";
        EXPECT_EQ(f.mainWindowOpened, 1);
        EXPECT_TRUE(f.dialogs->messages.isEmpty());
        EXPECT_TRUE(QDir(f.admin).isEmpty());
        planted.expectUntouched();
    }
}

// The same as an ordinary user, who may not write the administrators' folder.
TEST(StartWindow, AdministratorTestFailsForAnOrdinaryUser)
{
    for (Planted kind : {Planted::LinkToAFile, Planted::Fifo}) {
        SCOPED_TRACE(PlantName(kind));
        StartFixture f;
        testsupport::OpenForOthers(f.folder.dir.path());
        const PlantedProbe planted(f.folder.dir, kind);
        platform::SetFoldersForTesting(planted.folder, f.admin);
        WindowMotDePasseAdministrateur& w = f.open();
        FifoRelease release(planted.path);
        {
            testsupport::AsUnprivilegedUser nobody;
            if (!nobody.available())
                GTEST_SKIP() << "only root can act as another user";
            ASSERT_TRUE(f.press(w, "CanvasCadreSelectionOK"));
        }
        EXPECT_FALSE(release.needed) << "the test waited on the FIFO";
        EXPECT_EQ(f.dialogs->messages, QStringList{kFailureMessage});
        EXPECT_EQ(f.folder.quitCodes, std::vector<int>{0});
        EXPECT_EQ(f.mainWindowOpened, 0);
        EXPECT_TRUE(QDir(f.admin).isEmpty());
        planted.expectUntouched();
    }
}

// Whatever bears the settings file's name but is no plain file is taken for a
// missing file, and a large file costs no more than its first lines: the start
// window shows on the start-up settings.
TEST(StartWindow, SettingsFileThatIsNoPlainFile)
{
    enum class Kind { Fifo, LinkToDevZero, LargeFile };
    struct Case { const char* what; Kind kind; int thumbnails; };
    const Case cases[] = {
        {"a FIFO", Kind::Fifo, 0},
        {"a link to /dev/zero", Kind::LinkToDevZero, 0},
        // A plain file, read as one whose first lines hold no value.
        {"a 100 MB file", Kind::LargeFile, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFixture f;
        const QString path = f.folder.preferencesPath();
        const QByteArray native = QFile::encodeName(path);
        switch (c.kind) {
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
            break;
        case Kind::LinkToDevZero:
            ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0);
            break;
        case Kind::LargeFile: {
            QFile big(path);
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            const QByteArray block(1 << 20, 'x');
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(big.write(block), block.size());
            break;
        }
        }
        FifoRelease release(path);
        WindowMotDePasseAdministrateur& w = f.open();
        EXPECT_FALSE(release.needed) << "the start window waited on the FIFO";
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.EditFieldMessageIntro->Text(), QString());
        EXPECT_EQ(Globals::LangueCompilation, QString());
        EXPECT_EQ(Globals::TaillePolice, 9);
        EXPECT_EQ(Globals::OngletChoisi, 0);
        EXPECT_EQ(Globals::LargeurHauteurMiniatures, c.thumbnails);
        EXPECT_EQ(Globals::CouleurFondTerminal, fw::Color(0x666666));
    }
}

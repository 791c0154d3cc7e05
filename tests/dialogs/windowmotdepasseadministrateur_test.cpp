#include "app/testapp.h"
#include "controls/classbouton.h"
#include "dialogs/windowmotdepasseadministrateur.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "framework/testing.h"
#include "platform/dialect.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
    WindowMotDePasseAdministrateur& open() { return fw::Shared<WindowMotDePasseAdministrateur>(); }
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
    EXPECT_EQ(WindowMotDePasseAdministrateur::TestCommandLines("/tmp", "/usr/local"),
              (QStringList{">/tmp/Test_Administrateur.txt ",
                           "cp /tmp/Test_Administrateur.txt /usr/local/Test_Administrateur.txt",
                           "rm /tmp/Test_Administrateur.txt", "rm /usr/local/Test_Administrateur.txt"}));
    EXPECT_EQ(WindowMotDePasseAdministrateur::TestCommandLines("/Users/Shared", "/Applications"),
              (QStringList{">/Users/Shared/Test_Administrateur.txt ",
                           "cp /Users/Shared/Test_Administrateur.txt /Applications/Test_Administrateur.txt",
                           "rm /Users/Shared/Test_Administrateur.txt", "rm /Applications/Test_Administrateur.txt"}));
    // A folder the shell would read otherwise goes in as a literal name.
    const QStringList odd = WindowMotDePasseAdministrateur::TestCommandLines("/tmp/a b$(x)", "/usr/local");
    EXPECT_EQ(odd.at(0), ">\"/tmp/a b\\$(x)/Test_Administrateur.txt\" ");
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

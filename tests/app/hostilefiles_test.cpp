// The settings file and the application's folder as a hostile machine may
// leave them: a preferences file of 100 MB, and a folder the program cannot
// write.

#include "app/preferences.h"
#include "app/testapp.h"
#include "support/fileaccess.h"

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A settings file as the writer makes it, every value off its default.
const QByteArray kSaved = "Langue *english\n"
                          "Affichage fichiers invisibles *true\n"
                          "Taille de la police *14\n"
                          "Onglet du tabpane *2\n"
                          "taille des vignettes *64\n"
                          "Couleur Terminal Fond  *16;32;48\n"
                          "Couleur Terminal Police *64;80;96\n"
                          "Couleur de s\xc3\xa9lection *112;128;144\n";

QByteArray InMemory()
{
    return preferences::Encode(preferences::FromGlobals());
}

} // namespace

// The eight lines come first; a hundred megabytes after them are read past,
// and the next write gives the file back its eight lines.
TEST(HostileFiles, SettingsFileOfAHundredMegabytes)
{
    testapp::AppFolder folder;
    {
        QFile f(folder.preferencesPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(kSaved), kSaved.size());
        const QByteArray filler = QByteArray(1023, 'x') + '\n';
        for (int i = 0; i < 100 * 1024; ++i)
            ASSERT_EQ(f.write(filler), filler.size());
    }
    ASSERT_GT(QFileInfo(folder.preferencesPath()).size(), 100LL * 1024 * 1024);

    App& app = testapp::TheTestApp();
    app.LecturePreferences();
    EXPECT_EQ(InMemory(), kSaved);

    app.EnregistrerPreferences();
    EXPECT_EQ(ReadAll(folder.preferencesPath()), kSaved);
}

// A folder the program may not write: its settings stay as they were on disk,
// no stray file is left, and reading still works.
TEST(HostileFiles, ReadOnlyApplicationFolderKeepsItsSettings)
{
    testapp::AppFolder folder;
    folder.writePreferences(kSaved);
    ASSERT_TRUE(QFile::setPermissions(folder.preferencesPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString path = folder.dir.path();
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));

    App& app = testapp::TheTestApp();
    {
        testsupport::FileAccessAsNobody nobody;
        Globals::LangueCompilation = QStringLiteral("french");
        Globals::TaillePolice = 20;
        app.EnregistrerPreferences();
        EXPECT_EQ(ReadAll(folder.preferencesPath()), kSaved);
        EXPECT_EQ(QDir(path).entryList(QDir::Files | QDir::Hidden), QStringList{preferences::FileName()});

        app.LecturePreferences();
        EXPECT_EQ(InMemory(), kSaved);
    }
    QFile::setPermissions(path, readOnly | QFileDevice::WriteOwner);
}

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

preferences::SavedSettings Saved()
{
    preferences::SavedSettings s;
    s.langue = QStringLiteral("english");
    s.fichiersInvisibles = true;
    s.taillePolice = 14;
    s.onglet = 2;
    s.miniatures = 64;
    s.fondTerminal = fw::Color(0x102030);
    s.policeTerminal = fw::Color(0x405060);
    s.motif = fw::Color(0x708090);
    return s;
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
        ASSERT_EQ(f.write(preferences::Encode(Saved())), preferences::Encode(Saved()).size());
        const QByteArray filler = QByteArray(1023, 'x') + '\n';
        for (int i = 0; i < 100 * 1024; ++i)
            ASSERT_EQ(f.write(filler), filler.size());
    }
    ASSERT_GT(QFileInfo(folder.preferencesPath()).size(), 100LL * 1024 * 1024);

    App& app = testapp::TheTestApp();
    app.LecturePreferences();
    EXPECT_TRUE(preferences::FromGlobals() == Saved());

    app.EnregistrerPreferences();
    EXPECT_EQ(ReadAll(folder.preferencesPath()), preferences::Encode(Saved()));
}

// A folder the program may not write: its settings stay as they were on disk,
// no stray file is left, and reading still works.
TEST(HostileFiles, ReadOnlyApplicationFolderKeepsItsSettings)
{
    testapp::AppFolder folder;
    folder.writePreferences(preferences::Encode(Saved()));
    ASSERT_TRUE(QFile::setPermissions(folder.preferencesPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString path = folder.dir.path();
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));

    App& app = testapp::TheTestApp();
    preferences::SavedSettings changed = Saved();
    changed.langue = QStringLiteral("french");
    changed.taillePolice = 20;
    {
        testsupport::FileAccessAsNobody nobody;
        preferences::ToGlobals(changed);
        app.EnregistrerPreferences();
        EXPECT_EQ(ReadAll(folder.preferencesPath()), preferences::Encode(Saved()));
        EXPECT_EQ(QDir(path).entryList(QDir::Files | QDir::Hidden), QStringList{preferences::FileName()});

        app.LecturePreferences();
        EXPECT_TRUE(preferences::FromGlobals() == Saved());
    }
    QFile::setPermissions(path, readOnly | QFileDevice::WriteOwner);
}

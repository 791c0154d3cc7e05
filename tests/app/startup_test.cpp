#include "app/preferences.h"
#include "app/testapp.h"
#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "support/tempdir.h"

#include <QDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path BytePath(const QByteArray& bytes)
{
    return fs::path(bytes.toStdString());
}

QByteArray ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return QByteArray::fromStdString(out.str());
}

} // namespace

// Installed in a folder whose name is not valid UTF-8 ("café" with the single
// byte E9), the program finds its pictures and its own settings file there.
TEST(StartUp, FromAFolderWhoseNameIsNotUtf8)
{
    testsupport::TempDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xE9";
    const fs::path app = BytePath(folder);
    fs::create_directories(app / "Resources");
    for (const QString& name : QDir(testapp::ShippedResourcesPath()).entryList(QDir::Files))
        fs::copy_file(BytePath(QFile::encodeName(testapp::ShippedResourcesPath() + "/" + name)),
                      app / "Resources" / BytePath(QFile::encodeName(name)));
    fs::copy_file(PELLUCINE_STARTUP_PROBE, app / "Pellucine");
    {
        std::ofstream prefs(app / "Pellucine Preferences", std::ios::binary);
        prefs << "Langue *french\nAffichage fichiers invisibles *true\nTaille de la police *12\n";
    }

    // The shell takes the folder's exact bytes.
    fw::Shell sh;
    sh.Execute("cd " + fw::ShellQuote(fw::DecodeBytes(folder)) + " && ./Pellucine");
    EXPECT_EQ(sh.ErrorCode(), 0) << sh.ErrorText().toStdString();
    EXPECT_EQ(sh.Result(), QStringLiteral("start window shown: yes\nlanguage: french\nintroduction: shown\n"
                                          "preferences OK: pressed\n"));

    // Read there, and written back there, whole.
    preferences::SavedSettings expected;
    expected.langue = QStringLiteral("french");
    expected.fichiersInvisibles = true;
    expected.taillePolice = 12;
    expected.miniatures = 128;
    EXPECT_EQ(ReadBytes(app / "Pellucine Preferences").toStdString(), preferences::Encode(expected).toStdString());
    // Nothing went to a folder of another name.
    const auto entries = fs::directory_iterator(BytePath(QFile::encodeName(dir.path())));
    EXPECT_EQ(std::distance(fs::begin(entries), fs::end(entries)), 1);
}

// The free command line starts where a terminal opens: in the user's home
// folder, never in the program's own working folder.

#include "mainwindow/windowtest.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <optional>
#include <ostream>

#include <pwd.h>
#include <unistd.h>

using namespace windowtest;

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// HOME set to `value`, or unset, for as long as it lives.
class ScopedHome {
public:
    explicit ScopedHome(const std::optional<QByteArray>& value)
        : had_(qEnvironmentVariableIsSet("HOME")), saved_(qgetenv("HOME"))
    {
        if (value)
            qputenv("HOME", *value);
        else
            qunsetenv("HOME");
    }
    ~ScopedHome()
    {
        if (had_)
            qputenv("HOME", saved_);
        else
            qunsetenv("HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    bool had_;
    QByteArray saved_;
};

// The user's home as the password database gives it, when it is a folder.
QString PasswordHome()
{
    const passwd* entry = ::getpwuid(::getuid());
    const QString home = entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
    return home.startsWith('/') && QFileInfo(home).isDir() ? QFileInfo(home).canonicalFilePath() : QStringLiteral("/");
}

} // namespace

// `pwd` typed into the command line shows HOME when it names a folder, and
// the home the password database gives when it does not; the line runs as
// typed. The program's working folder, which holds a folder of the relative
// HOME's name, is never where the line runs.
TEST_F(MainWindowTest, FreeCommandLineRunsInTheHomeFolder)
{
    testsupport::TempDir dir;
    const QString home = QFileInfo(dir.makeDir("home of $USER")).canonicalFilePath();
    const QString working = dir.makeDir("working");
    dir.makeDir("working/relative");
    const QString file = dir.writeFile("file", "x");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

    const struct {
        const char* what;
        std::optional<QByteArray> home;
        QString shown;
    } cases[] = {
        {"a folder", testsupport::Native(home), home},
        {"unset", std::nullopt, PasswordHome()},
        {"empty", QByteArray(), PasswordHome()},
        {"a file", testsupport::Native(file), PasswordHome()},
        {"missing", testsupport::Native(dir.filePath("gone")), PasswordHome()},
        {"relative", QByteArray("relative"), PasswordHome()},
    };
    Open();
    fw::EditField& line = C<fw::EditField>("EditFieldELigneDeCommande");
    fw::EditField& terminal = C<fw::EditField>("EditFieldterminal");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedHome scoped(c.home);
        line.SetText(QStringLiteral("pwd"));
        C<fw::PushButton>("PushButton2").Push();
        EXPECT_EQ(terminal.Text(), c.shown + "\n");
        EXPECT_EQ(line.Text(), QStringLiteral("pwd"));
    }
}

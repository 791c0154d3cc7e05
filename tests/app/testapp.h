#pragma once

// Shared by the tests of the application core and its windows: one App per
// test executable, and an application folder in a temporary folder (with the
// shipped pictures in its Resources folder) so no test touches the build's
// own folder.

#include "app/app.h"
#include "app/globals.h"
#include "app/resources.h"
#include "app/traduction.h"
#include "framework/appfolder.h"
#include "framework/application.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testapp {

// A multi-line field shows a carriage return as a line break and may give it
// back as "\n": compare texts line by line.
inline QString Lines(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

inline App& TheTestApp()
{
    static App* app = new App();
    return *app;
}

// The source tree's resources/ folder.
inline QString ShippedResourcesPath()
{
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../resources"));
}

class AppFolder {
public:
    explicit AppFolder(bool withResources = true)
    {
        TheTestApp();
        if (withResources) {
            const QString target = dir.makeDir(QStringLiteral("Resources"));
            const QDir source(ShippedResourcesPath());
            for (const QString& name : source.entryList(QDir::Files))
                QFile::copy(source.filePath(name), target + QLatin1Char('/') + name);
        }
        fw::SetApplicationFolderForTesting(dir.path());
        Resources::ClearCacheForTesting();
        Globals::ResetToDefaults();
        fw::Application::SetQuitHandlerForTesting([this](int code) { quitCodes.push_back(code); });
    }
    ~AppFolder()
    {
        fw::Application::SetQuitHandlerForTesting(nullptr);
        fw::SetApplicationFolderForTesting(QString());
        Resources::ClearCacheForTesting();
        Globals::ResetToDefaults();
    }
    AppFolder(const AppFolder&) = delete;
    AppFolder& operator=(const AppFolder&) = delete;

    QString preferencesPath() const { return dir.filePath(QStringLiteral("Pellucine Preferences")); }
    void writePreferences(const QByteArray& bytes) const { dir.writeFile(QStringLiteral("Pellucine Preferences"), bytes); }

    testsupport::TempDir dir;
    std::vector<int> quitCodes;
};

} // namespace testapp

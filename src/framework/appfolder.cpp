/*
 * Resolves the application folder from a test override or else the platform default, trimming
 * final slashes, and builds the resources folder under it.
 */
#include "framework/appfolder.h"

#include "framework/encoding.h"
#include "platform/dialect.h"

namespace fw {

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}

QString withoutFinalSlash(QString path)
{
    // The size check keeps a bare "/" as root, while "/a//" becomes "/a".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
} // namespace

QString ApplicationFolderPath()
{
    const QString& forced = overridePath();
    // Decoded without loss, so the folder's own bytes reach every file item.
    return withoutFinalSlash(forced.isEmpty() ? DecodeBytes(platform::DefaultApplicationFolder()) : forced);
}

QString ResourcesFolderPath()
{
    const QString app = ApplicationFolderPath();
    // At root the empty prefix avoids a doubled leading slash.
    return (app == QLatin1String("/") ? QString() : app) + u'/' + platform::ResourcesFolderRelative();
}

void SetApplicationFolderForTesting(const QString& path)
{
    overridePath() = path;
}

} // namespace fw

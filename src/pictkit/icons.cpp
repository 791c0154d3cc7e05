/*
 * Produces icons for listed items. An item's stat mode, with links followed, and its name choose a
 * kind and a cache key. The icon theme is then searched for names that fit, and a plain drawing
 * stands in when no theme supplies one. Each type and width is resolved once into a process-wide
 * cache. The image entry points wrap the cached image in a new Picture, and the mask entry points
 * turn its alpha into inverted grey. The path entry points stat the exact native bytes and take
 * the name after the last slash.
 */
#include "pictkit/pictkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDevice>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictkit {

namespace {

// Without a desktop session Qt knows no icon theme and no place to look for
// one; point it at the installed themes once, keeping any theme already chosen.
void ensureIconTheme()
{
    // The flag is set before any work, so the search is never repeated, even when it found no
    // theme.
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    QStringList extra = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                  QStandardPaths::LocateDirectory);
    extra << QDir::homePath() + QStringLiteral("/.icons") << QStringLiteral("/usr/share/icons");
    // Only existing folders not already listed are added, so repeated paths never enter the search
    // list.
    for (const QString& dir : extra)
        if (!paths.contains(dir) && QFileInfo(dir).isDir())
            paths << dir;
    QIcon::setThemeSearchPaths(paths);

    // Hicolor counts as no choice, because it is only the fallback set; any other theme already
    // chosen is kept.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    // Themes are tried in this order, and the first one found in any search path wins. Hicolor
    // becomes the fallback, so names missing from the chosen theme can still be found there.
    for (const char* theme : {"Adwaita", "breeze", "oxygen", "hicolor"}) {
        for (const QString& dir : paths) {
            if (QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(theme) + QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(QLatin1String(theme));
                QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
                return;
            }
        }
    }
}

enum class Kind { Folder, Executable, File };

// The key also begins the cache key; mime is filled only for Kind::File.
struct FileType {
    Kind kind = Kind::File;
    QString key;    // cache key: the type's name
    QMimeType mime; // for a plain file
};

// Theme icon names, best first.
QStringList iconNames(const FileType& t)
{
    switch (t.kind) {
    case Kind::Folder:
        return {QStringLiteral("folder"), QStringLiteral("inode-directory")};
    case Kind::Executable:
        return {QStringLiteral("application-x-executable"), QStringLiteral("exec")};
    case Kind::File:
        break;
    }
    // A plain file tries its type's own icon, then its generic icon, then catch-alls. Text types
    // list text-x-generic twice, which is harmless because the first hit wins. Empty names are
    // dropped below.
    QStringList names{t.mime.iconName(), t.mime.genericIconName()};
    if (t.key.startsWith(QLatin1String("text/")))
        names << QStringLiteral("text-x-generic");
    names << QStringLiteral("application-x-generic") << QStringLiteral("text-x-generic") << QStringLiteral("unknown");
    names.removeAll(QString());
    return names;
}

// `mode`: the item's stat mode, links followed; none when nothing is there.
FileType fileTypeOf(std::optional<unsigned> mode, const QString& name)
{
    FileType t;
    // Because the mode follows links, a link to a folder shows as a folder.
    if (mode && S_ISDIR(*mode)) {
        t.kind = Kind::Folder;
        t.key = QStringLiteral("inode/directory");
        return t;
    }
    // Any execute bit counts, so mode 0744 is executable and 0644 is not. Devices, sockets and
    // missing items fall through to the name.
    if (mode && S_ISREG(*mode) && (*mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
        t.kind = Kind::Executable;
        t.key = QStringLiteral("application/x-executable");
        return t;
    }
    // The name alone decides: reading every file's first bytes would make a
    // large listing wait on the disk once per row.
    const QMimeType mime = MimeTypeForFileName(name);
    // Files sharing a type share one cache entry per width.
    t.key = mime.name();
    t.mime = mime;
    return t;
}

std::optional<unsigned> followedMode(const QByteArray& nativePath)
{
    // The exact bytes of the name reach the file system: a name that is not
    // valid UTF-8 still finds its own item.
    struct stat st {};
    // A missing item or a dangling link gives no mode, so only the name decides.
    if (::stat(nativePath.constData(), &st) != 0)
        return std::nullopt;
    return unsigned(st.st_mode);
}

QString nameOf(const QByteArray& nativePath)
{
    // With no slash, lastIndexOf gives -1 and the whole path becomes the name; a path ending in a
    // slash gives an empty name.
    return QString::fromUtf8(nativePath.mid(nativePath.lastIndexOf('/') + 1));
}

// A plain drawing for a machine without any icon theme, so every item has an icon.
QImage drawnIcon(Kind kind, int width)
{
    QImage img(width, width, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width;
    // The stroke is a sixteenth of the width but at least 1: 32 gives 2, and 8 gives 1.
    const qreal line = qMax<qreal>(1.0, w / 16.0);
    p.setPen(QPen(QColor(60, 60, 60), line));
    switch (kind) {
    case Kind::Folder: {
        QPainterPath path;
        // Coordinates are fractions of the width, so the drawing scales to any size.
        path.moveTo(w * 0.06, w * 0.22);
        path.lineTo(w * 0.40, w * 0.22);
        path.lineTo(w * 0.48, w * 0.32);
        path.lineTo(w * 0.94, w * 0.32);
        path.lineTo(w * 0.94, w * 0.84);
        path.lineTo(w * 0.06, w * 0.84);
        path.closeSubpath();
        p.setBrush(QColor(120, 160, 210));
        p.drawPath(path);
        break;
    }
    case Kind::Executable:
        p.setBrush(QColor(50, 50, 50));
        p.drawRoundedRect(QRectF(w * 0.08, w * 0.16, w * 0.84, w * 0.68), w * 0.08, w * 0.08);
        p.setPen(QPen(QColor(120, 220, 120), line));
        p.drawLine(QPointF(w * 0.22, w * 0.34), QPointF(w * 0.38, w * 0.48));
        p.drawLine(QPointF(w * 0.38, w * 0.48), QPointF(w * 0.22, w * 0.62));
        break;
    case Kind::File: {
        QPainterPath path;
        path.moveTo(w * 0.18, w * 0.06);
        path.lineTo(w * 0.62, w * 0.06);
        path.lineTo(w * 0.82, w * 0.26);
        path.lineTo(w * 0.82, w * 0.94);
        path.lineTo(w * 0.18, w * 0.94);
        path.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(path);
        break;
    }
    }
    return img;
}

QImage themeIcon(const FileType& type, int width)
{
    ensureIconTheme();
    for (const QString& name : iconNames(type)) {
        const QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull())
            continue;
        QImage img = icon.pixmap(QSize(width, width)).toImage();
        if (img.isNull())
            continue;
        // The theme may supply a smaller pixmap than asked for, so it is scaled to the exact
        // square.
        if (img.width() != width || img.height() != width)
            img = img.scaled(width, width, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // ARGB32 lets the mask code read each pixel as a QRgb.
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    // An empty image tells the caller that no theme name matched.
    return {};
}

// Icons are looked up once per type and width; a listing of thousands of
// files of a few types costs a few lookups.
const QImage& cachedIcon(std::optional<unsigned> mode, const QString& name, int width)
{
    static QHash<QString, QImage> cache;
    const FileType type = fileTypeOf(mode, name);
    // For example, "inode/directory@16": the same type at another width is a separate entry.
    const QString key = type.key + QLatin1Char('@') + QString::number(width);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage img = themeIcon(type, width);
        // The drawn fallback means a width of at least 1 always yields an image.
        if (img.isNull())
            img = drawnIcon(type.kind, width);
        it = cache.insert(key, img);
    }
    return *it;
}

} // namespace

fw::PicturePtr IconImageForMode(std::optional<unsigned> mode, const QString& name, int width)
{
    // A width below 1 returns nothing and never reaches the cache.
    if (width < 1)
        return nullptr;
    const QImage& img = cachedIcon(mode, name, width);
    if (img.isNull())
        return nullptr;
    return std::make_shared<fw::Picture>(img);
}

fw::PicturePtr IconMaskForMode(std::optional<unsigned> mode, const QString& name, int width)
{
    if (width < 1)
        return nullptr;
    const QImage& img = cachedIcon(mode, name, width);
    if (img.isNull())
        return nullptr;
    QImage mask(img.size(), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Grey is 255 minus alpha: opaque becomes black, transparent becomes white, and alpha
            // 128 gives 127.
            const int grey = 255 - qAlpha(src[x]);
            dst[x] = qRgb(grey, grey, grey);
        }
    }
    return std::make_shared<fw::Picture>(mask);
}

fw::PicturePtr IconImageForPath(const QByteArray& nativePath, int width)
{
    // An empty path returns nothing without calling stat.
    if (nativePath.isEmpty())
        return nullptr;
    return IconImageForMode(followedMode(nativePath), nameOf(nativePath), width);
}

fw::PicturePtr IconMaskForPath(const QByteArray& nativePath, int width)
{
    if (nativePath.isEmpty())
        return nullptr;
    return IconMaskForMode(followedMode(nativePath), nameOf(nativePath), width);
}

} // namespace pictkit

/*
 * Implements file items as byte paths. Each item's path either comes through normalized (made
 * absolute, slashes collapsed) or is an already normalized parent joined with a checked name, and
 * every file call uses those bytes as they are. QString forms pass through DecodeBytes and
 * EncodeBytes, so undecodable bytes survive the trip. The colon-path functions only transform
 * text, telling the boot volume apart from /Volumes/<name>. A folder's listing is cached by Count
 * and reused by Item until Count runs again.
 */
#include "framework/folderitem.h"

#include "framework/encoding.h"
#include "platform/dialect.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// Repeated and final "/" dropped ("/" itself stays); a relative path is taken
// from the current folder.
QByteArray normalized(const QByteArray& path)
{
    QByteArray in = path;
    // A relative path gets the current folder in front of it; if getcwd fails, the path stays
    // relative.
    if (!in.startsWith('/')) {
        // getcwd with a null buffer and size 0 allocates the buffer itself, hence the free below.
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd) {
            in = QByteArray(cwd) + '/' + in;
            std::free(cwd);
        }
    }
    QByteArray out;
    out.reserve(in.size());
    // Example: "//a///b/" becomes "/a/b/" here and "/a/b" once the final "/" is chopped; "." and
    // ".." stay as names.
    for (const char c : in) {
        if (c == '/' && out.endsWith('/'))
            continue;
        out += c;
    }
    while (out.size() > 1 && out.endsWith('/'))
        out.chop(1);
    return out;
}

// A ":" inside a Unix name is "/" in the colon form, and the other way round.
QString swapSeparators(QString text)
{
    // Example: the Unix name "a:b" becomes "a/b", and swapping again gives "a:b" back.
    for (QChar& c : text) {
        if (c == u'/')
            c = u':';
        else if (c == u':')
            c = u'/';
    }
    return text;
}

bool isPlainName(const QByteArray& name)
{
    // A NUL would cut the name short in system calls, a "/" would reach into another folder, and
    // "." or ".." would name this folder or its parent.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

} // namespace

// ---- colon form

QString UnixPathToColonPath(const QString& unixPath)
{
    return UnixPathToColonPath(unixPath, BootVolumeName());
}

QString ColonPathToUnixPath(const QString& colonPath)
{
    return ColonPathToUnixPath(colonPath, BootVolumeName());
}

QString UnixPathToColonPath(const QString& unixPath, const QString& bootVolumeName)
{
    // A relative path keeps the form that marks it relative; no item answers it.
    if (!unixPath.startsWith(u'/'))
        return u':' + swapSeparators(unixPath);
    // Example with boot volume "Disk": "/usr/bin" becomes "Disk:usr:bin".
    const QString bootForm = swapSeparators(bootVolumeName) + swapSeparators(unixPath);
    // Another volume is recognised by "Volumes" as the path's second field, and
    // gets its own form only when that form cannot be read as another item:
    // "/Volumes/x" (no "/" after the name) would be a bare name, and a volume
    // spelled like the boot volume would be read as the boot volume's path.
    const QString volumes = QStringLiteral("/Volumes/");
    if (unixPath.startsWith(volumes)) {
        // Example: "/Volumes/Data/x" gives "Data:x". "/Volumes/Data" has no ":" after the name
        // (nameEnd -1), and "/Volumes//x" gives nameEnd 0; both fall back to the boot form.
        const QString volumeForm = swapSeparators(unixPath.mid(volumes.size()));
        const qsizetype nameEnd = volumeForm.indexOf(u':');
        const QString bootPrefix = swapSeparators(bootVolumeName) + u':';
        if (nameEnd > 0 && !volumeForm.startsWith(bootPrefix))
            return volumeForm;
    }
    return bootForm;
}

QString ColonPathToUnixPath(const QString& colonPath, const QString& bootVolumeName)
{
    // A leading ":" marks a relative path; dropping only that mark reverses the relative case
    // above.
    if (colonPath.startsWith(u':'))
        return swapSeparators(colonPath.mid(1));
    const QString bootPrefix = swapSeparators(bootVolumeName) + u':';
    // Example: "Disk:usr:bin" gives "/usr/bin".
    if (colonPath.startsWith(bootPrefix))
        return u'/' + swapSeparators(colonPath.mid(bootPrefix.size()));
    if (!colonPath.contains(u':'))
        return {};
    // Any other first field is a volume's name: "Data:x" gives "/Volumes/Data/x".
    return QStringLiteral("/Volumes/") + swapSeparators(colonPath);
}

FolderItemPtr GetFolderItem(const QString& colonPath, int pathType)
{
    Q_UNUSED(pathType);
    if (colonPath.isEmpty())
        return ApplicationFolder();
    // A name without ":" is read as one Unix name in the application folder, a "/" in it standing
    // for a ":".
    if (!colonPath.contains(u':')) {
        const FolderItemPtr app = ApplicationFolder();
        return app ? app->Child(swapSeparators(colonPath)) : nullptr;
    }
    // A relative colon path gives nullptr here even though ColonPathToUnixPath can convert it.
    if (colonPath.startsWith(u':'))
        return nullptr;
    return FolderItem::FromUnixPath(ColonPathToUnixPath(colonPath));
}

FolderItemPtr Volume(int index)
{
    return index == 0 ? FolderItem::FromNativePath(QByteArrayLiteral("/")) : nullptr;
}

QString BootVolumeName()
{
    return platform::BootVolumeName();
}

FolderItemPtr ApplicationFolder()
{
    return FolderItem::FromUnixPath(ApplicationFolderPath());
}

FolderItemPtr ResourcesFolder()
{
    return FolderItem::FromUnixPath(ResourcesFolderPath());
}

// ---- FolderItem

FolderItemPtr FolderItem::FromNativePath(const QByteArray& nativePath)
{
    // A NUL would cut the path short in every system call: it names no item.
    if (nativePath.isEmpty() || nativePath.contains('\0'))
        return nullptr;
    return FolderItemPtr(new FolderItem(normalized(nativePath)));
}

FolderItemPtr FolderItem::FromUnixPath(const QString& unixPath)
{
    return FromNativePath(EncodeBytes(unixPath));
}

FolderItem::FolderItem(QByteArray normalizedPath) : path_(std::move(normalizedPath)) {}

QByteArray FolderItem::lastName() const
{
    // The root has no last name; Name and DisplayName show the boot volume's name for it instead.
    if (path_ == "/")
        return {};
    return path_.mid(path_.lastIndexOf('/') + 1);
}

FolderItemPtr FolderItem::Child(const QString& name) const
{
    const QByteArray bytes = EncodeBytes(name);
    if (!isPlainName(bytes))
        return nullptr;
    // Joining onto "/" without another slash keeps the path normalized without running normalized
    // again.
    return FolderItemPtr(new FolderItem(path_ == "/" ? '/' + bytes : path_ + '/' + bytes));
}

// Each call reads the folder again and replaces the cache; a folder that cannot be opened counts
// as empty.
int FolderItem::Count()
{
    std::vector<QByteArray> names;
    if (DIR* dir = ::opendir(path_.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // QByteArray compares raw bytes, so the order does not depend on the locale.
    std::sort(names.begin(), names.end());
    entries_ = std::move(names);
    return int(entries_->size());
}

FolderItemPtr FolderItem::Item(int index)
{
    // The folder is listed only on first use; later changes on disk show up only after Count.
    if (!entries_)
        Count();
    // Indices run from 1 to Count: index 1 is the first cached entry.
    if (index < 1 || index > int(entries_->size()))
        return nullptr;
    const QByteArray& name = (*entries_)[size_t(index - 1)];
    return FolderItemPtr(new FolderItem(path_ == "/" ? '/' + name : path_ + '/' + name));
}

bool FolderItem::Exists() const
{
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still exists.
    return ::lstat(path_.constData(), &st) == 0;
}

bool FolderItem::Visible() const
{
    return !platform::IsInvisibleName(DecodeBytes(lastName()));
}

bool FolderItem::Directory() const
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(path_.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString FolderItem::Name() const
{
    return path_ == "/" ? BootVolumeName() : DecodeBytes(lastName());
}

QString FolderItem::DisplayName() const
{
    // fromUtf8 shows undecodable bytes as U+FFFD, where Name keeps them as surrogate escapes.
    return path_ == "/" ? BootVolumeName() : QString::fromUtf8(lastName());
}

QString FolderItem::ShellPath() const
{
    return DecodeBytes(path_);
}

QString FolderItem::AbsolutePath() const
{
    if (path_ == "/")
        return UnixPathToColonPath(QStringLiteral("/"));
    QString unix = ShellPath();
    if (unix == QLatin1String("/Volumes")) // the folder itself, not a volume in it
        return swapSeparators(BootVolumeName()) + QStringLiteral(":Volumes:");
    // Two slashes means exactly /Volumes/<name>, a volume root, which gets a final "/" even if
    // Directory fails.
    const bool volumeRoot = unix.startsWith(QLatin1String("/Volumes/")) && unix.count(u'/') == 2;
    // A folder gets a final "/" so its colon form ends in ":"; for example, the folder
    // /Volumes/Data/docs becomes "Data:docs:".
    if (volumeRoot || Directory())
        unix += u'/';
    return UnixPathToColonPath(unix);
}

QString FolderItem::MacType() const
{
    return platform::IsMountPoint(path_) ? QStringLiteral("disk") : QString();
}

bool FolderItem::Delete()
{
    // lstat decides on the entry itself: rmdir only for a real folder, and unlink for anything
    // else, including a link to a folder.
    struct stat st {};
    if (::lstat(path_.constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return ::rmdir(path_.constData()) == 0;
    return ::unlink(path_.constData()) == 0;
}

FolderItemPtr FolderItem::CreatePrivateFolder(const QString& prefix) const
{
    // mkdtemp replaces the six trailing X with random characters in place, so path holds the final
    // name once the call succeeds.
    const QByteArray name = EncodeBytes(prefix) + "XXXXXX";
    if (!isPlainName(name))
        return nullptr;
    QByteArray path = (path_ == "/" ? QByteArray("/") : path_ + '/') + name;
    if (!::mkdtemp(path.data()))
        return nullptr;
    return FolderItemPtr(new FolderItem(path));
}

TextOutputStreamPtr FolderItem::CreateTextFile() const
{
    return TextOutputStream::Create(path_);
}

TextInputStreamPtr FolderItem::OpenAsTextFile(FinalLink link) const
{
    return TextInputStream::Open(path_, link);
}

BinaryStreamPtr FolderItem::OpenAsBinaryFile(bool readWrite, FinalLink link) const
{
    // The read-write case returns nullptr before touching the file.
    if (readWrite)
        return nullptr;
    return BinaryStream::Open(path_, link);
}

PicturePtr FolderItem::OpenAsPicture(FinalLink link, const PictureRequest& request) const
{
    // By the path's exact bytes: a name that is not valid UTF-8 reaches its
    // own file.
    return Picture::OpenNative(path_, link, request);
}

} // namespace fw

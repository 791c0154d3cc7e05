#include "platform/dialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMultiHash>
#include <QSet>
#include <QStorageInfo>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_MACOS
#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace platform {

namespace {
QString& probeOverride()
{
    static QString path;
    return path;
}

QString& adminOverride()
{
    static QString path;
    return path;
}

#ifndef Q_OS_MACOS
// A mount point of /proc/self/mountinfo, whose blanks and the like are written
// as octal escapes (\040).
QByteArray unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}
#endif
} // namespace

QString LongListOptions()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("-lTFhS");
#else
    return QStringLiteral("-lFhS --full-time");
#endif
}

QString LongListAllOptions()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("-alTFhS");
#else
    return QStringLiteral("-alFhS --full-time");
#endif
}

QString OpenCommand()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

bool OpenerMayWaitForApplication()
{
#ifdef Q_OS_MACOS
    return false;
#else
    return true;
#endif
}

#ifndef Q_OS_MACOS
namespace {

// Every process's parent, from /proc/<pid>/stat ("pid (name) state ppid ...",
// the name possibly holding blanks and parentheses).
QMultiHash<qint64, qint64> ChildrenByParent()
{
    QMultiHash<qint64, qint64> children;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/") + name + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (close < 0 || fields.size() < 2)
            continue;
        children.insert(fields.at(1).toLongLong(), pid);
    }
    return children;
}

// The opener's own programs: they pass the item on and are no application.
bool IsOpenerHelper(const QByteArray& argument)
{
    static const QSet<QByteArray> helpers = {
        "xdg-open",   "xdg-mime",  "file",      "mimetype",           "gio",     "gvfs-open", "gnome-open",
        "mate-open",  "kde-open",  "kde-open5", "kfmclient",          "exo-open", "dde-open", "pcmanfm",
        "run-mailcap", "see",      "mimeopen",  "enlightenment_open", "gdbus",
    };
    const qsizetype slash = argument.lastIndexOf('/');
    return helpers.contains(slash < 0 ? argument : argument.mid(slash + 1));
}

} // namespace
#endif

bool OpenerHasStartedApplication(qint64 openerPid, const QByteArray& item)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(openerPid);
    Q_UNUSED(item);
    return false;
#else
    const QMultiHash<qint64, qint64> children = ChildrenByParent();
    QList<qint64> pending = children.values(openerPid);
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        pending += children.values(pid);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The program, or the script a shell runs, comes before the item.
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (i > 0 && arguments.at(i) == item)
                return true;
            if (IsOpenerHelper(arguments.at(i)))
                break;
        }
    }
    return false;
#endif
}

bool RecursiveListingHasOperandHeader()
{
#ifdef Q_OS_MACOS
    return false;
#else
    return true;
#endif
}

QString WithoutOperandHeader(const QString& recursiveListing, const QString& operand)
{
    if (!RecursiveListingHasOperandHeader())
        return recursiveListing;
    const QString header = operand + u':';
    if (!recursiveListing.startsWith(header))
        return recursiveListing; // no header: the operand could not be listed
    const qsizetype end = header.size();
    if (end == recursiveListing.size())
        return QString();
    if (recursiveListing.at(end) != u'\n')
        return recursiveListing; // an entry line that only begins like the header
    return recursiveListing.mid(end + 1);
}

QString ProbeFolder()
{
    if (!probeOverride().isEmpty())
        return probeOverride();
#ifdef Q_OS_MACOS
    return QStringLiteral("/Users/Shared");
#else
    return QStringLiteral("/tmp");
#endif
}

QString AdminFolder()
{
    if (!adminOverride().isEmpty())
        return adminOverride();
#ifdef Q_OS_MACOS
    return QStringLiteral("/Applications");
#else
    return QStringLiteral("/usr/local");
#endif
}

void SetFoldersForTesting(const QString& probeFolder, const QString& adminFolder)
{
    probeOverride() = probeFolder;
    adminOverride() = adminFolder;
}

bool IsMountPoint(const QByteArray& nativePath)
{
    struct stat st {};
    if (nativePath.isEmpty() || ::lstat(nativePath.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false; // a link is never a volume, even one that leads to a mount point
#ifdef Q_OS_MACOS
    struct statfs fs {};
    if (::statfs(nativePath.constData(), &fs) != 0)
        return false;
    char resolved[PATH_MAX];
    if (!::realpath(nativePath.constData(), resolved))
        return false;
    return qstrcmp(resolved, fs.f_mntonname) == 0;
#else
    char* resolved = ::realpath(nativePath.constData(), nullptr);
    if (!resolved)
        return false;
    const QByteArray real(resolved);
    std::free(resolved);
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return real == "/";
    // Each line: id parent major:minor root mountpoint options ...
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && unescapeMountField(fields[4]) == real)
            return true;
    }
    return false;
#endif
}

QString BootVolumeName()
{
    // Read once: every colon path asks for it, and the label of the running
    // system's root does not change under it.
    static const QString name = [] {
        const QString label = QStorageInfo::root().name();
        return label.isEmpty() ? QStringLiteral("Disk") : label;
    }();
    return name;
}

bool IsInvisibleName(const QString& name)
{
    return name.startsWith(u'.');
}

QByteArray DefaultApplicationFolder()
{
#ifdef Q_OS_LINUX
    // The system's own record of the executable, taken as bytes: a folder
    // name that is not valid UTF-8 would not survive a trip through Qt's
    // file-name decoding.
    QByteArray path(PATH_MAX + 1, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (n > 0 && n < path.size()) {
        path.truncate(n);
        const qsizetype slash = path.lastIndexOf('/');
        if (slash == 0)
            return QByteArrayLiteral("/");
        if (slash > 0)
            return path.left(slash);
    }
#endif
    return QFile::encodeName(QCoreApplication::applicationDirPath());
}

QString ResourcesFolderRelative()
{
    return QStringLiteral("Resources");
}

} // namespace platform

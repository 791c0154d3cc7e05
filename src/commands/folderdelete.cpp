#include "commands/folderdelete.h"

#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "framework/text.h"

#include <sys/stat.h>

using namespace fw;

namespace commands {

namespace {

// The refusal's status, as rm gives for the root folder.
constexpr int kRefused = 1;

QString WithoutFinalSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

DeleteEntry ClassifyListingEntry(const QString& line)
{
    DeleteEntry entry;
    if (line.endsWith(u'/')) {
        const QString bare = line.left(line.size() - 1);
        // "./" would never end and "../" would empty the parent; "/" alone is
        // what is left of a folder whose name ended in a line end.
        if (bare.isEmpty() || bare == QStringLiteral(".") || bare == QStringLiteral(".."))
            return entry;
        entry.kind = EntryKind::Folder;
        entry.name = line;
        return entry;
    }
    QString name = line;
    if (name.endsWith(u'*') || name.endsWith(u'@'))
        name.chop(1);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return entry;
    entry.kind = EntryKind::File;
    entry.name = name;
    return entry;
}

QStringList ListingEntries(const QString& listing)
{
    QStringList entries;
    const QString eol = EndOfLine();
    const int n = CountFields(listing, eol) - 1;
    for (int i = 1; i <= n; ++i)
        entries << NthField(listing, eol, i);
    return entries;
}

QString RemoveFileLine(const QString& folder, const QString& name)
{
    return QStringLiteral("rm ") + ShellQuote(folder + name);
}

QString RemoveFolderLine(const QString& folder)
{
    return QStringLiteral("rmdir ") + ShellQuote(folder);
}

bool IsSymbolicLink(const QString& path)
{
    struct stat st {};
    const QByteArray native = EncodeBytes(WithoutFinalSlashes(path));
    return !native.isEmpty() && ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRootFolder(const QString& path)
{
    struct stat st {};
    struct stat root {};
    const QByteArray native = EncodeBytes(path);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || ::stat("/", &root) != 0)
        return false;
    return st.st_dev == root.st_dev && st.st_ino == root.st_ino;
}

int DeleteFolderTree(const QString& folder, const ListingReader& readListing)
{
    // Without its final "/" the entries would be joined onto a sibling's name.
    if (!folder.endsWith(u'/') || IsRootFolder(folder) || IsSymbolicLink(folder))
        return kRefused;

    // One shell object runs this folder's rm lines and its rmdir.
    Shell sh;
    const QStringList entries = ListingEntries(readListing(folder));
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const DeleteEntry entry = ClassifyListingEntry(entries.at(i));
        switch (entry.kind) {
        case EntryKind::Skip: break;
        case EntryKind::Folder:
            // Refused there when it is a link (a name cut at a line end can
            // look like a folder).
            DeleteFolderTree(folder + entry.name, readListing);
            break;
        case EntryKind::File: sh.Execute(RemoveFileLine(folder, entry.name)); break;
        }
    }
    sh.Execute(RemoveFolderLine(folder));
    return sh.ErrorCode();
}

} // namespace commands

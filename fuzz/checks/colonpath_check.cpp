#include "checks/checks.h"

#include "browser/listingrules.h"
#include "framework/encoding.h"
#include "framework/folderitem.h"

namespace fuzzcheck {

namespace {

// The colon form that the windows hand to GetFolderItem, and its way back.
QString ColonForm(const QString& unixPath)
{
    return browser::UnixPathToMacPath(unixPath, fw::BootVolumeName());
}

QString UnixForm(const QString& colonPath)
{
    return fw::ColonPathToUnixPath(colonPath);
}

} // namespace

Finding CheckColonPath(const QByteArray& input)
{
    // A NUL ends a path for every system call, and the program builds its
    // paths absolute and without empty names.
    if (input.contains('\0'))
        return {};
    QByteArray path = '/' + input;
    while (path.contains("//"))
        path.replace("//", "/");

    const QString colon = ColonForm(fw::DecodeBytes(path));
    const QByteArray back = fw::EncodeBytes(UnixForm(colon));
    if (back != path)
        return Shown(path) + " has the colon form " + Shown(fw::EncodeBytes(colon)) + ", which converts back to "
             + Shown(back);

    // The item: its path without a final "/".
    QByteArray item = path;
    if (item.size() > 1 && item.endsWith('/'))
        item.chop(1);
    const fw::FolderItemPtr named = fw::GetFolderItem(colon, 0);
    if (!named)
        return Shown(path) + " has the colon form " + Shown(fw::EncodeBytes(colon)) + ", which names no item";
    if (named->nativePath() != item)
        return Shown(path) + " has the colon form " + Shown(fw::EncodeBytes(colon)) + ", which names "
             + Shown(named->nativePath());
    return {};
}

} // namespace fuzzcheck

#pragma once

// Trees deeper than any path the system takes, made and looked at level by
// level through held folders: level i holds "a.txt", "z.txt" and the folder
// of level i + 1, named "sub_folder_" and i, its digits led by zeros up to
// the length asked (15 bytes unless told: i in four digits).

#include "platform/helditem.h"
#include "platform/treewalk.h"
#include "support/tempdir.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

constexpr int kDeepNameLength = 15;

inline QByteArray DeepLevelName(int level, int length = kDeepNameLength)
{
    const QByteArray stem("sub_folder_");
    return stem + QByteArray::number(level).rightJustified(length - stem.size(), '0');
}

// Makes such a tree of `depth` levels at `top`; false when it could not.
inline bool MakeDeepTree(const QString& top, int depth, int nameLength = kDeepNameLength)
{
    if (!QDir().mkpath(top))
        return false;
    platform::HeldItem here = platform::HeldItem::AtPath(Native(top), true);
    for (int level = 0; level < depth && here.Holds(); ++level) {
        for (const char* name : {"a.txt", "z.txt"}) {
            const int fd = ::openat(here.Fd(), name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, name, 1) != 1)
                return false;
            ::close(fd);
        }
        const QByteArray name = DeepLevelName(level, nameLength);
        if (::mkdirat(here.Fd(), name.constData(), 0755) != 0)
            return false;
        here = platform::HeldItem::OpenFolder(here.Fd(), name);
    }
    return here.Holds();
}

// How many whole levels of that shape stand at `top`.
inline int DeepLevels(const QString& top, int nameLength = kDeepNameLength)
{
    platform::HeldItem here = platform::HeldItem::AtPath(Native(top), true);
    for (int level = 0;; ++level) {
        const auto names = platform::FolderNames(here);
        if (!names || names->size() != 3 || !here.EntryStat("a.txt", false) || !here.EntryStat("z.txt", false))
            return level;
        here = platform::HeldItem::OpenFolder(here.Fd(), DeepLevelName(level, nameLength));
        if (!here.Holds())
            return level;
    }
}

} // namespace testsupport

#include "platform/treewalk.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::optional<std::vector<QByteArray>> FolderNames(const HeldItem& folder)
{
    if (!folder.IsFolder())
        return std::nullopt;
    // A descriptor of its own: reading moves its position, and closedir closes it.
    const int fd = ::openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
        errno = 0;
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

bool TreePosition::Down(const QByteArray& name, const std::optional<ItemIdentity>& expected)
{
    HeldItem into = HeldItem::OpenFolder(here_.Fd(), name, expected);
    if (!into.Holds())
        return false;
    Down(std::move(into));
    return true;
}

void TreePosition::Down(HeldItem into)
{
    above_.push_back(here_.Identity());
    here_ = std::move(into);
}

bool TreePosition::Up()
{
    if (above_.empty())
        return false;
    HeldItem parent = HeldItem::OpenFolder(here_.Fd(), "..", above_.back());
    if (!parent.Holds())
        return false;
    above_.pop_back();
    here_ = std::move(parent);
    return true;
}

bool IsWithin(const HeldItem& folder, const ItemIdentity& ancestor)
{
    HeldItem here = folder.Copy();
    while (here.IsFolder()) {
        if (here.Identity() == ancestor)
            return true;
        HeldItem parent = HeldItem::OpenFolder(here.Fd(), "..");
        // The root is its own parent.
        if (!parent.Holds() || parent.Identity() == here.Identity())
            return false;
        here = std::move(parent);
    }
    return false;
}

} // namespace platform

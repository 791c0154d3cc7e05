#include "platform/treewalk.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::optional<std::vector<QByteArray>> FolderNames(const HeldItem& folder)
{
    const HeldItem readable = folder.FolderForReading();
    if (!readable.IsFolder())
        return std::nullopt;
    // A descriptor of its own, as closedir closes it, read from the start.
    const int fd = ::fcntl(readable.Fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = ::lseek(fd, 0, SEEK_SET) == 0 ? ::fdopendir(fd) : nullptr;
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
    HeldItem into = HeldItem::FolderToWalk(here_.Fd(), name, expected);
    if (!into.Holds())
        return false;
    Down(std::move(into));
    return true;
}

void TreePosition::Down(HeldItem into)
{
    above_.push_back(here_.Identity());
    parent_ = std::move(here_);
    here_ = std::move(into);
}

bool TreePosition::Up()
{
    if (above_.empty() || !parent_.Holds())
        return false;
    here_ = std::move(parent_);
    above_.pop_back();
    // The next folder up, through this one's "..": the walk went down
    // through this folder, so it may go through it. Should it have been
    // moved out of the tree since, the walk ends on its next way up.
    if (!above_.empty())
        parent_ = HeldItem::FolderToWalk(here_.Fd(), "..", above_.back());
    return true;
}

bool MayLieWithin(const HeldItem& folder, const ItemIdentity& ancestor)
{
    HeldItem here = folder.Copy();
    for (;;) {
        if (!here.IsFolder() || here.Identity() == ancestor)
            return true;
        // Held for its identity where it may not be read: going up needs
        // only the right to go through the folder below.
        HeldItem parent = HeldItem::FolderToWalk(here.Fd(), "..");
        if (!parent.Holds())
            return true;
        // The root is its own parent.
        if (parent.Identity() == here.Identity())
            return false;
        here = std::move(parent);
    }
}

WalkEnd WalkTree(HeldItem top, WalkSteps& steps)
{
    // A folder being gone through: its entries, the next to visit, and its
    // own name and identity in the folder above.
    struct Level {
        std::vector<WalkEntry> entries;
        size_t next = 0;
        QByteArray name;
        ItemIdentity id;
    };
    TreePosition at(std::move(top));
    std::optional<std::vector<WalkEntry>> listed = steps.List(at);
    if (!listed)
        return WalkEnd::TopUnlisted;
    std::vector<Level> levels;
    levels.push_back(Level{std::move(*listed), 0, QByteArray(), ItemIdentity()});
    for (;;) {
        if (steps.Stopped())
            return WalkEnd::Ended;
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            if (levels.size() == 1)
                return WalkEnd::Done;
            const Level done = std::move(level);
            levels.pop_back();
            if (!at.Up() || !steps.Left(at, done.name, done.id, FolderVisit::Listed))
                return WalkEnd::Ended;
            continue;
        }
        const WalkEntry entry = std::move(level.entries[level.next++]);
        const std::optional<ItemIdentity> folder = steps.Visit(at, entry);
        if (!folder)
            continue;
        if (!at.Down(entry.name, *folder)) {
            if (!steps.Left(at, entry.name, *folder, FolderVisit::NotEntered))
                return WalkEnd::Ended;
            continue;
        }
        steps.Entered(at, entry.name);
        listed = steps.List(at);
        if (!listed) {
            if (!at.Up() || !steps.Left(at, entry.name, *folder, FolderVisit::Unlisted))
                return WalkEnd::Ended;
            continue;
        }
        levels.push_back(Level{std::move(*listed), 0, entry.name, *folder});
    }
}

} // namespace platform

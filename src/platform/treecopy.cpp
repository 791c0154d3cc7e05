#include "platform/treecopy.h"

#include "platform/files.h"
#include "platform/treewalk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// Tries at a name that another user keeps putting things at.
constexpr int kAttempts = 3;
// A large file is copied in pieces, so a stop is seen between them.
constexpr size_t kPiece = size_t(8) << 20;
constexpr size_t kBuffer = size_t(256) << 10;
constexpr mode_t kSetId = S_ISUID | S_ISGID;
constexpr mode_t kPermissions = 07777;

bool Stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

bool Stopped(const CopyOptions& o)
{
    return Stopped(o.stop);
}

// What stands at `name` in the folder `dirFd`, a link not followed; none
// when nothing is there (errno ENOENT) or it cannot be looked at.
std::optional<struct stat> StatAt(int dirFd, const QByteArray& name)
{
    struct stat st {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

// The whole of `out` written, again after a signal.
bool WriteAll(int out, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(out, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

// Copies the bytes of `in` from `at` to `end` (or to its end, for -1) to
// the same place in `out`; the place reached, or -1 after a failure.
off_t CopyRange(int in, int out, off_t at, off_t end, const CopyOptions& o, bool& plain)
{
    std::vector<char> buffer;
    while (end < 0 || at < end) {
        if (Stopped(o))
            return -1;
        const size_t want = end < 0 ? kPiece : size_t(std::min<off_t>(end - at, off_t(kPiece)));
        if (!plain) {
            off_t from = at;
            off_t to = at;
            const ssize_t n = ::copy_file_range(in, &from, out, &to, want, 0);
            if (n > 0) {
                at += n;
                continue;
            }
            if (n == 0)
                return at; // the file ended sooner than it said
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
                return -1;
            plain = true; // not between these two: read and write
        }
        if (buffer.empty())
            buffer.resize(kBuffer);
        const ssize_t n = ::pread(in, buffer.data(), std::min(want, buffer.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return at;
        if (!WriteAll(out, buffer.data(), size_t(n), at))
            return -1;
        at += n;
    }
    return at;
}

// Copies a regular file's bytes; holes stay holes, as cp leaves them.
bool CopyBytes(int in, int out, off_t size, const CopyOptions& o)
{
    bool plain = false;
    if (size == 0) {
        // Said to be empty, yet it may hold bytes (a file of /proc): to its end.
        const off_t end = CopyRange(in, out, 0, -1, o, plain);
        return end >= 0;
    }
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // a hole up to the end
        if (data < 0)
            data = at; // holes not known here: every byte
        if (data >= size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        const off_t reached = CopyRange(in, out, data, hole, o, plain);
        if (reached < 0)
            return false;
        if (reached < hole) {
            size = reached; // it shrank meanwhile
            break;
        }
        at = hole;
    }
    return ::ftruncate(out, size) == 0;
}

struct timespec Times(const struct stat& st, bool modified)
{
    return modified ? st.st_mtim : st.st_atim;
}

// The owner, mode and times of `source` given to the item held as `fd`.
bool KeepAttributes(int fd, const struct stat& source)
{
    // Only an administrator may give an item away: otherwise it stays ours.
    if (::fchown(fd, source.st_uid, source.st_gid) != 0 && errno != EPERM)
        return false;
    const struct timespec times[2] = {Times(source, false), Times(source, true)};
    return ::fchmod(fd, source.st_mode & kPermissions) == 0 && ::futimens(fd, times) == 0;
}

// The same for an item that cannot be opened (a link, a FIFO, a device),
// by its name, once it is still the one just made there: ours, of its kind.
bool KeepAttributesAt(int dirFd, const QByteArray& name, const struct stat& source)
{
    const std::optional<struct stat> made = StatAt(dirFd, name);
    if (!made || (made->st_mode & S_IFMT) != (source.st_mode & S_IFMT) || made->st_uid != ::geteuid())
        return false;
    if (::fchownat(dirFd, name.constData(), source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW) != 0 && errno != EPERM)
        return false;
    if (!S_ISLNK(source.st_mode)
        && ::fchmodat(dirFd, name.constData(), source.st_mode & kPermissions, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const struct timespec times[2] = {Times(source, false), Times(source, true)};
    return ::utimensat(dirFd, name.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Makes room at `name` for an item that is no folder: what stands there
// goes, unless it is a folder (cp does not put a file in a folder's place).
bool ClearName(int dirFd, const QByteArray& name)
{
    const std::optional<struct stat> st = StatAt(dirFd, name);
    if (!st)
        return errno == ENOENT;
    if (S_ISDIR(st->st_mode))
        return false;
    return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
}

// Where a regular file's copy is written.
struct FileTarget {
    UniqueFd fd;
    // The regular file it replaces, whose owner, group and permission bits
    // it takes.
    std::optional<struct stat> replaced;
};

// The file standing at `name` when it may be written into (a regular file
// with no other name), else a new file there, what stood there removed.
std::optional<FileTarget> OpenFileTarget(int dirFd, const QByteArray& name, const struct stat& source,
                                         const CopyOptions& o)
{
    FileTarget target;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<struct stat> st = StatAt(dirFd, name);
        if (!st) {
            if (errno != ENOENT)
                return std::nullopt;
            const bool ownMode = !o.keepAttributes && !target.replaced;
            const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                    ownMode ? source.st_mode & 0777 : S_IRUSR | S_IWUSR);
            if (fd >= 0) {
                target.fd = UniqueFd(fd);
                return target;
            }
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        // Neither a folder's place nor the source itself.
        if (S_ISDIR(st->st_mode) || IdentityOf(*st) == IdentityOf(source))
            return std::nullopt;
        if (!o.keepAttributes && S_ISREG(st->st_mode) && st->st_nlink == 1) {
            const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == ETXTBSY || errno == EROFS))
                return std::nullopt;
            if (fd >= 0) {
                UniqueFd written(fd);
                struct stat opened {};
                if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1
                    && IdentityOf(opened) == IdentityOf(*st)) {
                    // As writing into it would, set-id bits go.
                    if (((opened.st_mode & kSetId) && ::fchmod(fd, opened.st_mode & kPermissions & ~kSetId) != 0)
                        || ::ftruncate(fd, 0) != 0)
                        return std::nullopt;
                    target.fd = std::move(written);
                    return target;
                }
            }
            // Something else stood there by the time it was opened: look again.
            continue;
        }
        if (S_ISREG(st->st_mode) && !o.keepAttributes)
            target.replaced = st;
        if (::unlinkat(dirFd, name.constData(), 0) != 0 && errno != ENOENT)
            return std::nullopt;
    }
    return std::nullopt;
}

// Copies the regular file open as `in` (`source` its stat) to `name`.
bool CopyFile(int in, const struct stat& source, int dirFd, const QByteArray& name, const CopyOptions& o)
{
    std::optional<FileTarget> target = OpenFileTarget(dirFd, name, source, o);
    if (!target)
        return false;
    const int out = target->fd.get();
    if (!CopyBytes(in, out, source.st_size, o))
        return false;
    if (o.keepAttributes)
        return KeepAttributes(out, source);
    if (target->replaced) {
        const struct stat& old = *target->replaced;
        if (::fchown(out, old.st_uid, old.st_gid) != 0 && errno != EPERM)
            return false;
        return ::fchmod(out, old.st_mode & kPermissions & ~kSetId) == 0;
    }
    return true;
}

// A link's own text.
std::optional<QByteArray> LinkText(int dirFd, const QByteArray& name, const struct stat& st)
{
    QByteArray text(qsizetype(std::max<off_t>(st.st_size, 255)) + 1, '\0');
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const ssize_t n = ::readlinkat(dirFd, name.constData(), text.data(), size_t(text.size()));
        if (n < 0)
            return std::nullopt;
        if (n < text.size()) {
            text.truncate(qsizetype(n));
            return text;
        }
        text.resize(text.size() * 2); // it grew meanwhile
    }
    return std::nullopt;
}

// Makes a link, FIFO, socket or device like `source` at `name`, replacing
// what stands there (a folder excepted).
bool MakeLikeAt(int dirFd, const QByteArray& name, const struct stat& source, const QByteArray& linkText,
                const CopyOptions& o)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!ClearName(dirFd, name))
            return false;
        const int made = S_ISLNK(source.st_mode)
            ? ::symlinkat(linkText.constData(), dirFd, name.constData())
            : ::mknodat(dirFd, name.constData(),
                        (source.st_mode & S_IFMT) | (o.keepAttributes ? S_IRUSR | S_IWUSR : source.st_mode & 0777),
                        source.st_rdev);
        if (made == 0)
            return !o.keepAttributes || KeepAttributesAt(dirFd, name, source);
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Copies an item that is no folder, `name` in `fromFd` (whose stat is
// `st`), to `toName` in `toFd`.
bool CopyEntry(int fromFd, const QByteArray& name, const struct stat& st, int toFd, const QByteArray& toName,
               const CopyOptions& o)
{
    if (S_ISREG(st.st_mode)) {
        // Opened only once it is known to be a regular file, through that
        // very hold: a device put at its name meanwhile is never opened.
        const UniqueFd in(OpenRegularFile(fromFd, name, false));
        struct stat opened {};
        if (!in.valid() || ::fstat(in.get(), &opened) != 0)
            return false;
        return CopyFile(in.get(), opened, toFd, toName, o);
    }
    QByteArray text;
    if (S_ISLNK(st.st_mode)) {
        const std::optional<QByteArray> read = LinkText(fromFd, name, st);
        if (!read)
            return false;
        text = *read;
    }
    return MakeLikeAt(toFd, toName, st, text, o);
}

// A folder of the copy: made at `name`, or the one standing there taking
// the copy in.
struct CopyFolder {
    HeldItem folder;
    bool made = false;
};

std::optional<CopyFolder> MakeFolder(int dirFd, const QByteArray& name, const struct stat& source,
                                     const CopyOptions& o)
{
    // Made writable and searchable for the copy to go in; its own mode
    // comes once its entries are in.
    const mode_t mode = o.keepAttributes ? S_IRWXU : (source.st_mode & 01777) | S_IRWXU;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (::mkdirat(dirFd, name.constData(), mode) == 0) {
            CopyFolder made{HeldItem::OpenFolder(dirFd, name), true};
            struct stat st {};
            // The folder made, not one put in its place since: only ours.
            if (!made.folder.Holds() || ::fstat(made.folder.Fd(), &st) != 0 || st.st_uid != ::geteuid())
                return std::nullopt;
            return made;
        }
        if (errno != EEXIST)
            return std::nullopt;
        const std::optional<struct stat> there = StatAt(dirFd, name);
        if (!there)
            continue;
        if (!S_ISDIR(there->st_mode))
            return std::nullopt; // cp does not put a folder in a file's place
        CopyFolder merged{HeldItem::OpenFolder(dirFd, name, IdentityOf(*there)), false};
        if (merged.folder.Holds())
            return merged;
    }
    return std::nullopt;
}

// A folder of the copy once its entries are in: the mode it was made for.
bool FinishFolder(const HeldItem& folder, const struct stat& source, bool made, const CopyOptions& o)
{
    // A move's folder is the source's, even where an empty one gave way.
    if (o.keepAttributes)
        return KeepAttributes(folder.Fd(), source);
    if (!made)
        return true;
    const mode_t missing = S_IRWXU & ~source.st_mode;
    if (missing == 0)
        return true;
    struct stat st {};
    return ::fstat(folder.Fd(), &st) == 0 && ::fchmod(folder.Fd(), st.st_mode & kPermissions & ~missing) == 0;
}

using IdentityKey = std::pair<quint64, quint64>;

IdentityKey KeyOf(const ItemIdentity& id)
{
    return {id.device, id.inode};
}

// Copies the folder `source` (open, of stat `top`) into the folder `copy`.
bool CopyTree(HeldItem source, const struct stat& top, CopyFolder copy, const CopyOptions& o)
{
    struct Frame {
        std::vector<QByteArray> names;
        size_t next = 0;
        struct stat source;
        bool made = false;
    };
    bool whole = true;
    // The copy's own folders, never copied again when met inside the source.
    std::set<IdentityKey> ours{KeyOf(copy.folder.Identity())};
    std::vector<Frame> frames;
    const auto enter = [&](const HeldItem& folder, const struct stat& st, bool made) {
        std::optional<std::vector<QByteArray>> names = FolderNames(folder);
        whole = whole && names.has_value();
        frames.push_back(Frame{names ? std::move(*names) : std::vector<QByteArray>(), 0, st, made});
    };
    enter(source, top, copy.made);
    TreePosition from(std::move(source));
    TreePosition to(std::move(copy.folder));

    while (!frames.empty()) {
        if (Stopped(o))
            return false;
        Frame& here = frames.back();
        if (here.next == here.names.size()) {
            whole = FinishFolder(to.Here(), here.source, here.made, o) && whole;
            frames.pop_back();
            if (frames.empty())
                break;
            if (!from.Up() || !to.Up())
                return false;
            continue;
        }
        const QByteArray name = std::move(here.names[here.next++]);
        const std::optional<struct stat> st = StatAt(from.Fd(), name);
        if (!st) {
            whole = false;
            continue;
        }
        if (!S_ISDIR(st->st_mode)) {
            whole = CopyEntry(from.Fd(), name, *st, to.Fd(), name, o) && whole;
            continue;
        }
        HeldItem sub = HeldItem::OpenFolder(from.Fd(), name, IdentityOf(*st));
        if (!sub.Holds() || ours.count(KeyOf(sub.Identity()))) {
            whole = false;
            continue;
        }
        std::optional<CopyFolder> made = MakeFolder(to.Fd(), name, *st, o);
        if (!made) {
            whole = false;
            continue;
        }
        ours.insert(KeyOf(made->folder.Identity()));
        enter(sub, *st, made->made);
        from.Down(std::move(sub));
        to.Down(std::move(made->folder));
    }
    return whole;
}

// A held regular file opened for reading through its hold.
UniqueFd ReopenFile(const HeldItem& item)
{
    char through[64];
    std::snprintf(through, sizeof through, "/proc/self/fd/%d", item.Fd());
    UniqueFd fd(::open(through, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || IdentityOf(st) != item.Identity())
        return UniqueFd();
    return fd;
}

} // namespace

bool CopyItem(const HeldItem& source, const HeldItem& into, const QByteArray& name, const CopyOptions& o)
{
    struct stat st {};
    if (!source.Holds() || !into.IsFolder() || name.isEmpty() || name.contains('/')
        || ::fstat(source.Fd(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        // Never into itself: the copy would have no end.
        if (IsWithin(into, IdentityOf(st)))
            return false;
        HeldItem top = HeldItem::OpenFolder(source.Fd(), ".", IdentityOf(st));
        std::optional<CopyFolder> copy = top.Holds() ? MakeFolder(into.Fd(), name, st, o) : std::nullopt;
        return copy && CopyTree(std::move(top), st, std::move(*copy), o);
    }
    if (S_ISREG(st.st_mode)) {
        const UniqueFd in = ReopenFile(source);
        return in.valid() && CopyFile(in.get(), st, into.Fd(), name, o);
    }
    QByteArray text;
    if (S_ISLNK(st.st_mode)) {
        const std::optional<QByteArray> read = LinkText(source.Fd(), QByteArray(""), st);
        if (!read)
            return false;
        text = *read;
    }
    return MakeLikeAt(into.Fd(), name, st, text, o);
}

bool RemoveItem(const HeldItem& folder, const QByteArray& name, const ItemIdentity& expected,
                const std::atomic<bool>* stop)
{
    const std::optional<struct stat> st = folder.Holds() ? StatAt(folder.Fd(), name) : std::nullopt;
    if (!st || IdentityOf(*st) != expected)
        return false;
    if (!S_ISDIR(st->st_mode))
        return ::unlinkat(folder.Fd(), name.constData(), 0) == 0;

    struct Frame {
        std::vector<QByteArray> names;
        size_t next = 0;
        QByteArray name; // in the folder above
        ItemIdentity id;
    };
    TreePosition at(folder.Copy());
    std::vector<Frame> frames;
    bool whole = true;
    const auto enter = [&](const QByteArray& entry, const ItemIdentity& id) {
        if (!at.Down(entry, id)) {
            whole = false;
            return;
        }
        std::optional<std::vector<QByteArray>> names = FolderNames(at.Here());
        whole = whole && names.has_value();
        frames.push_back(Frame{names ? std::move(*names) : std::vector<QByteArray>(), 0, entry, id});
    };
    enter(name, expected);
    while (!frames.empty()) {
        if (Stopped(stop))
            return false;
        Frame& here = frames.back();
        if (here.next == here.names.size()) {
            const Frame done = std::move(here);
            frames.pop_back();
            if (!at.Up())
                return false;
            const std::optional<struct stat> now = StatAt(at.Fd(), done.name);
            whole = now && IdentityOf(*now) == done.id && ::unlinkat(at.Fd(), done.name.constData(), AT_REMOVEDIR) == 0
                && whole;
            continue;
        }
        const QByteArray entry = std::move(here.names[here.next++]);
        const std::optional<struct stat> entrySt = StatAt(at.Fd(), entry);
        if (!entrySt) {
            whole = whole && errno == ENOENT; // gone already
            continue;
        }
        if (S_ISDIR(entrySt->st_mode))
            enter(entry, IdentityOf(*entrySt));
        else if (::unlinkat(at.Fd(), entry.constData(), 0) != 0 && errno != ENOENT)
            whole = false;
    }
    return whole;
}

bool MoveItem(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
              const QByteArray& toName, const std::atomic<bool>* stop)
{
    if (!from.IsFolder() || !to.IsFolder() || toName.isEmpty() || toName.contains('/'))
        return false;
    const HeldItem item = HeldItem::At(from.Fd(), name, false);
    if (!item.Holds() || item.Identity() != expected)
        return false;
    // A rename replaces what stands at the name, never going into it.
    if (::renameat(from.Fd(), name.constData(), to.Fd(), toName.constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // Another file system: as a rename would, an empty folder at the name
    // gives way to a folder, and nothing else does.
    if (const std::optional<struct stat> there = StatAt(to.Fd(), toName)) {
        const bool folders = item.IsFolder() && S_ISDIR(there->st_mode);
        if (folders) {
            const std::optional<std::vector<QByteArray>> names
                = FolderNames(HeldItem::OpenFolder(to.Fd(), toName, IdentityOf(*there)));
            if (!names || !names->empty())
                return false;
        } else if (item.IsFolder() || S_ISDIR(there->st_mode)) {
            return false;
        }
    }
    const CopyOptions keep{true, stop};
    // The source goes only once its copy is whole.
    return CopyItem(item, to, toName, keep) && !Stopped(keep) && RemoveItem(from, name, expected, stop);
}

} // namespace platform

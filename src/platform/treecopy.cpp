#include "platform/treecopy.h"

#include "platform/extattrs.h"
#include "platform/files.h"
#include "platform/treewalk.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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

// How a file's bytes go across: by the kernel where it can, else read and
// written here.
struct ByteCopy {
    bool plain = false;
    bool rangeCopied = false; // copy_file_range has copied something
};

// Copies the bytes of `in` from `at` to `end` (or to its end, for -1) to
// the same place in `out`; the place reached, or -1 after a failure.
off_t CopyRange(int in, int out, off_t at, off_t end, const CopyOptions& o, ByteCopy& how)
{
    std::vector<char> buffer;
    while (end < 0 || at < end) {
        if (Stopped(o))
            return -1;
        const size_t want = end < 0 ? kPiece : size_t(std::min<off_t>(end - at, off_t(kPiece)));
        if (!how.plain) {
            off_t from = at;
            off_t to = at;
            const ssize_t n = ::copy_file_range(in, &from, out, &to, want, 0);
            if (n > 0) {
                at += n;
                how.rangeCopied = true;
                continue;
            }
            // Some files (of /proc, /sys) say they hold bytes, yet the kernel
            // copies none of them: read them, as for an end that came sooner.
            if (n == 0 && how.rangeCopied)
                return at;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
                return -1;
            how.plain = true; // not between these two: read and write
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
    ByteCopy how;
    if (size == 0) {
        // Said to be empty, yet it may hold bytes (a file of /proc): to its end.
        const off_t end = CopyRange(in, out, 0, -1, o, how);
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
        const off_t reached = CopyRange(in, out, data, hole, o, how);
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

// The owner, mode, extended attributes (those of the item open as `from`,
// when given) and times of `source` given to the item held as `fd`. The
// attributes come after the owner, which takes a file's capabilities away.
bool KeepAttributes(int fd, const struct stat& source, int from = -1)
{
    // Only an administrator may give an item away: otherwise it stays ours.
    if (::fchown(fd, source.st_uid, source.st_gid) != 0 && errno != EPERM)
        return false;
    if (::fchmod(fd, source.st_mode & kPermissions) != 0)
        return false;
    if (from >= 0)
        CopyExtendedAttributes(from, fd);
    const struct timespec times[2] = {Times(source, false), Times(source, true)};
    return ::futimens(fd, times) == 0;
}

// Where an item stands in the source: the extended attributes of one that
// cannot be opened (a link, a FIFO, a device) are read there.
struct SourcePlace {
    int folder = -1;
    QByteArray name;
    ItemIdentity folderId;
};

// The same for such an item, by its name, once it is still the one just
// made there: ours, of its kind.
bool KeepAttributesAt(int dirFd, const QByteArray& name, const struct stat& source, const SourcePlace& from)
{
    const std::optional<struct stat> made = StatAt(dirFd, name);
    if (!made || (made->st_mode & S_IFMT) != (source.st_mode & S_IFMT) || made->st_uid != ::geteuid())
        return false;
    if (::fchownat(dirFd, name.constData(), source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW) != 0 && errno != EPERM)
        return false;
    if (!S_ISLNK(source.st_mode)
        && ::fchmodat(dirFd, name.constData(), source.st_mode & kPermissions, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (from.folder >= 0)
        CopyExtendedAttributesAt(from.folder, from.name, dirFd, name);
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
        return KeepAttributes(out, source, in);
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
                const SourcePlace& from, const CopyOptions& o)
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
            return !o.keepAttributes || KeepAttributesAt(dirFd, name, source, from);
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Copies an item that is no folder, `name` in `fromFd` (whose stat is
// `st`), to `toName` in `toFd`; the stat of what was copied, once it was.
std::optional<struct stat> CopyEntry(int fromFd, const QByteArray& name, const struct stat& st, int toFd,
                                     const QByteArray& toName, const CopyOptions& o)
{
    if (S_ISREG(st.st_mode)) {
        // Opened only once it is known to be a regular file, through that
        // very hold: a device put at its name meanwhile is never opened.
        const UniqueFd in(OpenRegularFile(fromFd, name, false));
        struct stat opened {};
        if (!in.valid() || ::fstat(in.get(), &opened) != 0 || !CopyFile(in.get(), opened, toFd, toName, o))
            return std::nullopt;
        return opened;
    }
    QByteArray text;
    if (S_ISLNK(st.st_mode)) {
        const std::optional<QByteArray> read = LinkText(fromFd, name, st);
        if (!read)
            return std::nullopt;
        text = *read;
    }
    if (!MakeLikeAt(toFd, toName, st, text, SourcePlace{fromFd, name, {}}, o))
        return std::nullopt;
    return st;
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

// The names of a held folder as a walk's entries.
std::optional<std::vector<WalkEntry>> Entries(const HeldItem& folder)
{
    std::optional<std::vector<QByteArray>> names = FolderNames(folder);
    if (!names)
        return std::nullopt;
    std::vector<WalkEntry> entries;
    entries.reserve(names->size());
    for (QByteArray& name : *names)
        entries.push_back(WalkEntry{std::move(name), false, std::nullopt});
    return entries;
}

// The steps of a folder's copy: each entry of the source copied into the
// folder of the copy that the walk's twin position stands in.
class CopySteps final : public WalkSteps {
public:
    // `top` is the copy's top folder; a copy that merges into a folder
    // holding the source (`sourceInCopy`) checks that it never merges into
    // a folder of the source, whose top is `sourceTop`.
    CopySteps(HeldItem top, const ItemIdentity& sourceTop, bool sourceInCopy, const CopyOptions& o,
              CopiedItems* copied)
        : o_(o), copied_(copied), to_(top.Copy()), top_(std::move(top)), sourceTop_(sourceTop),
          sourceInCopy_(sourceInCopy)
    {
        ours_.insert(top_.Identity());
    }

    bool whole = true;

    bool Stopped() const override { return platform::Stopped(o_); }

    std::optional<std::vector<WalkEntry>> List(const TreePosition& at) override { return Entries(at.Here()); }

    std::optional<ItemIdentity> Visit(const TreePosition& at, const WalkEntry& entry) override
    {
        const QByteArray& name = entry.name;
        const std::optional<struct stat> st = StatAt(at.Fd(), name);
        if (!st) {
            whole = false;
            return std::nullopt;
        }
        if (!S_ISDIR(st->st_mode)) {
            const std::optional<struct stat> copied = CopyNonFolder(at, name, *st);
            if (copied && copied_)
                copied_->Note(at.Here().Identity(), name, *copied);
            whole = copied.has_value() && whole;
            return std::nullopt;
        }
        // The copy's own folders are never copied again when met inside the
        // source, and the copy never merges into a folder of the source.
        std::optional<CopyFolder> made;
        if (!ours_.count(IdentityOf(*st)))
            made = MakeFolder(to_.Fd(), name, *st, o_);
        if (made && !made->made && sourceInCopy_ && IsWithin(made->folder, sourceTop_))
            made.reset();
        if (!made) {
            whole = false;
            return std::nullopt;
        }
        ours_.insert(made->folder.Identity());
        next_ = Frame{*st, made->made, std::move(made->folder)};
        return IdentityOf(*st);
    }

    void Entered(const TreePosition& at, const QByteArray& name) override
    {
        to_.Down(std::move(next_->folder));
        frames_.push_back(Frame{next_->source, next_->made, HeldItem()});
        next_.reset();
        if (o_.keepAttributes) {
            names_.push_back(name);
            CopyExtendedAttributes(at.Fd(), to_.Fd());
        }
    }

    bool Left(const TreePosition& at, const QByteArray& name, const ItemIdentity&, FolderVisit how) override
    {
        if (how == FolderVisit::NotEntered) {
            // Made, as cp makes it, though nothing of it could be read.
            FinishFolder(next_->folder, next_->source, next_->made, o_);
            next_.reset();
            whole = false;
            return true;
        }
        const Frame done = std::move(frames_.back());
        frames_.pop_back();
        if (o_.keepAttributes)
            names_.pop_back();
        const bool finished = FinishFolder(to_.Here(), done.source, done.made, o_);
        if (finished && how == FolderVisit::Listed && copied_)
            copied_->Note(at.Here().Identity(), name, done.source);
        whole = finished && how == FolderVisit::Listed && whole;
        return to_.Up();
    }

private:
    // A folder of the copy: the source's stat, whether the copy made it, and
    // until it is gone into, the folder itself.
    struct Frame {
        struct stat source;
        bool made = false;
        HeldItem folder;
    };
    // Where the first copy of a file with several names stands: the folders
    // from the copy's top down, then its name; and what it is.
    struct FirstCopy {
        std::vector<QByteArray> where;
        ItemIdentity copy;
    };

    std::optional<struct stat> CopyNonFolder(const TreePosition& at, const QByteArray& name, const struct stat& st)
    {
        // A move keeps the names of one file one file, as mv keeps them.
        const bool linked = o_.keepAttributes && st.st_nlink > 1;
        if (linked) {
            const auto first = links_.find(IdentityOf(st));
            if (first != links_.end() && LinkTo(first->second, name))
                return st;
        }
        const std::optional<struct stat> copied = CopyEntry(at.Fd(), name, st, to_.Fd(), name, o_);
        if (copied && linked && !links_.count(IdentityOf(*copied))) {
            if (const std::optional<struct stat> made = StatAt(to_.Fd(), name)) {
                std::vector<QByteArray> where = names_;
                where.push_back(name);
                links_.emplace(IdentityOf(*copied), FirstCopy{std::move(where), IdentityOf(*made)});
            }
        }
        return copied;
    }

    // Links `name` here to the first copy; false when that is no longer
    // there as it was made, and the file is then copied again.
    bool LinkTo(const FirstCopy& first, const QByteArray& name)
    {
        // Its folder, from the copy's top down through the folders made.
        const bool sameFolder = first.where.size() == names_.size() + 1
            && std::equal(names_.begin(), names_.end(), first.where.begin());
        HeldItem folder = sameFolder ? to_.Here().Copy() : top_.Copy();
        for (size_t i = 0; !sameFolder && i + 1 < first.where.size() && folder.Holds(); ++i)
            folder = HeldItem::OpenFolder(folder.Fd(), first.where[i]);
        const QByteArray& firstName = first.where.back();
        const std::optional<struct stat> there = folder.Holds() ? StatAt(folder.Fd(), firstName) : std::nullopt;
        if (!there || IdentityOf(*there) != first.copy)
            return false;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (!ClearName(to_.Fd(), name))
                return false;
            if (::linkat(folder.Fd(), firstName.constData(), to_.Fd(), name.constData(), 0) == 0)
                break;
            if (errno != EEXIST)
                return false;
        }
        // The very copy, or the name is given back for a copy of its own.
        const std::optional<struct stat> linked = StatAt(to_.Fd(), name);
        if (linked && IdentityOf(*linked) == first.copy)
            return true;
        if (linked && !S_ISDIR(linked->st_mode))
            ::unlinkat(to_.Fd(), name.constData(), 0);
        return false;
    }

    const CopyOptions& o_;
    CopiedItems* copied_;
    TreePosition to_;
    HeldItem top_;
    ItemIdentity sourceTop_;
    bool sourceInCopy_;
    std::unordered_set<ItemIdentity, ItemIdentityHash> ours_;
    std::vector<Frame> frames_;
    std::optional<Frame> next_;
    std::vector<QByteArray> names_;
    std::unordered_map<ItemIdentity, FirstCopy, ItemIdentityHash> links_;
};

// Copies the folder `source` (of stat `st`) as `name` into `into`.
bool CopyFolderTree(const HeldItem& source, const struct stat& st, const HeldItem& into, const QByteArray& name,
                    const CopyOptions& o, const SourcePlace& place, CopiedItems* copied)
{
    // Never into itself, nor merged into itself: the copy would have no end.
    if (IsWithin(into, IdentityOf(st)))
        return false;
    HeldItem top = source.FolderForReading();
    std::optional<CopyFolder> copy = top.Holds() ? MakeFolder(into.Fd(), name, st, o) : std::nullopt;
    if (!copy || copy->folder.Identity() == IdentityOf(st))
        return false;
    // Only a copy merged into a folder holding the source can meet the
    // source's own folders where it merges.
    const bool sourceInCopy = !copy->made && IsWithin(top, copy->folder.Identity());
    if (o.keepAttributes)
        CopyExtendedAttributes(top.Fd(), copy->folder.Fd());
    CopySteps steps(copy->folder.Copy(), IdentityOf(st), sourceInCopy, o, copied);
    const WalkEnd end = WalkTree(std::move(top), steps);
    if (end == WalkEnd::Ended)
        return false;
    const bool finished = FinishFolder(copy->folder, st, copy->made, o);
    if (finished && end == WalkEnd::Done && copied)
        copied->Note(place.folderId, place.name, st);
    return finished && end == WalkEnd::Done && steps.whole;
}

// Copies `source`, whichever its kind; `place` says where it stands when
// known (for the extended attributes of a link or a device).
bool CopyAny(const HeldItem& source, const HeldItem& into, const QByteArray& name, const CopyOptions& o,
             const SourcePlace& place, CopiedItems* copied)
{
    struct stat st {};
    if (!source.Holds() || !into.IsFolder() || name.isEmpty() || name.contains('/')
        || ::fstat(source.Fd(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return CopyFolderTree(source, st, into, name, o, place, copied);
    bool done = false;
    if (S_ISREG(st.st_mode)) {
        const HeldItem in = source.Reopen(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        done = in.IsFile() && CopyFile(in.Fd(), st, into.Fd(), name, o);
    } else {
        QByteArray text;
        if (S_ISLNK(st.st_mode)) {
            const std::optional<QByteArray> read = LinkText(source.Fd(), QByteArray(""), st);
            if (!read)
                return false;
            text = *read;
        }
        done = MakeLikeAt(into.Fd(), name, st, text, place, o);
    }
    if (done && copied)
        copied->Note(place.folderId, place.name, st);
    return done;
}

// Removes a name that is no folder; for a move, a file with other names
// then has a change time of its own, which the record takes.
bool RemoveNonFolder(int dirFd, const QByteArray& name, const struct stat& st, CopiedItems* only)
{
    if (!only || st.st_nlink < 2)
        return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
    const HeldItem item = HeldItem::At(dirFd, name, false);
    if (!item.Holds() || item.Identity() != IdentityOf(st))
        return false;
    if (::unlinkat(dirFd, name.constData(), 0) != 0)
        return errno == ENOENT;
    struct stat now {};
    if (::fstat(item.Fd(), &now) == 0 && now.st_size == st.st_size)
        only->Renamed(now);
    return true;
}

// Removes the emptied folder `name` once it is still the folder `id`.
bool RemoveEmptied(int dirFd, const QByteArray& name, const ItemIdentity& id)
{
    const std::optional<struct stat> now = StatAt(dirFd, name);
    return now && IdentityOf(*now) == id && ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0;
}

// The steps of a removal: everything in the tree, as rm -r removes it, or,
// for a move, only what its copy took and what has not changed since.
class RemoveSteps final : public WalkSteps {
public:
    RemoveSteps(const std::atomic<bool>* stop, CopiedItems* only) : stop_(stop), only_(only) {}

    bool whole = true;

    bool Stopped() const override { return platform::Stopped(stop_); }

    std::optional<std::vector<WalkEntry>> List(const TreePosition& at) override { return Entries(at.Here()); }

    std::optional<ItemIdentity> Visit(const TreePosition& at, const WalkEntry& entry) override
    {
        const std::optional<struct stat> st = StatAt(at.Fd(), entry.name);
        if (!st) {
            whole = whole && errno == ENOENT; // gone already
            return std::nullopt;
        }
        if (only_ && !only_->Unchanged(at.Here().Identity(), entry.name, *st)) {
            whole = false;
            return std::nullopt;
        }
        if (S_ISDIR(st->st_mode))
            return IdentityOf(*st);
        whole = RemoveNonFolder(at.Fd(), entry.name, *st, only_) && whole;
        return std::nullopt;
    }

    bool Left(const TreePosition& at, const QByteArray& name, const ItemIdentity& id, FolderVisit how) override
    {
        // A folder that could not be listed still goes when it is empty, as
        // rm -r takes it.
        whole = how != FolderVisit::NotEntered && RemoveEmptied(at.Fd(), name, id) && whole;
        return true;
    }

private:
    const std::atomic<bool>* stop_;
    CopiedItems* only_;
};

bool RemoveTree(const HeldItem& folder, const QByteArray& name, const ItemIdentity& expected,
                const std::atomic<bool>* stop, CopiedItems* only)
{
    const std::optional<struct stat> st = folder.Holds() ? StatAt(folder.Fd(), name) : std::nullopt;
    if (!st || IdentityOf(*st) != expected || (only && !only->Unchanged(folder.Identity(), name, *st)))
        return false;
    if (!S_ISDIR(st->st_mode))
        return RemoveNonFolder(folder.Fd(), name, *st, only);
    HeldItem top = HeldItem::FolderToWalk(folder.Fd(), name, expected);
    if (!top.Holds())
        return false;
    RemoveSteps steps(stop, only);
    if (WalkTree(std::move(top), steps) == WalkEnd::Ended)
        return false;
    return RemoveEmptied(folder.Fd(), name, expected) && steps.whole;
}

} // namespace

bool CopyItem(const HeldItem& source, const HeldItem& into, const QByteArray& name, const CopyOptions& o)
{
    return CopyAny(source, into, name, o, SourcePlace{}, nullptr);
}

bool RemoveItem(const HeldItem& folder, const QByteArray& name, const ItemIdentity& expected,
                const std::atomic<bool>* stop)
{
    return RemoveTree(folder, name, expected, stop, nullptr);
}

void CopiedItems::Note(const ItemIdentity& folder, const QByteArray& name, const struct stat& st)
{
    Item& item = items_[IdentityOf(st)];
    item.size = st.st_size;
    item.changed = st.st_ctim;
    item.places.emplace_back(folder, name);
}

bool CopiedItems::Unchanged(const ItemIdentity& folder, const QByteArray& name, const struct stat& st) const
{
    const auto found = items_.find(IdentityOf(st));
    if (found == items_.end())
        return false;
    const Item& item = found->second;
    if (std::find(item.places.begin(), item.places.end(), std::make_pair(folder, name)) == item.places.end())
        return false;
    // A folder changes with every entry added or removed, each of which is
    // looked at on its own.
    return S_ISDIR(st.st_mode)
        || (item.size == st.st_size && item.changed.tv_sec == st.st_ctim.tv_sec
            && item.changed.tv_nsec == st.st_ctim.tv_nsec);
}

void CopiedItems::Renamed(const struct stat& st)
{
    const auto found = items_.find(IdentityOf(st));
    if (found != items_.end())
        found->second.changed = st.st_ctim;
}

bool CopyToMove(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
                const QByteArray& toName, CopiedItems& copied, const std::atomic<bool>* stop)
{
    const HeldItem item = from.IsFolder() ? HeldItem::At(from.Fd(), name, false) : HeldItem();
    if (!item.Holds() || item.Identity() != expected)
        return false;
    return CopyAny(item, to, toName, CopyOptions{true, stop}, SourcePlace{from.Fd(), name, from.Identity()}, &copied);
}

bool RemoveCopied(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, CopiedItems& copied,
                  const std::atomic<bool>* stop)
{
    return RemoveTree(from, name, expected, stop, &copied);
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
    // What the copy took goes, unless it changed since: whatever could not
    // be copied, or was written meanwhile, stays, and the move says it was
    // not whole. A stopped move removes nothing.
    CopiedItems copied;
    const bool copiedWhole = CopyToMove(from, name, expected, to, toName, copied, stop);
    if (Stopped(stop))
        return false;
    const bool removed = RemoveCopied(from, name, expected, copied, stop);
    return copiedWhole && removed;
}

} // namespace platform

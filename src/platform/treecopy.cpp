#include "platform/treecopy.h"

#include "platform/extattrs.h"
#include "platform/treewalk.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <climits>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/random.h>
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

qint64 Nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A name of one item inside a folder: never a path, nor the folder's own
// names "." and "..".
bool IsOwnName(const QByteArray& name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\0') && name != "." && name != "..";
}

// A name of the program's own for what it puts in a folder for a moment
// (`what` says what), which no one else has chosen.
QByteArray OwnTemporaryName(const char* what)
{
    static std::atomic<quint64> made{0};
    quint64 random = 0;
    if (::getrandom(&random, sizeof random, 0) != ssize_t(sizeof random))
        random = (quint64(::getpid()) << 32) ^ quint64(::time(nullptr));
    return QByteArray(".pellucine-") + what + '-' + QByteArray::number(random ^ made++, 16);
}

// Sets the mode of the item held as `fd`, open or held for its identity
// alone, through that hold.
bool ChangeMode(int fd, mode_t mode)
{
    return (HeldForIdentityOnly(fd) ? ::chmod(OwnDescriptorPath(fd).constData(), mode) : ::fchmod(fd, mode)) == 0;
}

// Gives the item held as `fd` (open, or held for its identity alone: a
// link, a FIFO, a device) the owner, extended attributes (those of the item
// held as `from`, when given), mode and times of `source`, always through
// that hold. Where the owner or group cannot be kept the item stays ours and
// loses its set-id bits, as cp and mv leave it. The attributes come after
// the owner, which takes a file's capabilities away, and before the mode,
// which may take away the right to set them.
bool KeepAttributes(int fd, const struct stat& source, int from)
{
    constexpr int kThisItem = AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW;
    const bool ownerKept = ::fchownat(fd, "", source.st_uid, source.st_gid, kThisItem) == 0;
    if (!ownerKept) {
        // Only an administrator may give an item away: it stays ours, in
        // the source's group where we are in it.
        if (errno != EPERM)
            return false;
        ::fchownat(fd, "", uid_t(-1), source.st_gid, kThisItem);
    }
    if (from >= 0)
        CopyExtendedAttributes(from, fd);
    const mode_t mode = source.st_mode & (ownerKept ? kPermissions : kPermissions & ~kSetId);
    if (!S_ISLNK(source.st_mode) && !ChangeMode(fd, mode))
        return false;
    const struct timespec times[2] = {Times(source, false), Times(source, true)};
    if (HeldForIdentityOnly(fd))
        return ::utimensat(AT_FDCWD, OwnDescriptorPath(fd).constData(), times, 0) == 0;
    return ::futimens(fd, times) == 0;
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

// A copy of an item that is no folder: the source's stat as it was copied,
// and what the copy is.
struct CopiedEntry {
    struct stat source;
    ItemIdentity copy;
};

// Copies the regular file open as `in` (`source` its stat) to `name`.
std::optional<ItemIdentity> CopyFile(int in, const struct stat& source, int dirFd, const QByteArray& name,
                                     const CopyOptions& o)
{
    std::optional<FileTarget> target = OpenFileTarget(dirFd, name, source, o);
    if (!target)
        return std::nullopt;
    const int out = target->fd.get();
    struct stat made {};
    if (!CopyBytes(in, out, source.st_size, o) || ::fstat(out, &made) != 0)
        return std::nullopt;
    if (o.keepAttributes) {
        if (!KeepAttributes(out, source, in))
            return std::nullopt;
    } else if (target->replaced) {
        const struct stat& old = *target->replaced;
        if ((::fchown(out, old.st_uid, old.st_gid) != 0 && errno != EPERM)
            || ::fchmod(out, old.st_mode & kPermissions & ~kSetId) != 0)
            return std::nullopt;
    }
    return IdentityOf(made);
}

// The text of the link held as `fd`. A file system may claim any size for
// it: it is read in a buffer that grows only as the text proves longer.
std::optional<QByteArray> LinkText(int fd, const struct stat& st)
{
    constexpr qsizetype kLongest = qsizetype(1) << 16;
    QByteArray text(qsizetype(std::clamp<off_t>(st.st_size, 255, PATH_MAX)) + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(fd, "", text.data(), size_t(text.size()));
        if (n < 0)
            return std::nullopt;
        if (n < text.size()) {
            text.truncate(qsizetype(n));
            return text;
        }
        if (text.size() >= kLongest)
            return std::nullopt;
        text.resize(std::min(text.size() * 2, kLongest)); // it grew meanwhile
    }
}

// Makes a link, FIFO, socket or device like `source` at `name`, replacing
// what stands there (a folder excepted). A move's gets its attributes (and
// those of the item held as `from`) through a hold taken on it as it is
// made, checked to be the one made; nothing is acted on by its name again.
std::optional<ItemIdentity> MakeLikeAt(int dirFd, const QByteArray& name, const struct stat& source,
                                       const QByteArray& linkText, int from, const CopyOptions& o)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!ClearName(dirFd, name))
            return std::nullopt;
        const int made = S_ISLNK(source.st_mode)
            ? ::symlinkat(linkText.constData(), dirFd, name.constData())
            : ::mknodat(dirFd, name.constData(),
                        (source.st_mode & S_IFMT) | (o.keepAttributes ? S_IRUSR | S_IWUSR : source.st_mode & 0777),
                        source.st_rdev);
        if (made != 0 && errno == EEXIST)
            continue;
        if (made != 0)
            return std::nullopt;
        const HeldItem item = HeldItem::At(dirFd, name, false);
        struct stat st {};
        // Ours, of its kind and of one name: the very item made.
        if (!item.Holds() || ::fstat(item.Fd(), &st) != 0 || (st.st_mode & S_IFMT) != (source.st_mode & S_IFMT)
            || st.st_uid != ::geteuid() || st.st_nlink != 1)
            return std::nullopt;
        if (o.keepAttributes && !KeepAttributes(item.Fd(), source, from))
            return std::nullopt;
        return item.Identity();
    }
    return std::nullopt;
}

// Copies `source`, held, an item that is no folder, as `name` into the
// folder `dirFd`.
std::optional<CopiedEntry> CopyNonFolderItem(const HeldItem& source, int dirFd, const QByteArray& name,
                                             const CopyOptions& o)
{
    CopiedEntry copied {};
    if (!source.Holds() || ::fstat(source.Fd(), &copied.source) != 0 || S_ISDIR(copied.source.st_mode))
        return std::nullopt;
    std::optional<ItemIdentity> copy;
    if (S_ISREG(copied.source.st_mode)) {
        // Opened through the hold, never waiting: the item held and checked.
        const HeldItem in = source.Reopen(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (!in.IsFile() || ::fstat(in.Fd(), &copied.source) != 0)
            return std::nullopt;
        copy = CopyFile(in.Fd(), copied.source, dirFd, name, o);
    } else {
        QByteArray text;
        if (S_ISLNK(copied.source.st_mode)) {
            const std::optional<QByteArray> read = LinkText(source.Fd(), copied.source);
            if (!read)
                return std::nullopt;
            text = *read;
        }
        copy = MakeLikeAt(dirFd, name, copied.source, text, source.Fd(), o);
    }
    if (!copy)
        return std::nullopt;
    copied.copy = *copy;
    return copied;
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
            // The folder made, not one put in its place since: only ours.
            if (!made.folder.Holds() || made.folder.Owner() != ::geteuid())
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

// A folder of the copy once its entries are in: a move's takes the source's
// attributes (those of the folder held as `from`, when given), a copy's the
// mode it was made for.
bool FinishFolder(const HeldItem& folder, const struct stat& source, bool made, const CopyOptions& o, int from)
{
    if (o.keepAttributes)
        return KeepAttributes(folder.Fd(), source, from);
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
        nodes_.push_back(FolderNode{0, QByteArray(), top_.Identity()});
    }

    bool whole = true;

    bool Stopped() const override { return platform::Stopped(o_); }

    std::optional<std::vector<WalkEntry>> List(const TreePosition& at) override
    {
        std::optional<std::vector<WalkEntry>> entries = Entries(at.Here());
        if (entries && copied_)
            copied_->Expect(at.Here().Identity(), entries->size());
        return entries;
    }

    std::optional<ItemIdentity> Visit(const TreePosition& at, const WalkEntry& entry) override
    {
        const QByteArray& name = entry.name;
        const std::optional<struct stat> st = StatAt(at.Fd(), name);
        if (!st) {
            whole = false;
            return std::nullopt;
        }
        if (!S_ISDIR(st->st_mode)) {
            const std::optional<std::pair<struct stat, ItemState>> copied = CopyNonFolder(at, name, *st);
            if (copied && copied_)
                copied_->Note(at.Here().Identity(), name, copied->first, copied->second);
            whole = copied.has_value() && whole;
            return std::nullopt;
        }
        // The copy's own folders are never copied again when met inside the
        // source, and the copy never merges into a folder of the source.
        std::optional<CopyFolder> made;
        if (!ours_.count(IdentityOf(*st)))
            made = MakeFolder(to_.Fd(), name, *st, o_);
        if (made && !made->made && sourceInCopy_ && MayLieWithin(made->folder, sourceTop_))
            made.reset();
        if (!made) {
            whole = false;
            return std::nullopt;
        }
        ours_.insert(made->folder.Identity());
        next_ = Frame{*st, made->made, std::move(made->folder), name, ItemIdentity(), -1};
        return IdentityOf(*st);
    }

    void Entered(const TreePosition&, const QByteArray&) override
    {
        next_->copy = next_->folder.Identity();
        to_.Down(std::move(next_->folder));
        frames_.push_back(std::move(*next_));
        next_.reset();
    }

    bool Left(const TreePosition& at, const QByteArray& name, const ItemIdentity& id, FolderVisit how) override
    {
        if (how == FolderVisit::NotEntered) {
            // Made, as cp makes it, though nothing of it could be read.
            FinishFolder(next_->folder, next_->source, next_->made, o_, -1);
            next_.reset();
            whole = false;
            return true;
        }
        const Frame done = std::move(frames_.back());
        frames_.pop_back();
        // A move's folder takes its attributes as it is left, so that none
        // of them (an access list, its mode) keeps its entries out.
        const HeldItem from = o_.keepAttributes ? HeldItem::FolderToWalk(at.Fd(), name, id) : HeldItem();
        const bool finished
            = FinishFolder(to_.Here(), done.source, done.made, o_, from.Holds() ? from.Fd() : -1);
        if (finished && how == FolderVisit::Listed && copied_)
            copied_->Note(at.Here().Identity(), name, done.source, ItemState());
        whole = finished && how == FolderVisit::Listed && whole;
        return to_.Up();
    }

private:
    // A folder of the copy being filled: the source's stat, whether the copy
    // made it, until it is gone into the folder itself, its name, what it
    // is, and its node, once a first copy stands in it.
    struct Frame {
        struct stat source;
        bool made = false;
        HeldItem folder;
        QByteArray name;
        ItemIdentity copy;
        qint64 node = -1;
    };
    // A folder of the copy in which the first copy of a file of several
    // names stands, or one above such a folder: by its name in the folder
    // above (its node), and what it is. Node 0 is the copy's top.
    struct FolderNode {
        quint32 parent = 0;
        QByteArray name;
        ItemIdentity copy;
    };
    // The first copy of a file of several names: the node of its folder,
    // its name, what it is, the state it was copied in, and how many names
    // of the file are still to come.
    struct FirstCopy {
        quint32 node = 0;
        QByteArray name;
        ItemIdentity copy;
        ItemState state;
        nlink_t namesLeft = 0;
    };

    // The node of the folder the copy stands in, made with those above it.
    quint32 NodeHere()
    {
        quint32 parent = 0;
        for (Frame& frame : frames_) {
            if (frame.node < 0) {
                frame.node = qint64(nodes_.size());
                nodes_.push_back(FolderNode{parent, frame.name, frame.copy});
            }
            parent = quint32(frame.node);
        }
        return parent;
    }

    // The folder of the copy that `node` names, held; reached from the top
    // through the folders the copy made, each checked to be the one made.
    // The last one reached is kept: the later names of a folder's files
    // mostly stand together.
    const HeldItem& FolderOf(quint32 node)
    {
        const qint64 here = frames_.empty() ? 0 : frames_.back().node;
        if (here == qint64(node))
            return to_.Here();
        if (reachedNode_ == qint64(node) && reached_.Holds())
            return reached_;
        std::vector<quint32> down;
        for (quint32 at = node; at != 0; at = nodes_[at].parent)
            down.push_back(at);
        HeldItem folder = top_.Copy();
        for (auto at = down.rbegin(); at != down.rend() && folder.Holds(); ++at)
            folder = HeldItem::FolderToWalk(folder.Fd(), nodes_[*at].name, nodes_[*at].copy);
        reached_ = std::move(folder);
        reachedNode_ = node;
        return reached_;
    }

    // Copies an item that is no folder: the source's stat and the state it
    // was copied in. A move keeps the names of one file one file, as mv
    // keeps them: a later name is linked to the first copy, and takes the
    // state that copy was made in.
    std::optional<std::pair<struct stat, ItemState>> CopyNonFolder(const TreePosition& at, const QByteArray& name,
                                                                   const struct stat& st)
    {
        const bool linked = o_.keepAttributes && st.st_nlink > 1;
        if (linked) {
            const auto first = links_.find(IdentityOf(st));
            if (first != links_.end()) {
                const bool done = LinkTo(first->second, name);
                const ItemState state = first->second.state;
                // Every name met: none is left to link.
                if (--first->second.namesLeft == 0)
                    links_.erase(first);
                if (done)
                    return std::make_pair(st, state);
            }
        }
        const HeldItem item = HeldItem::At(at.Fd(), name, false);
        if (item.Identity() != IdentityOf(st))
            return std::nullopt;
        const std::optional<CopiedEntry> copied = CopyNonFolderItem(item, to_.Fd(), name, o_);
        if (!copied)
            return std::nullopt;
        const ItemState state = ItemState::Of(copied->source);
        if (linked && !links_.count(IdentityOf(st)))
            links_.emplace(IdentityOf(st), FirstCopy{NodeHere(), name, copied->copy, state, st.st_nlink - 1});
        return std::make_pair(copied->source, state);
    }

    // Links `name` here to the first copy; false when that is no longer
    // there as it was made, and the file is then copied again.
    bool LinkTo(const FirstCopy& first, const QByteArray& name)
    {
        const HeldItem& folder = FolderOf(first.node);
        const std::optional<struct stat> there = folder.Holds() ? StatAt(folder.Fd(), first.name) : std::nullopt;
        if (!there || IdentityOf(*there) != first.copy)
            return false;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (!ClearName(to_.Fd(), name))
                return false;
            if (::linkat(folder.Fd(), first.name.constData(), to_.Fd(), name.constData(), 0) == 0)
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
    std::vector<FolderNode> nodes_;
    HeldItem reached_;
    qint64 reachedNode_ = -1;
    std::unordered_map<ItemIdentity, FirstCopy, ItemIdentityHash> links_;
};

// The folder `source` (of stat `st`) copied as `name` into `into`: the
// folder of the copy, whether the copy made it, and whether everything in it
// was copied. The folder's own attributes are FinishFolder's.
struct FolderCopy {
    HeldItem folder;
    bool made = false;
    bool whole = false;
};

std::optional<FolderCopy> CopyFolderEntries(const HeldItem& source, const struct stat& st, const HeldItem& into,
                                            const QByteArray& name, const CopyOptions& o, CopiedItems* copied)
{
    // Never into itself, nor merged into itself: the copy would have no end.
    if (MayLieWithin(into, IdentityOf(st)))
        return std::nullopt;
    HeldItem top = source.FolderForReading();
    std::optional<CopyFolder> copy = top.Holds() ? MakeFolder(into.Fd(), name, st, o) : std::nullopt;
    if (!copy || copy->folder.Identity() == IdentityOf(st))
        return std::nullopt;
    // Only a copy merged into a folder holding the source can meet the
    // source's own folders where it merges.
    const bool sourceInCopy = !copy->made && MayLieWithin(top, copy->folder.Identity());
    CopySteps steps(copy->folder.Copy(), IdentityOf(st), sourceInCopy, o, copied);
    const WalkEnd end = WalkTree(std::move(top), steps);
    if (end == WalkEnd::Ended)
        return std::nullopt;
    return FolderCopy{std::move(copy->folder), copy->made, end == WalkEnd::Done && steps.whole};
}

// Puts what was set aside as `aside` back at `name`, unless something was
// put there since: that stays, and what was set aside keeps its name.
void PutBack(int dirFd, const QByteArray& aside, const QByteArray& name)
{
    ::renameat2(dirFd, aside.constData(), dirFd, name.constData(), RENAME_NOREPLACE);
}

// Removes `name`, no folder, from the folder `dirFd` (of identity
// `folder`) once it is still the item of `st`; for a move, only once it is
// still the item copied, unchanged. It is then first set aside under a
// name of the removal's own and looked at there, so that a save renamed
// over `name` meanwhile never goes with it.
bool RemoveNonFolder(int dirFd, const ItemIdentity& folder, const QByteArray& name, const struct stat& st,
                     CopiedItems* only)
{
    if (!only)
        return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
    const HeldItem item = HeldItem::At(dirFd, name, false);
    if (!item.Holds())
        return errno == ENOENT; // gone already
    struct stat now {};
    if (item.Identity() != IdentityOf(st) || ::fstat(item.Fd(), &now) != 0 || !only->Unchanged(folder, name, now))
        return false;
    const ItemState copied = *only->Copied(folder, name, now);
    // A write since the check moves its size or modification time.
    const auto unwritten = [&] {
        return ::fstat(item.Fd(), &now) == 0 && now.st_size == copied.size
            && Nanoseconds(now.st_mtim) == copied.modified;
    };
    const QByteArray aside = OwnTemporaryName("removing");
    if (::renameat2(dirFd, name.constData(), dirFd, aside.constData(), RENAME_NOREPLACE) != 0) {
        if (errno == ENOENT)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system that sets nothing aside: removed as checked, as mv
        // removes it.
        return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
    }
    // Setting aside moved its change time on: only the bytes are looked at.
    const std::optional<struct stat> there = StatAt(dirFd, aside);
    if (!there || IdentityOf(*there) != item.Identity() || !unwritten()
        || ::unlinkat(dirFd, aside.constData(), 0) != 0) {
        PutBack(dirFd, aside, name);
        return false;
    }
    if (st.st_nlink > 1 && unwritten())
        only->NameRemoved(now);
    return true;
}

// Removes the emptied folder `name` once it is still the folder `id`.
bool RemoveEmptied(int dirFd, const QByteArray& name, const ItemIdentity& id)
{
    const std::optional<struct stat> now = StatAt(dirFd, name);
    return now && IdentityOf(*now) == id && ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0;
}

// The steps of a removal: everything in the tree, as rm -r removes it, or,
// for a move, only what its copy took and what has not changed since. A
// copy of the program's own that could not be whole goes whatever the modes
// it was given: each folder of it is made ours to empty first.
class RemoveSteps final : public WalkSteps {
public:
    RemoveSteps(const std::atomic<bool>* stop, CopiedItems* only, bool ownCopy)
        : stop_(stop), only_(only), ownCopy_(ownCopy)
    {
    }

    bool whole = true;

    bool Stopped() const override { return platform::Stopped(stop_); }

    std::optional<std::vector<WalkEntry>> List(const TreePosition& at) override
    {
        if (ownCopy_ && at.Here().Owner() == ::geteuid())
            ChangeMode(at.Fd(), S_IRWXU);
        return Entries(at.Here());
    }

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
        whole = RemoveNonFolder(at.Fd(), at.Here().Identity(), entry.name, *st, only_) && whole;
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
    bool ownCopy_;
};

bool RemoveTree(const HeldItem& folder, const QByteArray& name, const ItemIdentity& expected,
                const std::atomic<bool>* stop, CopiedItems* only, bool ownCopy = false)
{
    const std::optional<struct stat> st
        = folder.Holds() && IsOwnName(name) ? StatAt(folder.Fd(), name) : std::nullopt;
    if (!st || IdentityOf(*st) != expected || (only && !only->Unchanged(folder.Identity(), name, *st)))
        return false;
    if (!S_ISDIR(st->st_mode))
        return RemoveNonFolder(folder.Fd(), folder.Identity(), name, *st, only);
    HeldItem top = HeldItem::FolderToWalk(folder.Fd(), name, expected);
    if (!top.Holds())
        return false;
    RemoveSteps steps(stop, only, ownCopy);
    if (WalkTree(std::move(top), steps) == WalkEnd::Ended)
        return false;
    return RemoveEmptied(folder.Fd(), name, expected) && steps.whole;
}

// A folder of a move's own in the folder it moves into, where the copy is
// built: of mode 0700 and no access list, so that no other user may go into
// it or act on anything in it, under a name of its own. Gone again, once
// emptied, with the object.
class Staging {
public:
    explicit Staging(const HeldItem& into)
    {
        for (int attempt = 0; attempt < kAttempts && into.IsFolder(); ++attempt) {
            const QByteArray name = OwnTemporaryName("move");
            if (::mkdirat(into.Fd(), name.constData(), S_IRWXU) != 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            HeldItem folder = HeldItem::OpenFolder(into.Fd(), name);
            if (!folder.Holds() || folder.Owner() != ::geteuid())
                return;
            // Whatever default list or set-group-id bit its folder passes on.
            RemoveAccessLists(folder.Fd());
            const std::optional<std::vector<QByteArray>> names = FolderNames(folder);
            if (::fchmod(folder.Fd(), S_IRWXU) != 0 || !names || !names->empty())
                return;
            into_ = into.Copy();
            folder_ = std::move(folder);
            name_ = name;
            return;
        }
    }
    ~Staging()
    {
        if (folder_.Holds() && folder_.IsAt(into_.Fd(), name_, false))
            ::unlinkat(into_.Fd(), name_.constData(), AT_REMOVEDIR);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    const HeldItem& Folder() const { return folder_; }

    // Renames `name` out of it to `toName` in the folder it stands in,
    // replacing what stands there as a rename does.
    bool RenameOut(const QByteArray& name, const QByteArray& toName) const
    {
        return ::renameat(folder_.Fd(), name.constData(), into_.Fd(), toName.constData()) == 0;
    }

    // What stands at `name` in it, removed: a copy that could not be whole.
    void Discard(const QByteArray& name) const
    {
        if (const std::optional<struct stat> st = StatAt(folder_.Fd(), name))
            RemoveTree(folder_, name, IdentityOf(*st), nullptr, nullptr, true);
    }

private:
    HeldItem into_;
    HeldItem folder_;
    QByteArray name_;
};

} // namespace

bool CopyItem(const HeldItem& source, const HeldItem& into, const QByteArray& name, const CopyOptions& o)
{
    struct stat st {};
    if (!source.Holds() || !into.IsFolder() || !IsOwnName(name) || ::fstat(source.Fd(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return CopyNonFolderItem(source, into.Fd(), name, o).has_value();
    const std::optional<FolderCopy> copy = CopyFolderEntries(source, st, into, name, o, nullptr);
    return copy && FinishFolder(copy->folder, st, copy->made, o, source.Fd()) && copy->whole;
}

bool RemoveItem(const HeldItem& folder, const QByteArray& name, const ItemIdentity& expected,
                const std::atomic<bool>* stop)
{
    return RemoveTree(folder, name, expected, stop, nullptr);
}

ItemState ItemState::Of(const struct stat& st)
{
    return ItemState{st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

namespace {

// Where an item stands in its folder: its name and device, hashed.
quint64 PlaceOf(const QByteArray& name, const struct stat& st)
{
    return quint64(qHash(name, size_t(st.st_dev)));
}

bool Before(const quint64 inode, const quint64 place, const quint64 otherInode, const quint64 otherPlace)
{
    return inode != otherInode ? inode < otherInode : place < otherPlace;
}

} // namespace

void CopiedItems::Expect(const ItemIdentity& folder, size_t count)
{
    std::vector<Entry>& entries = folders_[folder].entries;
    entries.reserve(entries.size() + count);
}

void CopiedItems::Note(const ItemIdentity& folder, const QByteArray& name, const struct stat& st,
                       const ItemState& as)
{
    Folder& in = folders_[folder];
    const Entry entry{quint64(st.st_ino), PlaceOf(name, st), S_ISDIR(st.st_mode) ? ItemState() : as};
    in.sorted = in.sorted
        && (in.entries.empty() || Before(in.entries.back().inode, in.entries.back().place, entry.inode, entry.place));
    in.entries.push_back(entry);
}

const CopiedItems::Entry* CopiedItems::Find(const ItemIdentity& folder, const QByteArray& name,
                                            const struct stat& st) const
{
    const auto found = folders_.find(folder);
    if (found == folders_.end())
        return nullptr;
    Folder& in = found->second;
    const auto order = [](const Entry& a, const Entry& b) { return Before(a.inode, a.place, b.inode, b.place); };
    if (!in.sorted) {
        std::sort(in.entries.begin(), in.entries.end(), order);
        in.sorted = true;
    }
    const Entry key{quint64(st.st_ino), PlaceOf(name, st), ItemState()};
    const auto at = std::lower_bound(in.entries.begin(), in.entries.end(), key, order);
    return at != in.entries.end() && at->inode == key.inode && at->place == key.place ? &*at : nullptr;
}

std::optional<ItemState> CopiedItems::Copied(const ItemIdentity& folder, const QByteArray& name,
                                             const struct stat& st) const
{
    const Entry* entry = Find(folder, name, st);
    return entry ? std::optional<ItemState>(entry->state) : std::nullopt;
}

bool CopiedItems::Unchanged(const ItemIdentity& folder, const QByteArray& name, const struct stat& st) const
{
    const Entry* entry = Find(folder, name, st);
    if (!entry)
        return false;
    // A folder changes with every entry added or removed, each of which is
    // looked at on its own.
    if (S_ISDIR(st.st_mode))
        return true;
    const ItemState now = ItemState::Of(st);
    if (now.size != entry->state.size || now.modified != entry->state.modified)
        return false;
    if (now.changed == entry->state.changed)
        return true;
    const auto moved = movedOn_.find(IdentityOf(st));
    return moved != movedOn_.end() && moved->second == now.changed;
}

void CopiedItems::NameRemoved(const struct stat& st)
{
    movedOn_[IdentityOf(st)] = Nanoseconds(st.st_ctim);
}

bool CopyToMove(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
                const QByteArray& toName, CopiedItems& copied, const std::atomic<bool>* stop)
{
    const HeldItem item = from.IsFolder() && IsOwnName(name) ? HeldItem::At(from.Fd(), name, false) : HeldItem();
    struct stat st {};
    if (!item.Holds() || item.Identity() != expected || !IsOwnName(toName) || ::fstat(item.Fd(), &st) != 0)
        return false;
    const Staging staging(to);
    if (!staging.Folder().Holds())
        return false;
    const CopyOptions o{true, stop};
    bool whole = false;
    if (S_ISDIR(st.st_mode)) {
        const std::optional<FolderCopy> copy = CopyFolderEntries(item, st, staging.Folder(), toName, o, &copied);
        // The folder takes its own attributes once in place: until then it
        // is ours, of mode 0700, which a rename needs of a folder.
        whole = copy && copy->whole && !Stopped(stop) && staging.RenameOut(toName, toName)
            && FinishFolder(copy->folder, st, true, o, item.Fd());
    } else {
        const std::optional<CopiedEntry> copy = CopyNonFolderItem(item, staging.Folder().Fd(), toName, o);
        if (copy)
            st = copy->source;
        whole = copy && !Stopped(stop) && staging.RenameOut(toName, toName);
    }
    if (!whole) {
        staging.Discard(toName);
        return false;
    }
    copied.Note(from.Identity(), name, st, ItemState::Of(st));
    return true;
}

bool RemoveCopied(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, CopiedItems& copied,
                  const std::atomic<bool>* stop)
{
    return RemoveTree(from, name, expected, stop, &copied);
}

bool MoveItem(const HeldItem& from, const QByteArray& name, const ItemIdentity& expected, const HeldItem& to,
              const QByteArray& toName, const std::atomic<bool>* stop)
{
    if (!from.IsFolder() || !to.IsFolder() || !IsOwnName(name) || !IsOwnName(toName))
        return false;
    const HeldItem item = HeldItem::At(from.Fd(), name, false);
    if (!item.Holds() || item.Identity() != expected)
        return false;
    // Two names of one file, or the item onto its own name: a rename would
    // do nothing and say it had; mv says they are the same file.
    const std::optional<struct stat> there = StatAt(to.Fd(), toName);
    if (there && IdentityOf(*there) == item.Identity())
        return false;
    // A rename replaces what stands at the name, never going into it.
    if (::renameat(from.Fd(), name.constData(), to.Fd(), toName.constData()) == 0)
        return !item.IsAt(from.Fd(), name, false);
    if (errno != EXDEV)
        return false;
    // Another file system: as a rename would, an empty folder at the name
    // gives way to a folder, and nothing else does. Looked at first, so as
    // not to copy what could not land.
    if (there) {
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
    // What the copy took goes once it is in place, unless it changed since:
    // whatever was written meanwhile stays, and the move says it was not
    // whole. A stopped move removes nothing.
    CopiedItems copied;
    if (!CopyToMove(from, name, expected, to, toName, copied, stop) || Stopped(stop))
        return false;
    return RemoveCopied(from, name, expected, copied, stop);
}

} // namespace platform

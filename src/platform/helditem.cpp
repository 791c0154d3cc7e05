/*
 * Holds file-system items by descriptor and records their identity (device and inode), type, link
 * count and owner as fstat saw them when taken. Every factory opens a descriptor and passes it to
 * Take, which fills the fields only when fstat succeeds. Later steps reopen, duplicate or look
 * inside the held item through its descriptor rather than its path. They compare identities to
 * notice an item replaced in the meantime.
 */
#include "platform/helditem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int HoldFlags(bool followLink)
{
#ifdef O_PATH
    // O_PATH holds an item of any type, FIFOs and devices included, without opening it; with
    // O_NOFOLLOW a final link is held itself rather than refused.
    return O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
#else
    // Without O_PATH: opened for nothing but its identity, never waiting.
    return O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_SYMLINK);
#endif
}

} // namespace

HeldItem HeldItem::At(int folderFd, const QByteArray& name, bool followLink)
{
    HeldItem held;
    // A name holding a NUL would be cut short by the C call and could reach another item, so it is
    // refused.
    if (name.isEmpty() || name.contains('\0'))
        return held;
    struct stat st {};
    held.Take(UniqueFd(::openat(folderFd, name.constData(), HoldFlags(followLink))), st);
    return held;
}

namespace {

constexpr int kFolderForReading = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

HeldItem HeldItem::Folder(int folderFd, const QByteArray& name, const std::optional<ItemIdentity>& expected,
                          bool evenUnreadable)
{
    HeldItem held;
    if (name.isEmpty() || name.contains('\0'))
        return held;
    UniqueFd fd(::openat(folderFd, name.constData(), kFolderForReading));
#ifdef O_PATH
    // A folder without read rights may still be held with O_PATH for walking; other errors, and
    // systems without O_PATH, leave the hold empty.
    if (evenUnreadable && !fd.valid() && (errno == EACCES || errno == EPERM))
        fd = UniqueFd(::openat(folderFd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
#endif
    struct stat st {};
    held.Take(std::move(fd), st);
    // The type and the expected identity are checked on the opened descriptor, so a different item
    // put at the name since it was looked at is not returned.
    if (held.Holds() && (!S_ISDIR(st.st_mode) || (expected && held.id_ != *expected)))
        held = HeldItem();
    return held;
}

HeldItem HeldItem::OpenFolder(int folderFd, const QByteArray& name, const std::optional<ItemIdentity>& expected)
{
    return Folder(folderFd, name, expected, false);
}

HeldItem HeldItem::FolderToWalk(int folderFd, const QByteArray& name, const std::optional<ItemIdentity>& expected)
{
    return Folder(folderFd, name, expected, true);
}

HeldItem HeldItem::Reopen(int flags) const
{
    HeldItem held;
    if (!Holds())
        return held;
    struct stat st {};
    // The /proc name of the descriptor reopens the very item held, with new flags; the result must
    // have the same identity and file type, otherwise the hold is empty.
    held.Take(UniqueFd(::open(OwnDescriptorPath(fd_.get()).constData(), flags)), st);
    if (held.Holds() && (held.id_ != id_ || (st.st_mode & S_IFMT) != (mode_ & S_IFMT)))
        held = HeldItem();
    return held;
}

HeldItem HeldItem::FolderForReading() const
{
    if (!IsFolder())
        return HeldItem();
#ifdef O_PATH
    // A descriptor opened normally can already read the folder, so a duplicate serves.
    if (!HeldForIdentityOnly(fd_.get()))
        return Copy();
    // Through the descriptor itself: reading needs no right to go into it.
    HeldItem reopened = Reopen(kFolderForReading & ~O_NOFOLLOW);
    if (reopened.Holds())
        return reopened;
#endif
    // Fallback: "." under the held folder, checked against its identity; if that fails too, a
    // duplicate of the identity-only hold is returned.
    HeldItem opened = OpenFolder(fd_.get(), ".", id_);
    return opened.Holds() ? std::move(opened) : Copy();
}

void HeldItem::Take(UniqueFd fd, struct stat& st)
{
    // On a failed open or fstat the fields are left as they were.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
        return;
    fd_ = std::move(fd);
    id_ = IdentityOf(st);
    mode_ = st.st_mode;
    links_ = quint64(st.st_nlink);
    owner_ = st.st_uid;
}

HeldItem HeldItem::AtPath(const QByteArray& path, bool followLink)
{
    return At(AT_FDCWD, path, followLink);
}

HeldItem HeldItem::Copy() const
{
    HeldItem copy;
    if (!Holds())
        return copy;
    // F_DUPFD_CLOEXEC gives the copy its own descriptor, closed on exec; if duplication fails, the
    // other fields are not filled.
    copy.fd_ = UniqueFd(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (copy.fd_.valid()) {
        copy.id_ = id_;
        copy.mode_ = mode_;
        copy.links_ = links_;
        copy.owner_ = owner_;
    }
    return copy;
}

bool HeldItem::IsFolder() const
{
    return Holds() && S_ISDIR(mode_);
}

bool HeldItem::IsLink() const
{
    return Holds() && S_ISLNK(mode_);
}

bool HeldItem::IsFile() const
{
    return Holds() && S_ISREG(mode_);
}

bool HeldItem::IsSpecial() const
{
    return Holds() && (S_ISFIFO(mode_) || S_ISSOCK(mode_) || S_ISCHR(mode_) || S_ISBLK(mode_));
}

std::optional<struct stat> HeldItem::EntryStat(const QByteArray& name, bool followLink) const
{
    // One name of the folder's own: a final "/" (a folder's, as listed) is
    // the only one it may hold.
    QByteArray bare = name;
    // "sub//" becomes "sub"; "/" becomes empty and is refused below, as is "a/b", which would
    // leave this folder.
    while (bare.endsWith('/'))
        bare.chop(1);
    struct stat st {};
    // Looked up without it: "lnk/" would lead through the link.
    if (!Holds() || bare.isEmpty() || bare.contains('/') || name.contains('\0')
        || ::fstatat(fd_.get(), (followLink ? name : bare).constData(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW)
            != 0)
        return std::nullopt;
    return st;
}

std::optional<unsigned> HeldItem::EntryMode(const QByteArray& name, bool followLink) const
{
    const std::optional<struct stat> st = EntryStat(name, followLink);
    return st ? std::optional<unsigned>(unsigned(st->st_mode)) : std::nullopt;
}

bool HeldItem::IsAt(int folderFd, const QByteArray& name, bool followLink) const
{
    if (!Holds() || name.isEmpty())
        return false;
    struct stat st {};
    // Judged by device and inode alone: the held item under this name counts, whatever its name
    // was when taken.
    if (::fstatat(folderFd, name.constData(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return IdentityOf(st) == id_;
}

QString HeldItem::ShellTest(const QString& quotedPath) const
{
    if (!Holds())
        return QStringLiteral("false");
    // For example, device 2049 and inode 131 give "2049:131", the form that stat prints for %d:%i.
    const QString ids = QStringLiteral("%1:%2").arg(id_.device).arg(id_.inode);
#ifdef Q_OS_MACOS
    // A held link must still be a link at the path with the same identity; any other item is
    // compared through stat -L, which reads what a link at the path leads to.
    if (IsLink())
        return QStringLiteral("[ -h ") + quotedPath + QStringLiteral(" ] && [ \"$(stat -f %d:%i ") + quotedPath
            + QStringLiteral(")\" = \"") + ids + QStringLiteral("\" ]");
    return QStringLiteral("[ \"$(stat -L -f %d:%i ") + quotedPath + QStringLiteral(")\" = \"") + ids
        + QStringLiteral("\" ]");
#else
    // The shell's tests see what a link leads to: a link is compared by
    // stat, which looks at the link itself.
    if (IsLink())
        return QStringLiteral("[ -h ") + quotedPath + QStringLiteral(" ] && [ \"$(stat -c %d:%i -- ") + quotedPath
            + QStringLiteral(")\" = \"") + ids + QStringLiteral("\" ]");
    // test -ef compares device and inode; the held descriptor names the item
    // whatever has become of its path since.
    return QStringLiteral("[ ") + quotedPath + QStringLiteral(" -ef /proc/%1/fd/%2 ]").arg(::getpid()).arg(fd_.get());
#endif
}

ItemIdentity IdentityOf(const struct stat& st)
{
    return ItemIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

std::optional<ItemIdentity> IdentityAt(const QByteArray& path, bool followLink)
{
    struct stat st {};
    // An empty path gives no identity instead of being passed to fstatat.
    if (path.isEmpty() || ::fstatat(AT_FDCWD, path.constData(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

bool HeldForIdentityOnly(int fd)
{
#ifdef O_PATH
    // A failed F_GETFL, as for a closed descriptor, counts as not identity-only.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_PATH);
#else
    return false;
#endif
}

QByteArray OwnDescriptorPath(int fd)
{
    return QByteArray("/proc/self/fd/") + QByteArray::number(fd);
}

QString LentPath(int index)
{
    // Names descriptor kFirstLentDescriptor plus index in this process's /proc fd folder.
    return QStringLiteral("/proc/self/fd/%1").arg(kFirstLentDescriptor + index);
}

} // namespace platform

#include "framework/savefile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

mode_t DefaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file at the name written where it lies: only a regular file, opened
// without following a link, and with no other name that would change with it.
int OpenInPlace(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::unique_ptr<FileReplacement> FileReplacement::Begin(const QByteArray& nativePath)
{
    if (nativePath.isEmpty() || nativePath.endsWith('/') || nativePath.contains('\0'))
        return nullptr;
    struct stat old {};
    const bool exists = ::lstat(nativePath.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return nullptr;

    // Beside the name itself, never beside what a link there leads to.
    const qsizetype slash = nativePath.lastIndexOf('/');
    QByteArray temporary = slash < 0 ? QByteArray() : nativePath.left(slash + 1);
    temporary += ".pellucine-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int direct = exists && S_ISREG(old.st_mode) ? OpenInPlace(nativePath) : -1;
        if (direct < 0)
            return nullptr;
        return std::unique_ptr<FileReplacement>(new FileReplacement(direct, nativePath, QByteArray()));
    }
    // The permissions only: a set-id bit on a file now owned by whoever runs
    // the program would hand its rights to anyone who may run that file.
    const mode_t mode = exists && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : DefaultMode();
    std::unique_ptr<FileReplacement> file(new FileReplacement(fd, nativePath, temporary));
    if (::fchmod(fd, mode) != 0)
        return nullptr; // the destructor removes the temporary file
    return file;
}

FileReplacement::FileReplacement(int fd, QByteArray target, QByteArray temporary)
    : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary))
{
}

FileReplacement::~FileReplacement()
{
    abandon();
}

void FileReplacement::abandon()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
}

bool FileReplacement::Write(const char* data, qsizetype size)
{
    while (fd_ >= 0 && !failed_ && size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
        } else if (n == 0 || errno != EINTR) {
            failed_ = true;
        }
    }
    return fd_ >= 0 && !failed_;
}

bool FileReplacement::Commit()
{
    if (fd_ < 0)
        return !failed_;
    // On the disk before the name moves over; a file system that cannot sync
    // still gets the atomic rename.
    if (!failed_ && ::fsync(fd_) != 0 && errno != EINVAL)
        failed_ = true;
    if (failed_) {
        abandon();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        failed_ = true;
    if (!temporary_.isEmpty()) {
        if (failed_ || ::rename(temporary_.constData(), target_.constData()) != 0) {
            failed_ = true;
            ::unlink(temporary_.constData());
        }
    }
    return !failed_;
}

bool ReplaceFileAtomically(const QByteArray& nativePath, const QByteArray& bytes)
{
    const std::unique_ptr<FileReplacement> file = FileReplacement::Begin(nativePath);
    return file && file->Write(bytes.constData(), bytes.size()) && file->Commit();
}

} // namespace fw

#include "framework/savefile.h"

#include <QDir>
#include <QFile>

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
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A file with no name in the temporary folder (or /tmp, where that one is
// not ours to write), gone once closed.
int OpenSpool()
{
    for (const QByteArray& folder : {QFile::encodeName(QDir::tempPath()), QByteArray("/tmp")}) {
#ifdef O_TMPFILE
        const int unnamed = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (unnamed >= 0)
            return unnamed;
#endif
        QByteArray name = folder + "/.pellucine-XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.constData());
            return fd;
        }
    }
    return -1;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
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
        const int spool = OpenSpool();
        if (spool < 0) {
            // Nowhere to wait: written straight into the file.
            if (::ftruncate(direct, 0) != 0) {
                ::close(direct);
                return nullptr;
            }
            return std::unique_ptr<FileReplacement>(new FileReplacement(direct, nativePath, QByteArray()));
        }
        std::unique_ptr<FileReplacement> file(new FileReplacement(spool, nativePath, QByteArray()));
        file->inPlace_ = direct;
        return file;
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
    if (inPlace_ >= 0)
        ::close(inPlace_);
    inPlace_ = -1;
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
}

bool FileReplacement::Write(const char* data, qsizetype size)
{
    if (fd_ >= 0 && !failed_ && !WriteAll(fd_, data, size))
        failed_ = true;
    return fd_ >= 0 && !failed_;
}

// The spooled bytes into the file at the name, which holds them alone after;
// checked again first, as another name may have been linked to it meanwhile.
bool FileReplacement::copyInPlace()
{
    struct stat st {};
    if (::fstat(inPlace_, &st) != 0 || st.st_nlink != 1 || ::ftruncate(inPlace_, 0) != 0
        || ::lseek(fd_, 0, SEEK_SET) != 0)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!WriteAll(inPlace_, buffer, n))
            return false;
    }
    return ::fsync(inPlace_) == 0 || errno == EINVAL;
}

bool FileReplacement::Commit()
{
    if (fd_ < 0)
        return !failed_;
    // On the disk before the name moves over; a file system that cannot sync
    // still gets the atomic rename.
    if (!failed_ && inPlace_ < 0 && ::fsync(fd_) != 0 && errno != EINVAL)
        failed_ = true;
    if (!failed_ && inPlace_ >= 0 && !copyInPlace())
        failed_ = true;
    if (failed_) {
        abandon();
        return false;
    }
    if (inPlace_ >= 0 && ::close(inPlace_) != 0)
        failed_ = true;
    inPlace_ = -1;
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

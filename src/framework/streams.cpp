/*
 * Reads files through a buffer and writes text files that replace the old file only on a
 * successful close, all by native byte path. FileReader holds a descriptor from
 * platform::OpenRegularFile and a 64 KiB buffer, tracking the file offset of the buffer's first
 * byte (bufferStart_) and a read point and fill level in it (pos_, end_), so the position is
 * always bufferStart_ + pos_. TextInputStream and BinaryStream sit on a FileReader, one decoding
 * its bytes and one passing them on. TextOutputStream gathers encoded text and hands it to a
 * FileReplacement in 64 KiB pieces, committing it only in Close. Every stream method checks for a
 * null reader or file first.
 */
#include "framework/streams.h"

#include "framework/savefile.h"
#include "framework/text.h"
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace detail {

std::unique_ptr<FileReader> FileReader::Open(const QByteArray& nativePath, FinalLink link)
{
    // Held and checked before it is opened: a FIFO or a device never is. The
    // descriptor stays non-blocking, so a file of /proc that would wait for
    // more (as a log does) reads as ended instead.
    const int fd = platform::OpenRegularFile(AT_FDCWD, nativePath, link == FinalLink::Follow);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<FileReader>(new FileReader(fd));
}

FileReader::FileReader(int fd) : fd_(fd), buffer_(BufferSize, Qt::Uninitialized) {}

FileReader::~FileReader()
{
    close();
}

void FileReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Keeps position() at the offset reached after closing. With fd_ at -1, refill fails, so atEnd
    // is true and reads give nothing.
    bufferStart_ += pos_;
    pos_ = end_ = 0;
}

bool FileReader::refill()
{
    // The whole old buffer counts as used, so the new buffer's first byte sits right after it. For
    // example, after a full buffer read from offset 0, the next read starts at 65536.
    bufferStart_ += end_;
    pos_ = end_ = 0;
    if (fd_ < 0)
        return false;
    // The kernel refuses a read whose end would pass the largest offset.
    const qint64 room = std::min<qint64>(BufferSize, LLONG_MAX - bufferStart_);
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data(), size_t(room));
    } while (got < 0 && errno == EINTR);
    // Both end of file and an error, such as EAGAIN on the non-blocking descriptor, leave the
    // buffer empty, which reads as the end.
    if (got <= 0)
        return false;
    end_ = got;
    return true;
}

void FileReader::read(QByteArray& into, qint64 count)
{
    while (count != 0) {
        if (pos_ >= end_) {
            // A large read goes straight into its destination, not through
            // the buffer.
            const qint64 want = count > 0 ? count : size() - position();
            if (want >= BufferSize) {
                const qint64 got = readDirect(into, want);
                if (got <= 0)
                    return;
                // A negative count stays negative, so reading goes on until readDirect or refill
                // gives nothing.
                if (count > 0)
                    count -= got;
                continue;
            }
            if (!refill())
                return;
        }
        qint64 take = end_ - pos_;
        if (count > 0 && take > count)
            take = count;
        into.append(buffer_.constData() + pos_, take);
        pos_ += take;
        if (count > 0)
            count -= take;
    }
}

qint64 FileReader::readDirect(QByteArray& into, qint64 count)
{
    if (fd_ < 0)
        return 0;
    // readDirect is called only once the buffer is used up, so adding end_ puts bufferStart_ at
    // the descriptor's offset.
    bufferStart_ += end_;
    pos_ = end_ = 0;
    const qsizetype before = into.size();
    // Grows into by the full count first, reads in a loop past short reads, then shrinks it to the
    // bytes actually got.
    into.resize(before + count);
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd_, into.data() + before + got, size_t(count - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    into.resize(before + got);
    bufferStart_ += got;
    return got;
}

bool FileReader::readLine(QByteArray& into)
{
    if (atEnd())
        return false;
    for (;;) {
        const char* start = buffer_.constData() + pos_;
        // A line may span several refills, with its pieces gathered in into. A last line without
        // '\n' still returns true with what it holds.
        const void* nl = std::memchr(start, '\n', size_t(end_ - pos_));
        if (nl) {
            const qint64 len = static_cast<const char*>(nl) - start;
            into.append(start, len);
            pos_ += len + 1;
            return true;
        }
        into.append(start, end_ - pos_);
        pos_ = end_;
        if (!refill())
            return true;
    }
}

bool FileReader::seek(qint64 position)
{
    if (position < 0 || fd_ < 0)
        return false;
    // A target inside the buffered bytes, its end included, only moves pos_. For example, with
    // bufferStart_ 65536 and end_ 65536, seeking to 100000 sets pos_ to 34464.
    if (position >= bufferStart_ && position <= bufferStart_ + end_) {
        pos_ = position - bufferStart_;
        return true;
    }
    if (::lseek(fd_, off_t(position), SEEK_SET) < 0)
        return false;
    bufferStart_ = position;
    pos_ = end_ = 0;
    return true;
}

qint64 FileReader::size() const
{
    struct stat st {};
    // Gives 0 for a closed reader or a failed fstat.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    return qint64(st.st_size);
}

} // namespace detail

// ---- TextInputStream

TextInputStreamPtr TextInputStream::Open(const QByteArray& nativePath, FinalLink link)
{
    auto reader = detail::FileReader::Open(nativePath, link);
    if (!reader)
        return nullptr;
    return TextInputStreamPtr(new TextInputStream(std::move(reader)));
}

TextInputStream::TextInputStream(std::unique_ptr<detail::FileReader> reader) : reader_(std::move(reader)) {}

TextInputStream::~TextInputStream() = default;

QString TextInputStream::ReadAll()
{
    QByteArray bytes;
    if (reader_)
        reader_->read(bytes, -1);
    return DecodeText(bytes, encoding_);
}

QString TextInputStream::ReadLine()
{
    QByteArray line;
    // An empty line and the end of the file both give ""; Eof tells them apart.
    if (!reader_ || !reader_->readLine(line))
        return {};
    return DecodeText(line, encoding_);
}

qint64 TextInputStream::PositionB() const
{
    return reader_ ? reader_->position() : 0;
}

void TextInputStream::SetPositionB(qint64 position)
{
    if (reader_)
        reader_->seek(position);
}

bool TextInputStream::Eof()
{
    return !reader_ || reader_->atEnd();
}

void TextInputStream::Close()
{
    if (reader_)
        reader_->close();
}

// ---- TextOutputStream

namespace {
constexpr qsizetype OutputBufferSize = 64 * 1024;
} // namespace

TextOutputStreamPtr TextOutputStream::Create(const QByteArray& nativePath)
{
    std::unique_ptr<FileReplacement> file = FileReplacement::Begin(nativePath);
    if (!file)
        return nullptr;
    return TextOutputStreamPtr(new TextOutputStream(std::move(file)));
}

TextOutputStream::TextOutputStream(std::unique_ptr<FileReplacement> file) : file_(std::move(file)) {}

TextOutputStream::~TextOutputStream()
{
    Close();
}

bool TextOutputStream::Write(const QString& text)
{
    if (!file_ || failed_)
        return false;
    buffer_ += EncodeText(text, encoding_);
    // Writes only once 64 KiB have gathered, so a failed write shows up within a buffer's worth of
    // text.
    if (buffer_.size() >= OutputBufferSize)
        flush();
    return !failed_;
}

bool TextOutputStream::WriteLine(const QString& text)
{
    return Write(text + EndOfLine());
}

bool TextOutputStream::flush()
{
    // Once failed_ is set, the buffer is dropped without being written.
    if (!failed_ && !file_->Write(buffer_.constData(), buffer_.size()))
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool TextOutputStream::Close()
{
    // Reached after an earlier Close or Discard, so after Discard this gives false.
    if (!file_)
        return !failed_;
    // A failed write leaves the old file as it was: the replacement is dropped.
    if (flush() && !file_->Commit())
        failed_ = true;
    file_.reset();
    return !failed_;
}

void TextOutputStream::Discard()
{
    buffer_.clear();
    if (file_)
        failed_ = true;
    file_.reset(); // without Commit: the temporary file goes
}

// ---- BinaryStream

BinaryStreamPtr BinaryStream::Open(const QByteArray& nativePath, FinalLink link)
{
    auto reader = detail::FileReader::Open(nativePath, link);
    if (!reader)
        return nullptr;
    return BinaryStreamPtr(new BinaryStream(std::move(reader)));
}

BinaryStream::BinaryStream(std::unique_ptr<detail::FileReader> reader) : reader_(std::move(reader)) {}

BinaryStream::~BinaryStream() = default;

QByteArray BinaryStream::Read(qint64 count)
{
    QByteArray out;
    Read(count, out);
    return out;
}

void BinaryStream::Read(qint64 count, QByteArray& into)
{
    into.resize(0); // keeps its room
    if (reader_ && count > 0)
        reader_->read(into, count);
}

void BinaryStream::SetPosition(qint64 position)
{
    if (reader_)
        reader_->seek(position);
}

void BinaryStream::Close()
{
    if (reader_)
        reader_->close();
}

} // namespace fw

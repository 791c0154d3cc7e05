#pragma once

// Buffered file streams over native (byte) paths.
//
// Text streams work in lines ended by EndOfLine() ("\n"); their text is UTF-8
// (decoded without losing a byte) unless another encoding is set. Input
// streams open regular files only, so a pipe or device is never opened at
// all: nothing blocks, runs on forever or acts on a device.

#include "framework/encoding.h"
#include "framework/finallink.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace fw {

class FileReplacement;
class TextInputStream;
class TextOutputStream;
class BinaryStream;
using TextInputStreamPtr = std::unique_ptr<TextInputStream>;
using TextOutputStreamPtr = std::unique_ptr<TextOutputStream>;
using BinaryStreamPtr = std::unique_ptr<BinaryStream>;

namespace detail {
// A read-only file with a 64 KiB buffer.
class FileReader {
public:
    static constexpr qint64 BufferSize = 64 * 1024;
    // nullptr when the path is not a regular file that can be read (a final
    // link counts as one only when followed).
    static std::unique_ptr<FileReader> Open(const QByteArray& nativePath, FinalLink link = FinalLink::Follow);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Next byte 0..255, or -1 at the end.
    int get()
    {
        if (pos_ < end_)
            return static_cast<unsigned char>(buffer_[pos_++]);
        return refill() ? static_cast<unsigned char>(buffer_[pos_++]) : -1;
    }
    bool atEnd() { return pos_ >= end_ && !refill(); }
    // Appends up to count bytes (all that remain when count < 0).
    void read(QByteArray& into, qint64 count);
    // Appends the bytes up to and not including the next '\n', which is
    // consumed; false when already at the end.
    bool readLine(QByteArray& into);
    qint64 position() const { return bufferStart_ + pos_; }
    bool seek(qint64 position);
    qint64 size() const;
    void close();

private:
    explicit FileReader(int fd);
    bool refill();
    // Reads up to count bytes past the (empty) buffer straight onto into's
    // end; the number read.
    qint64 readDirect(QByteArray& into, qint64 count);

    int fd_ = -1;
    QByteArray buffer_;
    qint64 bufferStart_ = 0; // file offset of buffer_[0]
    qint64 pos_ = 0;
    qint64 end_ = 0;
};
} // namespace detail

class TextInputStream {
public:
    static TextInputStreamPtr Open(const QByteArray& nativePath, FinalLink link = FinalLink::Follow);
    ~TextInputStream();

    // Everything from the current position to the end.
    QString ReadAll();
    // The next line without its line end; "" past the end.
    QString ReadLine();
    // Byte position from 0.
    qint64 PositionB() const;
    void SetPositionB(qint64 position);
    // True when every byte has been read.
    bool Eof();
    void Close();

    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

private:
    explicit TextInputStream(std::unique_ptr<detail::FileReader> reader);
    std::unique_ptr<detail::FileReader> reader_;
    TextEncoding encoding_ = TextEncoding::UTF8;
};

// Writes a new file that replaces the old one only when it is closed, so a
// crash or a full disk never leaves a half-written file in its place, and a
// link at the name is replaced, never written through (FileReplacement: only
// when the folder cannot take a new file but a regular file there may be
// written is it written in place). The destructor closes the stream.
class TextOutputStream {
public:
    // nullptr when the file cannot be created (missing folder, no right to write).
    static TextOutputStreamPtr Create(const QByteArray& nativePath);
    ~TextOutputStream();

    // False once writing has failed (told within a buffer's worth): nothing
    // more is written, and Close leaves the old file as it was.
    bool Write(const QString& text);
    // text followed by EndOfLine().
    bool WriteLine(const QString& text);
    // Writes out and puts the file in place; false when that failed (the old
    // file, if any, is then left as it was). Later calls do nothing.
    bool Close();
    // Drops what was written: the old file, if any, stays as it was, and no
    // temporary file is left. Later calls do nothing; Close gives false.
    void Discard();

    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

private:
    explicit TextOutputStream(std::unique_ptr<FileReplacement> file);
    bool flush();

    std::unique_ptr<FileReplacement> file_;
    QByteArray buffer_;
    bool failed_ = false;
    TextEncoding encoding_ = TextEncoding::UTF8;
};

// Read-only byte stream.
class BinaryStream {
public:
    static BinaryStreamPtr Open(const QByteArray& nativePath, FinalLink link = FinalLink::Follow);
    ~BinaryStream();

    // The next byte 0..255; 0 past the end.
    int ReadByte()
    {
        const int b = reader_ ? reader_->get() : -1;
        return b < 0 ? 0 : b;
    }
    // Up to count bytes from the current position.
    QByteArray Read(qint64 count);
    // The same into `into`, whose room is kept from one read to the next:
    // a reader of windows then takes no new pages for each window.
    void Read(qint64 count, QByteArray& into);
    // True when every byte has been read. (Named so because EOF is a C macro.)
    bool Eof() { return !reader_ || reader_->atEnd(); }
    qint64 Position() const { return reader_ ? reader_->position() : 0; }
    void SetPosition(qint64 position);
    qint64 Length() const { return reader_ ? reader_->size() : 0; }
    void Close();

private:
    explicit BinaryStream(std::unique_ptr<detail::FileReader> reader);
    std::unique_ptr<detail::FileReader> reader_;
};

} // namespace fw

#include "tools/archive.h"

#include "framework/encoding.h"
#include "framework/quote.h"
#include "framework/text.h"
#include "platform/dialect.h"

#include <algorithm>

namespace archive {

std::optional<QString> FolderNameOf(const QString& sourcePath)
{
    if (!sourcePath.endsWith(u'/'))
        return std::nullopt;
    return fw::NthField(sourcePath, QStringLiteral("/"), fw::CountFields(sourcePath, QStringLiteral("/")) - 1);
}

QString ArchiveFileName(const QString& name)
{
    if (name.contains(u'/') || name.contains(QChar(0)))
        return QString();
    // Never "." or "..": the suffix makes every name a plain child.
    return name + QStringLiteral(".txt");
}

QString ListingCommand(const QString& sourcePath)
{
    return QStringLiteral("ls -RF ") + fw::ShellQuote(sourcePath);
}

QString HeaderLine(const QString& sourcePath)
{
    return fw::Left(sourcePath, fw::Len(sourcePath) - 1) + QStringLiteral(":");
}

QString ArchiveText(const QString& sourcePath, const QString& listing)
{
    // Each piece of the listing between line ends becomes one line, the
    // empty piece after its final line end included.
    const QString eol = fw::EndOfLine();
    return HeaderLine(sourcePath) + eol + listing + eol;
}

namespace {

// Where the pending bytes may be cut so that the text before and after
// converts as the whole would: right after the last line end, else right
// before the last ASCII byte. Neither is inside a UTF-8 sequence, neither
// composes with what stands beside it, and neither is moved by canonical
// ordering, so decoding, composition and Mac Roman agree on both sides. 0
// when there is no such place.
qsizetype SafeCut(const QByteArray& bytes)
{
    const qsizetype lineEnd = bytes.lastIndexOf('\n');
    if (lineEnd >= 0)
        return lineEnd + 1;
    for (qsizetype i = bytes.size() - 1; i > 0; --i)
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
            return i;
    return 0;
}

} // namespace

ListingWriter::ListingWriter(const QString& sourcePath, Write write, qsizetype window)
    : source_(sourcePath),
      write_(std::move(write)),
      window_(std::max<qsizetype>(window, 1)),
      // The header and its line end.
      headerBytes_(fw::EncodeBytes(sourcePath).size() + 2)
{
    Put(HeaderLine(source_) + fw::EndOfLine());
}

void ListingWriter::Put(const QString& text)
{
    if (!failed_ && !write_(text))
        failed_ = true;
}

void ListingWriter::DropOperandHeader(bool ended)
{
    // Bytes that end in a line end decode as they do in the whole listing,
    // whatever follows: the header and its line end are judged on them as
    // on the whole.
    const QString start = fw::DecodeBytes(ended ? pending_ : pending_.left(headerBytes_));
    const qsizetype dropped = start.size() - platform::WithoutOperandHeader(start, source_).size();
    pending_.remove(0, fw::EncodeBytes(start.left(dropped)).size());
    headerDone_ = true;
}

void ListingWriter::WriteWindows()
{
    while (!failed_ && pending_.size() >= window_) {
        const qsizetype cut = SafeCut(pending_);
        if (cut <= 0)
            return; // no place to cut yet: more bytes come first
        Put(fw::DecodeBytes(QByteArray::fromRawData(pending_.constData(), cut)));
        pending_.remove(0, cut);
    }
}

bool ListingWriter::Add(const char* bytes, qsizetype size)
{
    // A window at a time, however much comes at once.
    while (!failed_ && !finished_ && size > 0) {
        const qsizetype take = std::min(size, window_);
        pending_.append(bytes, take);
        bytes += take;
        size -= take;
        if (!headerDone_ && pending_.size() >= headerBytes_)
            DropOperandHeader(false);
        if (headerDone_)
            WriteWindows();
    }
    return !failed_;
}

bool ListingWriter::Finish()
{
    if (finished_)
        return !failed_;
    finished_ = true;
    if (!headerDone_)
        DropOperandHeader(true);
    if (!pending_.isEmpty())
        Put(fw::DecodeBytes(pending_));
    pending_ = QByteArray();
    // The output's own last line end is followed by the writer's.
    Put(fw::EndOfLine());
    return !failed_;
}

} // namespace archive

#include "tools/archivesearch.h"

#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "framework/streams.h"

#include <cstring>

namespace archive {

namespace {

const char* FindBytes(const char* from, const char* end, const QByteArray& pattern)
{
    if (from >= end)
        return nullptr;
    return static_cast<const char*>(
        ::memmem(from, size_t(end - from), pattern.constData(), size_t(pattern.size())));
}

bool Contains(const char* begin, const char* end, const QByteArray& pattern)
{
    return FindBytes(begin, end, pattern) != nullptr;
}

} // namespace

QString NothingFoundText()
{
    return QStringLiteral("Pas de fichier trouvé.");
}

Scanner::Scanner(const QString& motif) : motif_(motif)
{
    // A motif that Mac Roman cannot hold exactly (an empty one, a character it
    // lacks, a decomposed accent) occurs in no archive line.
    pattern_ = fw::ToMacRoman(motif);
    searchable_ = !motif.isEmpty() && fw::FromMacRoman(pattern_) == motif;
}

const char* Scanner::find(const char* from, const char* end) const
{
    return searchable_ ? FindBytes(from, end, pattern_) : nullptr;
}

void Scanner::enter(const char* line, const char* end)
{
    // The header's path with "//" made "/" (left to right, without overlap),
    // then a final "/".
    const char* colon = end - 1;
    current_.resize(colon - line + 1);
    char* const start = current_.data();
    char* out = start;
    for (const char* p = line; p < colon; ++p) {
        *out++ = *p;
        if (*p == '/' && p + 1 < colon && p[1] == '/')
            ++p;
    }
    *out++ = '/';
    current_.truncate(out - start);
}

void Scanner::header(const char* line, const char* end)
{
    enter(line, end);
    // The folder's own name: between the "/" before the final one and the final one.
    const char* const start = current_.constData();
    const char* nameEnd = start + current_.size() - 1;
    const char* name = nameEnd;
    while (name > start && name[-1] != '/')
        --name;
    if (searchable_ && name < nameEnd && Contains(name, nameEnd, pattern_)) {
        folders_.append(current_);
        folders_.append('\n');
    }
}

void Scanner::enterLastHeader(const char* data, const char* from, const char* to, const char* end)
{
    // A header line is one whose last character is ":", the last line too
    // when it has no line end.
    for (const char* p = to; p > from;) {
        const char* colon = static_cast<const char*>(::memrchr(from, ':', size_t(p - from)));
        if (!colon)
            return;
        if (colon + 1 == end || colon[1] == '\n') {
            const char* nl = static_cast<const char*>(::memrchr(data, '\n', size_t(colon - data)));
            enter(nl ? nl + 1 : data, colon + 1);
            return;
        }
        p = colon;
    }
}

void Scanner::Scan(const char* data, qsizetype size)
{
    const char* const end = data + size;
    // The motif is sought over the whole text; only a line that holds it is
    // looked at, and its folder is found by walking back to the last header
    // since the line looked at before. Lines never hold a line end, so
    // neither does an occurrence in one.
    const char* seen = data; // every header before this has been entered
    const char* hit = pattern_.contains('\n') ? nullptr : find(data, end);
    while (hit) {
        const char* nl = static_cast<const char*>(::memrchr(data, '\n', size_t(hit - data)));
        const char* const line = nl ? nl + 1 : data;
        nl = static_cast<const char*>(std::memchr(hit, '\n', size_t(end - hit)));
        const char* const lineEnd = nl ? nl : end;
        if (lineEnd[-1] == ':') {
            header(line, lineEnd);
        } else {
            enterLastHeader(data, seen, line, end);
            if (lineEnd[-1] != '/') {
                files_.append(current_);
                files_.append(line, lineEnd - line);
                files_.append('\n');
            }
        }
        seen = lineEnd;
        hit = nl ? find(nl + 1, end) : nullptr;
    }
    // The next archive's lines before its first header belong to this one's last folder.
    enterLastHeader(data, seen, end, end);
}

namespace {

// Appends one list under the report and records its names and hits. name
// is where a line's found name starts: after the "/" before the final one
// for folders, after the last "/" for files.
void AddList(Report& r, const QString& list, const QString& motif, bool folders)
{
    const int base = int(r.text.size());
    r.text += list;
    qsizetype lineStart = 0;
    while (lineStart < list.size()) {
        qsizetype lineEnd = list.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = list.size();
        const QStringView line = QStringView(list).mid(lineStart, lineEnd - lineStart);
        const qsizetype nameEnd = folders ? line.size() - 1 : line.size();
        const qsizetype slash = nameEnd > 0 ? line.lastIndexOf(u'/', nameEnd - 1) : -1;
        const qsizetype nameStart = slash + 1;
        if (nameEnd > nameStart)
            r.names.push_back({base + int(lineStart + nameStart), int(nameEnd - nameStart)});
        for (qsizetype at = line.indexOf(motif); at >= 0; at = line.indexOf(motif, at + motif.size()))
            r.hits.push_back({base + int(lineStart + at), int(motif.size())});
        lineStart = lineEnd + 1;
    }
}

} // namespace

Report MakeReport(const Scanner& scanner)
{
    Report r;
    if (!scanner.FoundAnything()) {
        r.text = NothingFoundText();
        return r;
    }
    const QString rule = QStringLiteral("--------\n");
    r.text = rule + QStringLiteral("Dossiers/Folders\n") + rule;
    AddList(r, fw::FromMacRoman(scanner.Folders()), scanner.Motif(), true);
    r.text += QStringLiteral("\n") + rule + QStringLiteral("Fichiers/Files\n") + rule;
    AddList(r, fw::FromMacRoman(scanner.Files()), scanner.Motif(), false);
    return r;
}

namespace {

// The whole file, read at once into one buffer.
QByteArray ReadWhole(fw::BinaryStream& stream)
{
    QByteArray bytes = stream.Read(stream.Length() - stream.Position());
    // The rest of a file that grew meanwhile.
    while (!stream.Eof())
        bytes += stream.Read(fw::detail::FileReader::BufferSize);
    return bytes;
}

} // namespace

Report SearchArchives(const std::shared_ptr<fw::FolderItem>& archivesFolder, const QString& motif)
{
    Scanner scanner(motif);
    if (archivesFolder) {
        const int n = archivesFolder->Count();
        for (int i = 1; i <= n; ++i) {
            const fw::FolderItemPtr item = archivesFolder->Item(i);
            if (!item || !item->Visible())
                continue;
            // One archive open at a time, released before the next.
            const fw::BinaryStreamPtr stream = item->OpenAsBinaryFile(false);
            if (!stream)
                continue;
            scanner.Scan(ReadWhole(*stream));
        }
    }
    return MakeReport(scanner);
}

} // namespace archive

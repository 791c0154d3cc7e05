#include "tools/archivesearch.h"

#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "framework/streams.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace archive {

namespace {

constexpr char kTitles[] = "--------\nDossiers/Folders\n--------\n";
constexpr char kMiddle[] = "\n--------\nFichiers/Files\n--------\n";
constexpr qint64 kTitlesSize = sizeof kTitles - 1;
constexpr qint64 kMiddleSize = sizeof kMiddle - 1;

const char* FindBytes(const char* from, const char* end, const QByteArray& pattern)
{
    if (from >= end)
        return nullptr;
    if (pattern.size() == 1)
        return static_cast<const char*>(std::memchr(from, pattern[0], size_t(end - from)));
    return static_cast<const char*>(
        ::memmem(from, size_t(end - from), pattern.constData(), size_t(pattern.size())));
}

// The same in spans that double from a few kilobytes: a search stops near
// its hit however far the text goes on, so where hits are dense each byte is
// looked at about once, also by a build that checks every range it reads.
const char* FindNext(const char* from, const char* end, const QByteArray& pattern)
{
    for (qsizetype span = 4096; from < end; span *= 2) {
        const char* const stop = end - from > span ? from + span : end;
        if (const char* hit = FindBytes(from, stop, pattern))
            return hit;
        if (stop == end)
            break;
        from = stop - (pattern.size() - 1); // an occurrence across the edge
    }
    return nullptr;
}

const char* LastOf(const char* from, const char* end, char c)
{
    return from < end ? static_cast<const char*>(::memrchr(from, c, size_t(end - from))) : nullptr;
}

const char* FirstOf(const char* from, const char* end, char c)
{
    return from < end ? static_cast<const char*>(std::memchr(from, c, size_t(end - from))) : nullptr;
}

} // namespace

QString NothingFoundText()
{
    return QStringLiteral("Pas de fichier trouvé.");
}

Scanner::Scanner(const QString& motif, qint64 bound) : motif_(motif), bound_(std::max<qint64>(bound, 0))
{
    // A motif that Mac Roman cannot hold exactly (an empty one, a character it
    // lacks, a decomposed accent) occurs in no archive line, nor does one that
    // holds a line end.
    pattern_ = fw::ToMacRoman(motif);
    searchable_ = !motif.isEmpty() && fw::FromMacRoman(pattern_) == motif && !pattern_.contains('\n');
}

const char* Scanner::find(const char* from, const char* end) const
{
    return searchable_ ? FindNext(from, end, pattern_) : nullptr;
}

void Scanner::Feed(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    position_ += size;
    if (Complete())
        return;
    const char* p = data;
    const char* const end = data + size;
    if (carrying_) {
        const char* nl = FirstOf(p, end, '\n');
        carryOn(p, nl ? nl : end);
        if (!nl)
            return;
        endCarried();
        if (Complete())
            return;
        p = nl + 1;
    }
    if (const char* last = LastOf(p, end, '\n')) {
        scanLines(p, last + 1);
        p = last + 1;
    }
    if (p < end && !Complete()) {
        carrying_ = true;
        carried_.clear();
        carriedLength_ = 0;
        carriedTail_.clear();
        carriedHit_ = false;
        lastSlash_ = -1;
        nameHitEnd_ = -1;
        carryOn(p, end);
    }
}

void Scanner::EndArchive()
{
    if (carrying_ && !Complete())
        endCarried();
    carrying_ = false;
    carried_.clear();
    carriedTail_.clear();
    position_ = 0;
}

void Scanner::scanLines(const char* data, const char* end)
{
    if (filesFull_) {
        // Only a folder can still enter the report: header lines alone matter.
        static const QByteArray headerEnd(":\n");
        for (const char* colon = FindNext(data, end, headerEnd); colon && !Complete();
             colon = FindNext(colon + 2, end, headerEnd)) {
            const char* nl = LastOf(data, colon, '\n');
            header(nl ? nl + 1 : data, colon + 1);
            data = colon + 1;
        }
        return;
    }
    // The motif is sought over the whole stretch; only a line that holds it is
    // looked at, and its folder is found by walking back to the last header
    // since the line looked at before. Lines never hold a line end, so
    // neither does an occurrence in one.
    const char* seen = data; // every header before this has been entered
    for (const char* hit = find(data, end); hit;) {
        // The line starts after the line end last looked at, if not sooner.
        const char* nl = LastOf(seen, hit, '\n');
        const char* const line = nl ? nl + 1 : data;
        const char* const lineEnd = FirstOf(hit, end, '\n');
        if (lineEnd[-1] == ':') {
            header(line, lineEnd);
        } else {
            enterLastHeader(data, seen, line);
            if (lineEnd[-1] != '/')
                addFile(line, lineEnd);
        }
        if (Complete())
            return;
        if (filesFull_) {
            scanLines(lineEnd + 1, end);
            return;
        }
        seen = lineEnd;
        hit = find(lineEnd + 1, end);
    }
    // The next lines before a header belong to this stretch's last folder.
    enterLastHeader(data, seen, end);
}

void Scanner::line(const char* line, const char* end)
{
    if (end > line && end[-1] == ':')
        header(line, end);
    else if (end > line && end[-1] != '/' && find(line, end))
        addFile(line, end);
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
    currentTooLong_ = false;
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
    if (name < nameEnd && find(name, nameEnd))
        addFolder();
}

void Scanner::enterLastHeader(const char* data, const char* from, const char* to)
{
    // A header line is one whose last character is ":" (a stretch of one
    // character holds none: between whole lines it is a line end).
    for (const char* p = to; p > from + 1;) {
        const char* colon = LastOf(from, p, ':');
        if (!colon)
            return;
        if (colon[1] == '\n') {
            // from is the text's start or a line end.
            const char* nl = LastOf(from, colon, '\n');
            enter(nl ? nl + 1 : data, colon + 1);
            return;
        }
        p = colon;
    }
}

void Scanner::carryOn(const char* from, const char* to)
{
    // A line longer than this could never fit in the report: its output is at
    // least half its length, "//" made "/" in a header.
    const qint64 keep = 2 * bound_ + 2;
    const qint64 offset = carriedLength_;
    const qsizetype n = to - from;
    if (carried_.size() < keep)
        carried_.append(from, qsizetype(std::min<qint64>(keep - carried_.size(), n)));
    carriedLength_ += n;
    if (n == 0)
        return;
    carriedLast_ = to[-1];

    // What a longer line needs: whether it holds the motif, and whether its
    // last name (after its last "/") does, an occurrence that ends before the
    // last character, which is a header's ":".
    const qsizetype length = pattern_.size();
    if (!carriedTail_.isEmpty()) {
        // Occurrences across the window's edge, each with bytes on both sides.
        const QByteArray joint = carriedTail_ + QByteArray(from, std::min<qsizetype>(n, length - 1));
        const qint64 jointStart = offset - carriedTail_.size();
        for (qsizetype h = joint.indexOf(pattern_); h >= 0; h = joint.indexOf(pattern_, h + 1)) {
            carriedHit_ = true;
            const qint64 at = jointStart + h;
            if (nameHitEnd_ < 0 && at > lastSlash_)
                nameHitEnd_ = at + length;
            if (nameHitEnd_ >= 0)
                break;
        }
    }
    const char* slash = LastOf(from, to, '/');
    if (slash) {
        lastSlash_ = offset + (slash - from);
        nameHitEnd_ = -1;
    }
    // The first occurrence in this part, and the first after its last "/".
    if (!carriedHit_ || nameHitEnd_ < 0) {
        const char* h = FindBytes(from, to, pattern_);
        if (h) {
            carriedHit_ = true;
            const char* const nameFrom = slash ? slash + 1 : from;
            if (nameHitEnd_ < 0 && h < nameFrom)
                h = FindBytes(nameFrom, to, pattern_);
            if (nameHitEnd_ < 0 && h)
                nameHitEnd_ = offset + (h - from) + length;
        }
    }
    const qsizetype tail = std::min<qsizetype>(length - 1, n);
    carriedTail_ = (carriedTail_ + QByteArray(to - tail, tail)).right(length - 1);
}

void Scanner::endCarried()
{
    carrying_ = false;
    if (carriedLength_ == carried_.size()) {
        line(carried_.constData(), carried_.constData() + carried_.size());
        return;
    }
    // Longer than any line of the report: whether it is found tells where the
    // report ends, and a header makes a folder no file line can follow.
    if (carriedLast_ == ':') {
        current_.clear();
        currentTooLong_ = true;
        if (nameHitEnd_ >= 0 && nameHitEnd_ <= carriedLength_ - 1)
            addFolder();
    } else if (carriedLast_ != '/' && carriedHit_) {
        addFile(nullptr, nullptr);
    }
}

void Scanner::addFolder()
{
    found_ = true;
    if (foldersFull_)
        return;
    if (currentTooLong_ || kTitlesSize + folders_.size() + current_.size() + 1 > bound_) {
        foldersFull_ = cut_ = true;
        return;
    }
    folders_ += current_;
    folders_ += '\n';
    // The files now start further down: keep those that still fit.
    const qint64 room = bound_ - kTitlesSize - folders_.size() - kMiddleSize;
    if (files_.size() > std::max<qint64>(room, 0) || room < 0) {
        filesFull_ = true;
        cut_ = cut_ || !files_.isEmpty();
        files_.truncate(room <= 0 ? 0 : files_.lastIndexOf('\n', room - 1) + 1);
    }
}

void Scanner::addFile(const char* line, const char* end)
{
    found_ = true;
    if (filesFull_ || currentTooLong_ || !line
        || kTitlesSize + folders_.size() + kMiddleSize + files_.size() + current_.size() + (end - line) + 1 > bound_) {
        filesFull_ = cut_ = true;
        return;
    }
    const qsizetype at = files_.size();
    files_.resize(at + current_.size() + (end - line) + 1);
    char* out = files_.data() + at;
    std::memcpy(out, current_.constData(), size_t(current_.size()));
    std::memcpy(out + current_.size(), line, size_t(end - line));
    out[current_.size() + (end - line)] = '\n';
}

// --- the report -------------------------------------------------------------------

namespace {

// One character a byte: Mac Roman has no byte that is not a character.
const std::array<char16_t, 256>& MacRomanCharacters()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QString c = fw::FromMacRoman(QByteArray(1, char(b)));
            t[size_t(b)] = c.size() == 1 ? c.at(0).unicode() : char16_t(fw::MacRomanSubstitute);
        }
        return t;
    }();
    return table;
}

// Appends the whole lines of Mac Roman bytes that keep the text within bound;
// false when some did not fit.
bool AppendLines(Report& r, const char* data, qsizetype size, qint64 bound)
{
    qsizetype take = size;
    if (r.text.size() + size > bound) {
        const qint64 room = bound - r.text.size();
        const char* nl = room > 0 ? LastOf(data, data + room, '\n') : nullptr;
        take = nl ? nl - data + 1 : 0;
    }
    const std::array<char16_t, 256>& table = MacRomanCharacters();
    const qsizetype at = r.text.size();
    r.text.resize(at + take);
    char16_t* out = reinterpret_cast<char16_t*>(r.text.data()) + at;
    for (qsizetype i = 0; i < take; ++i)
        out[i] = table[static_cast<unsigned char>(data[i])];
    return take == size;
}

bool AppendLines(Report& r, const QByteArray& bytes, qint64 bound)
{
    return AppendLines(r, bytes.constData(), bytes.size(), bound);
}

} // namespace

Report MakeReport(const Scanner& scanner, int languageField)
{
    Report r;
    r.motif = scanner.Motif();
    if (!scanner.FoundAnything()) {
        r.text = NothingFoundText();
        return r;
    }
    const qint64 bound = scanner.Bound();
    r.text.reserve(std::min(bound, kTitlesSize + scanner.Folders().size() + kMiddleSize + scanner.Files().size())
                   + 64);
    bool whole = AppendLines(r, kTitles, kTitlesSize, bound);
    r.foldersBegin = r.foldersEnd = r.text.size();
    if (whole) {
        whole = AppendLines(r, scanner.Folders(), bound) && !scanner.FoldersCut();
        r.foldersEnd = r.text.size();
    }
    whole = whole && AppendLines(r, kMiddle, kMiddleSize, bound);
    r.filesBegin = r.filesEnd = r.text.size();
    if (whole) {
        whole = AppendLines(r, scanner.Files(), bound);
        r.filesEnd = r.text.size();
    }
    if (!whole || scanner.Cut()) {
        r.cut = true;
        r.text += fw::OutputCutLine(r.text.size(), languageField) + u'\n';
    }
    return r;
}

void ColouredRanges(const Report& report, qint64 from, qint64 to, std::vector<Range>* names,
                    std::vector<Range>* hits)
{
    const QStringView text(report.text);
    const QStringView motif(report.motif);
    const auto section = [&](qint64 begin, qint64 end, bool folders) {
        qint64 start = std::max(from, begin);
        if (start > begin && text[start - 1] != u'\n') {
            const qsizetype nl = text.indexOf(u'\n', start);
            start = nl < 0 ? end : nl + 1;
        }
        for (const qint64 last = std::min(to, end); start < last;) {
            qint64 lineEnd = text.indexOf(u'\n', start);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            const QStringView line = text.mid(start, lineEnd - start);
            if (names) {
                // A folder's name lies before its final "/", a file's after its last.
                const qsizetype nameEnd = folders ? line.size() - 1 : line.size();
                const qsizetype slash = nameEnd > 0 ? line.lastIndexOf(u'/', nameEnd - 1) : -1;
                if (nameEnd > slash + 1)
                    names->push_back({start + slash + 1, nameEnd - slash - 1});
            }
            if (hits && !motif.isEmpty()) {
                for (qsizetype at = line.indexOf(motif); at >= 0; at = line.indexOf(motif, at + motif.size()))
                    hits->push_back({start + at, motif.size()});
            }
            start = lineEnd + 1;
        }
    };
    section(report.foldersBegin, report.foldersEnd, true);
    section(report.filesBegin, report.filesEnd, false);
}

std::vector<Range> Names(const Report& report)
{
    std::vector<Range> names;
    ColouredRanges(report, 0, report.text.size(), &names, nullptr);
    return names;
}

std::vector<Range> Hits(const Report& report)
{
    std::vector<Range> hits;
    ColouredRanges(report, 0, report.text.size(), nullptr, &hits);
    return hits;
}

Report SearchArchives(const std::shared_ptr<fw::FolderItem>& archivesFolder, const QString& motif,
                      int languageField, qint64 bound)
{
    Scanner scanner(motif, bound);
    QByteArray window;
    if (archivesFolder) {
        const int n = archivesFolder->Count();
        for (int i = 1; i <= n && !scanner.Complete(); ++i) {
            const fw::FolderItemPtr item = archivesFolder->Item(i);
            if (!item || !item->Visible())
                continue;
            // One archive open at a time, released before the next. Nobody
            // chose a link here: only the folder's own regular files are read.
            const fw::BinaryStreamPtr stream = item->OpenAsBinaryFile(false, fw::FinalLink::DoNotFollow);
            if (!stream)
                continue;
            // To its end, also when it grew meanwhile, through one window's
            // room: a window of fresh pages each time costs more than the scan.
            while (!scanner.Complete()) {
                stream->Read(kWindowBytes, window);
                if (window.isEmpty())
                    break;
                scanner.Feed(window.constData(), window.size());
            }
            scanner.EndArchive();
        }
    }
    return MakeReport(scanner, languageField);
}

} // namespace archive

#pragma once

// Searching the archive listing files by name.
//
// Each archive is read in windows of a fixed size and the motif sought over
// each window, in Mac Roman, where one byte is one character, so a hit in the
// bytes is a hit in the text; only the lines that hold it are looked at.
// Letter case counts, as in file names. Memory stays within the window, the
// report and, for a line longer than twice the report's bound, a copy of that
// much of the line: the size of an archive does not count.
//
// The report keeps whole lines up to a bound of bytes (one byte a
// character, as in Mac Roman); past it, it ends with the line that says where
// it was cut.

#include "framework/outputbound.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace fw {
class FolderItem;
}

namespace archive {

// A stretch of the report text, in characters from 0.
struct Range {
    qint64 start = 0;
    qint64 length = 0;
    bool operator==(const Range& o) const { return start == o.start && length == o.length; }
};

// The folders whose own name holds the motif and the file entries that hold
// it, gathered archive after archive. The folder last introduced carries over
// from one archive to the next, so lines before an archive's first header
// belong to the previous archive's last folder.
//
// Only what can still enter a report of `bound` bytes is kept: finds that
// would land past the bound are counted as cut, not kept.
class Scanner {
public:
    explicit Scanner(const QString& motif, qint64 bound = fw::kOutputBound);

    // The current archive's next bytes (Mac Roman, lines ended by "\n"), in
    // order, in windows of any size.
    void Feed(const char* data, qsizetype size);
    // The current archive has ended: its last line counts even without a
    // line end. The next Feed starts another archive.
    void EndArchive();
    // A whole archive.
    void Scan(const QByteArray& bytes)
    {
        Feed(bytes.constData(), bytes.size());
        EndArchive();
    }

    // Bytes of the current archive fed so far.
    qint64 Position() const { return position_; }
    // Nothing more can enter the report: the rest need not be read.
    bool Complete() const { return foldersFull_ || !searchable_; }

    bool FoundAnything() const { return found_; }
    // Finds were left out to keep within the bound.
    bool Cut() const { return cut_; }
    // A folder was: the report ends after the folders kept.
    bool FoldersCut() const { return foldersFull_; }
    qint64 Bound() const { return bound_; }
    // The lists as Mac Roman bytes: one path per line, folders ending in "/",
    // files as their folder's path followed by the entry line.
    const QByteArray& Folders() const { return folders_; }
    const QByteArray& Files() const { return files_; }
    const QString& Motif() const { return motif_; }

private:
    // Whole lines [begin, end), each ended by "\n".
    void scanLines(const char* begin, const char* end);
    // One whole line [line, end) without its line end.
    void line(const char* line, const char* end);
    // The header line [line, end) (its ":" last) becomes the current folder.
    void enter(const char* line, const char* end);
    // The same, and the folder is listed when its own name holds the motif.
    void header(const char* line, const char* end);
    // Enters the last header line whose ":" lies in [from, to), if any; from
    // is the text's start (data) or a line end, and every line is whole.
    void enterLastHeader(const char* data, const char* from, const char* to);
    // The next occurrence at or after from, or nullptr.
    const char* find(const char* from, const char* end) const;

    // A line that goes on past the window: its start, its continuations, its end.
    void carryOn(const char* from, const char* to);
    void endCarried();

    void addFolder();
    void addFile(const char* line, const char* end);

    QString motif_;
    QByteArray pattern_;  // the motif in Mac Roman
    bool searchable_ = false;
    qint64 bound_;
    qint64 position_ = 0;

    QByteArray folders_;
    QByteArray files_;
    QByteArray current_;        // folder last introduced, ending in "/"
    bool currentTooLong_ = false; // it was longer than any line of the report
    bool found_ = false;
    bool cut_ = false;
    bool foldersFull_ = false;  // a folder did not fit: the report ends there
    bool filesFull_ = false;    // a file did not fit: no later file can

    // The line carried over from one window to the next: its first bytes (as
    // many as a line of the report could use), its length, and what the
    // report needs to know of a longer one.
    bool carrying_ = false;
    QByteArray carried_;
    qint64 carriedLength_ = 0;
    QByteArray carriedTail_;    // its last bytes, for a motif across windows
    bool carriedHit_ = false;   // the motif occurs in it
    qint64 lastSlash_ = -1;     // where its last "/" stands
    qint64 nameHitEnd_ = -1;    // the end of the motif's first occurrence after it
    char carriedLast_ = 0;
};

// What goes into the terminal pane: the text and where its found lines lie.
struct Report {
    QString text;
    QString motif;
    // The folder and file lines, [begin, end) each; empty when none.
    qint64 foldersBegin = 0;
    qint64 foldersEnd = 0;
    qint64 filesBegin = 0;
    qint64 filesEnd = 0;
    // The text was cut at the bound and ends with the line that says so.
    bool cut = false;
};

// "Pas de fichier trouvé." when nothing was found, else the two lists under
// their titles, cut at the scanner's bound; the cut line in the language of
// that field number (1 French, any other English).
Report MakeReport(const Scanner& scanner, int languageField = 0);

// The colours of the found lines that start in [from, to): each line's name
// (shown in white) and the motif's occurrences in it (in the motif colour),
// left to right without overlap. A folder's name is the field before its
// final "/", a file's the text after its last "/".
void ColouredRanges(const Report& report, qint64 from, qint64 to, std::vector<Range>* names,
                    std::vector<Range>* hits);
std::vector<Range> Names(const Report& report);
std::vector<Range> Hits(const Report& report);

// Scans every visible archive in the folder, in the folder's item order; items
// that are not regular files that can be read (a sub-folder, an unreadable
// file, a FIFO, a device, a link) are skipped. A missing folder finds nothing.
Report SearchArchives(const std::shared_ptr<fw::FolderItem>& archivesFolder, const QString& motif,
                      int languageField = 0, qint64 bound = fw::kOutputBound);

// How much of an archive is read at a time.
constexpr qint64 kWindowBytes = 1024 * 1024;

QString NothingFoundText();

} // namespace archive

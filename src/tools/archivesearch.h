#pragma once

// Searching the archive listing files by name.
//
// Each archive is read once as bytes and the motif sought over the whole
// text, in Mac Roman, where one byte is one character, so a hit in the bytes
// is a hit in the text; only the lines that hold it are looked at. Letter case
// counts, as in file names.

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace fw {
class FolderItem;
}

namespace archive {

// A stretch of the report text, in characters from 0.
struct Range {
    int start = 0;
    int length = 0;
    bool operator==(const Range& o) const { return start == o.start && length == o.length; }
};

// The folders whose own name holds the motif and the file entries that hold
// it, gathered archive after archive. The folder last introduced carries over
// from one archive to the next, so lines before an archive's first header
// belong to the previous archive's last folder.
class Scanner {
public:
    explicit Scanner(const QString& motif);

    // One archive's bytes (Mac Roman, lines ended by "\n").
    void Scan(const char* data, qsizetype size);
    void Scan(const QByteArray& bytes) { Scan(bytes.constData(), bytes.size()); }

    bool FoundAnything() const { return !folders_.isEmpty() || !files_.isEmpty(); }
    // The lists as Mac Roman bytes: one path per line, folders ending in "/",
    // files as their folder's path followed by the entry line.
    const QByteArray& Folders() const { return folders_; }
    const QByteArray& Files() const { return files_; }
    const QString& Motif() const { return motif_; }

private:
    // The header line [line, end) (its ":" last) becomes the current folder.
    void enter(const char* line, const char* end);
    // The same, and the folder is listed when its own name holds the motif.
    void header(const char* line, const char* end);
    // Enters the last header line whose ":" lies in [from, to), if any; data
    // and end bound the whole text.
    void enterLastHeader(const char* data, const char* from, const char* to, const char* end);
    // The next occurrence at or after from, or nullptr.
    const char* find(const char* from, const char* end) const;

    QString motif_;
    QByteArray pattern_;  // the motif in Mac Roman
    bool searchable_ = false;
    QByteArray folders_;
    QByteArray files_;
    QByteArray current_;  // folder last introduced, ending in "/"
};

// What goes into the terminal pane: the text, the found names (shown in white)
// and the motif's occurrences in the found lines (shown in the motif colour).
struct Report {
    QString text;
    std::vector<Range> names;
    std::vector<Range> hits;
};

// "Pas de fichier trouvé." when nothing was found, else the two lists under
// their titles.
Report MakeReport(const Scanner& scanner);

// Scans every visible archive in the folder, in the folder's item order; items
// that cannot be read as files (a sub-folder, an unreadable file) are
// skipped. A missing folder finds nothing.
Report SearchArchives(const std::shared_ptr<fw::FolderItem>& archivesFolder, const QString& motif);

QString NothingFoundText();

} // namespace archive

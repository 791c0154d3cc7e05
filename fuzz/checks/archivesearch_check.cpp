#include "checks/checks.h"

#include "framework/encoding.h"
#include "framework/outputbound.h"
#include "tools/archivesearch.h"

#include <QStringList>

#include <algorithm>
#include <string>

namespace fuzzcheck {

namespace {

// The archive format read line by line as text: a line ending in ":" brings
// in its folder ("//" made "/"), which is found when its own name holds the
// motif; any other line that holds the motif and does not end in "/" is a
// file of the folder last brought in. That folder carries over to the next
// archive.
struct PlainReading {
    QString motif;
    QString current;
    QString folders;
    QString files;

    void read(const QString& archive)
    {
        if (motif.isEmpty())
            return; // an empty motif finds nothing
        for (const QString& line : archive.split(u'\n')) {
            if (line.endsWith(u':')) {
                QString path = line.chopped(1);
                path.replace(QStringLiteral("//"), QStringLiteral("/"));
                current = path + u'/';
                const QStringList names = current.split(u'/');
                if (names.at(names.size() - 2).contains(motif))
                    folders += current + u'\n';
            } else if (line.contains(motif) && !line.endsWith(u'/')) {
                files += current + line + u'\n';
            }
        }
    }
};

// The report of those lists kept up to its last whole line within the bound,
// then the line that says where it was cut.
QString CutReport(const PlainReading& plain, qint64 bound)
{
    if (plain.folders.isEmpty() && plain.files.isEmpty())
        return archive::NothingFoundText();
    const QString all = QStringLiteral("--------\nDossiers/Folders\n--------\n") + plain.folders
        + QStringLiteral("\n--------\nFichiers/Files\n--------\n") + plain.files;
    if (all.size() <= bound)
        return all;
    const QString kept = all.left(bound > 0 ? all.lastIndexOf(u'\n', bound - 1) + 1 : 0);
    return kept + fw::OutputCutLine(kept.size(), 0) + u'\n';
}

} // namespace

Finding CheckArchiveSearch(const QByteArray& input)
{
    const qsizetype firstLineEnd = input.indexOf('\n');
    if (firstLineEnd < 0)
        return {};
    const QString motif = QString::fromUtf8(input.left(firstLineEnd));
    const QList<QByteArray> archives = input.mid(firstLineEnd + 1).split('\0');

    archive::Scanner scanner(motif);
    PlainReading plain{motif, {}, {}, {}};
    for (const QByteArray& bytes : archives) {
        scanner.Scan(bytes);
        plain.read(fw::FromMacRoman(bytes));
    }

    const QString folders = fw::FromMacRoman(scanner.Folders());
    const QString files = fw::FromMacRoman(scanner.Files());
    if (folders != plain.folders)
        return "motif " + Shown(motif.toUtf8()) + " finds the folders " + Shown(folders.toUtf8()) + " instead of "
             + Shown(plain.folders.toUtf8());
    if (files != plain.files)
        return "motif " + Shown(motif.toUtf8()) + " finds the files " + Shown(files.toUtf8()) + " instead of "
             + Shown(plain.files.toUtf8());
    if (scanner.FoundAnything() != !(plain.folders.isEmpty() && plain.files.isEmpty()))
        return "motif " + Shown(motif.toUtf8()) + " reports finding something that is not there, or the reverse";

    // The same archives read in small windows, the report cut at a small
    // bound; both chosen by the input, so every edge is reached.
    const qsizetype window = 1 + input.size() % 13;
    const qint64 bound = input.size() % 211;
    archive::Scanner windowed(motif, bound);
    for (const QByteArray& bytes : archives) {
        for (qsizetype at = 0; at < bytes.size(); at += window)
            windowed.Feed(bytes.constData() + at, std::min(window, bytes.size() - at));
        windowed.EndArchive();
    }
    const QString report = archive::MakeReport(windowed).text;
    const QString expected = CutReport(plain, bound);
    if (report != expected)
        return "motif " + Shown(motif.toUtf8()) + " in windows of " + std::to_string(window) + " bytes, bound "
             + std::to_string(bound) + ", reports " + Shown(report.toUtf8()) + " instead of "
             + Shown(expected.toUtf8());
    return {};
}

} // namespace fuzzcheck

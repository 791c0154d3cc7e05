#include "checks/checks.h"

#include "framework/encoding.h"
#include "tools/archivesearch.h"

#include <QStringList>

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
    return {};
}

} // namespace fuzzcheck

#include "browser/listingrules.h"

#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "framework/quote.h"

#include <QSet>

#include <sys/stat.h>

namespace browser {

namespace {

// Whether `ls -F` marks an item of this mode with `mark`.
bool TakesMark(std::optional<unsigned> mode, QChar mark)
{
    if (!mode)
        return false;
    if (mark == u'@')
        return S_ISLNK(*mode);
    return S_ISREG(*mode) && (*mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

} // namespace

std::vector<ListingRow> RowsFromListing(const QString& listing, const EntryLookup& lookup)
{
    std::vector<ListingRow> rows;
    // Items already given to a marked line: a twin line is the other item.
    QSet<QString> named;
    // Every line ends with a line end; what follows the last one is no entry.
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = listing.indexOf(u'\n', start);
        if (end < 0)
            break;
        QString line = listing.mid(start, end - start);
        start = end + 1;
        ListingRow row;
        if (line.endsWith(u'/')) {
            row.folder = true;
        } else if (line.endsWith(u'*') || line.endsWith(u'@')) {
            const QString bare = line.left(line.size() - 1);
            if (!lookup) {
                line = bare;
            } else if (!named.contains(bare)) {
                const std::optional<unsigned> mode = lookup(bare);
                if (TakesMark(mode, line.back())) {
                    named.insert(bare);
                    line = bare;
                    row.mode = mode;
                }
            }
        }
        row.text = std::move(line);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ListingRow> RowsFromListing(const QString& listing, const QString& folder)
{
    if (folder.isEmpty())
        return RowsFromListing(listing, EntryLookup());
    return RowsFromListing(listing, [&folder](const QString& name) -> std::optional<unsigned> {
        const QByteArray native = fw::EncodeBytes(folder + name);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0)
            return std::nullopt;
        return unsigned(st.st_mode);
    });
}

QString WithoutBackslashes(const QString& path)
{
    QString out = path;
    out.remove(u'\\');
    return out;
}

QString ListingCommand(const QString& path, bool showInvisible)
{
    // "-P": the folder the file system reaches by this path, as rm, mv and cp
    // will reach the rows' paths; a plain cd would take "link/../" textually
    // and list another folder than the one the commands then act in.
    return QStringLiteral("cd -P ") + fw::ShellQuote(path)
        + (showInvisible ? QStringLiteral(" && ls -Fa") : QStringLiteral(" && ls -F"));
}

fw::Color RowTextColor(const QString& column0)
{
    fw::Color c = fw::Color::FromRGB(0, 0, 150);
    if (column0.endsWith(u'/'))
        c = fw::Color::FromRGB(0, 0, 0);
    else if (column0.endsWith(u'@'))
        c = fw::Color::FromRGB(200, 0, 0);
    else if (column0.endsWith(u'*'))
        c = fw::Color::FromRGB(100, 200, 0);
    if (column0.startsWith(u'.'))
        c = fw::Color::FromRGB(127, 127, 127);
    return c;
}

bool RowWantsIcon(const QString& rowText)
{
    return !rowText.startsWith(u'.');
}

QString UnixPathToMacPath(const QString& path, const QString& bootVolumeName)
{
    return fw::UnixPathToColonPath(path, bootVolumeName);
}

int IconWidthFor(int size)
{
    if (size <= 16)
        return 16;
    if (size <= 32)
        return 32;
    if (size <= 48)
        return 48;
    return 128;
}

QString ColumnWidthsForScreen(int screenWidth)
{
    return QString::number(screenWidth);
}

} // namespace browser

#include "tools/archive.h"

#include "framework/quote.h"
#include "framework/text.h"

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

} // namespace archive

#include "pictkit/pictkit.h"

#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace pictkit {

namespace {

bool HasWildcard(QStringView s)
{
    return s.contains(u'*') || s.contains(u'?') || s.contains(u'[');
}

// The database's answer for a name depends on the name's end for nearly every
// pattern ("*.txt", "*.tar.gz", "*~"), so one lookup serves every name with
// the same ending. Which ending is enough follows from the patterns
// themselves, read once:
// - "*." patterns without another "*" match a stretch that starts at a dot
//   and holds at most a few dots: the name from its dotsKept-th last dot on
//   decides them;
// - "*." patterns with another "*" (such as "*.so.[0-9]*") are decided by the
//   name from its first dot on;
// - "*X" with X a plain text without a dot (such as "*~") is decided by the
//   last characters of the name, which every ending above holds;
// - anything else (whole names such as "Makefile", "README*") can match
//   names of any ending: a name one of them may match is looked up whole,
//   never kept.
class NameTypes {
public:
    NameTypes()
    {
        QStringList risky;
        QStringList unbounded;
        for (const QMimeType& type : db_.allMimeTypes()) {
            for (const QString& pattern : type.globPatterns()) {
                const QStringView rest = QStringView(pattern).mid(1);
                if (pattern.startsWith(QLatin1String("*."))) {
                    if (rest.contains(u'*')) {
                        unbounded << pattern;
                        continue;
                    }
                    // Each place that can stand for a dot.
                    int dots = 0;
                    for (const QChar c : rest)
                        dots += c == u'.' || c == u'?' || c == u'[';
                    dotsKept_ = std::max(dotsKept_, dots);
                } else if (pattern.startsWith(u'*') && !HasWildcard(rest) && !rest.contains(u'.')) {
                    tailKept_ = std::max(tailKept_, int(rest.size()));
                } else if (!HasWildcard(pattern)) {
                    wholeNames_.insert(pattern.toLower());
                } else {
                    risky << pattern;
                }
            }
        }
        // Letter case is ignored here, whatever each pattern asks: a name
        // taken for one that may match is only looked up whole.
        risky_ = Union(risky);
        unbounded_ = Union(unbounded);
    }

    QMimeType typeFor(const QString& name)
    {
        const std::optional<QString> key = keyFor(name);
        if (!key)
            return lookUp(name);
        const auto it = kept_.constFind(*key);
        if (it != kept_.constEnd())
            return *it;
        // Endings made of dates or counters would keep growing the table.
        if (kept_.size() >= 4096)
            kept_.clear();
        const QMimeType type = lookUp(name);
        kept_.insert(*key, type);
        return type;
    }

    QMimeType lookUp(const QString& name) const
    {
        const QList<QMimeType> byName = db_.mimeTypesForFileName(name);
        return byName.isEmpty() ? db_.mimeTypeForName(QStringLiteral("application/octet-stream")) : byName.front();
    }

private:
    static QRegularExpression Union(const QStringList& patterns)
    {
        if (patterns.isEmpty())
            return {};
        QStringList parts;
        for (const QString& p : patterns)
            parts << QStringLiteral("(?:") + QRegularExpression::wildcardToRegularExpression(p) + u')';
        QRegularExpression re(parts.join(u'|'), QRegularExpression::CaseInsensitiveOption);
        re.optimize();
        return re;
    }

    static bool Matches(const QRegularExpression& re, const QString& name)
    {
        return !re.pattern().isEmpty() && re.match(name).hasMatch();
    }

    // The ending that decides the name's type, tagged with the rule that chose
    // it; nothing when the whole name must be looked up.
    std::optional<QString> keyFor(const QString& name) const
    {
        if (name.isEmpty() || wholeNames_.contains(name.toLower()) || Matches(risky_, name))
            return std::nullopt;
        const qsizetype firstDot = name.indexOf(u'.');
        if (firstDot < 0)
            return QStringLiteral("t") + name.right(tailKept_);
        if (Matches(unbounded_, name))
            return QStringLiteral("f") + name.mid(firstDot);
        qsizetype start = name.size();
        for (int i = 0; i < std::max(dotsKept_, 1); ++i) {
            start = name.lastIndexOf(u'.', start - 1);
            if (start <= firstDot) {
                start = firstDot;
                break;
            }
        }
        return QStringLiteral("d") + name.mid(start);
    }

    QMimeDatabase db_;
    QSet<QString> wholeNames_;
    QRegularExpression risky_;
    QRegularExpression unbounded_;
    int dotsKept_ = 1;
    int tailKept_ = 0;
    QHash<QString, QMimeType> kept_;
};

NameTypes& Types()
{
    static NameTypes types;
    return types;
}

} // namespace

QMimeType MimeTypeForFileName(const QString& name)
{
    return Types().typeFor(name);
}

QMimeType MimeTypeForFileNameUncached(const QString& name)
{
    return Types().lookUp(name);
}

} // namespace pictkit

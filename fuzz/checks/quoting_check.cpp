#include "checks/checks.h"

#include "framework/encoding.h"
#include "framework/quote.h"

#include <optional>

namespace fuzzcheck {

namespace {

// A word made of one double-quoted string, read by the POSIX rules for
// double quotes: a backslash quotes the "$", "`", '"', "\" or newline after
// it (a quoted newline vanishes) and is itself kept before any other
// character. Empty when the quotes do not hold the whole word, or when a "$"
// or "`" stands unescaped, which the shell would expand.
std::optional<QString> Unquoted(const QString& word)
{
    if (word.size() < 2 || word.front() != u'"')
        return std::nullopt;
    QString out;
    qsizetype at = 1;
    for (;;) {
        if (at >= word.size())
            return std::nullopt; // no closing quote
        const QChar c = word.at(at);
        if (c == u'"')
            break;
        if (c == u'$' || c == u'`')
            return std::nullopt;
        if (c == u'\\' && at + 1 < word.size()) {
            const QChar next = word.at(at + 1);
            if (next == u'$' || next == u'`' || next == u'"' || next == u'\\' || next == u'\n') {
                if (next != u'\n')
                    out += next;
                at += 2;
                continue;
            }
        }
        out += c;
        ++at;
    }
    if (at != word.size() - 1)
        return std::nullopt; // text after the closing quote
    return out;
}

} // namespace

Finding CheckQuoting(const QByteArray& input)
{
    const QString path = fw::DecodeBytes(input);
    const QString word = fw::ShellQuote(path);
    const std::optional<QString> read = Unquoted(word);
    if (!read)
        return Shown(input) + " is quoted as " + Shown(fw::EncodeBytes(word))
             + ", which is no single double-quoted word or leaves a \"$\" or \"`\" unescaped";
    if (fw::EncodeBytes(*read) != input)
        return Shown(input) + " is quoted as " + Shown(fw::EncodeBytes(word)) + ", which the shell reads as "
             + Shown(fw::EncodeBytes(*read));
    if (!input.contains('"') && !input.contains('$') && !input.contains('`') && !input.contains('\\')
        && word != u'"' + path + u'"')
        return Shown(input) + " holds no special character but is quoted as " + Shown(fw::EncodeBytes(word));
    return {};
}

} // namespace fuzzcheck

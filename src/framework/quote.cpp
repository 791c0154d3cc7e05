#include "framework/quote.h"

namespace fw {

QString ShellQuote(const QString& path)
{
    // Inside double quotes the shell still gives meaning to exactly these four.
    QString out;
    out.reserve(path.size() + 2);
    out += u'"';
    for (const QChar c : path) {
        if (c == u'"' || c == u'$' || c == u'`' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace fw

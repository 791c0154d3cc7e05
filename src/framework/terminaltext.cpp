#include "framework/terminaltext.h"

#include "framework/text.h"

namespace fw {
namespace {

// `b` on a line of its own after `a`.
void PutBelow(QString& a, const QString& b)
{
    if (b.isEmpty())
        return;
    if (!a.isEmpty() && !a.endsWith(EndOfLine()))
        a += EndOfLine();
    a += b;
}

} // namespace

QString TerminalText(QString output, const QString& errors, const QString& cutLine)
{
    PutBelow(output, errors);
    PutBelow(output, cutLine);
    return output;
}

} // namespace fw

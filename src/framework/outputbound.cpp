/*
 * Builds the notice that follows cut output, giving the kept byte count in French for field 1 and
 * in English otherwise.
 */
#include "framework/outputbound.h"

namespace fw {

QString OutputCutLine(qint64 keptBytes, int languageField)
{
    const QString count = QString::number(keptBytes);
    if (languageField == 1)
        return QStringLiteral("[Sortie coupée après %1 octets]").arg(count);
    return QStringLiteral("[Output cut after %1 bytes]").arg(count);
}

} // namespace fw

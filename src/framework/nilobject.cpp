#include "framework/nilobject.h"

#include "framework/dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace fw {

QString UnhandledNilObjectMessage()
{
    return QStringLiteral("An exception of class NilObjectException was not handled. "
                          "The application must shut down.");
}

void ShutDownOnUnhandledNilObject()
{
    const QString message = UnhandledNilObjectMessage();
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    try {
        MsgBox(message);
    } catch (...) {
        // Shutting down regardless.
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // No static destructors: the event loop and windows are still on the stack.
    std::_Exit(1);
}

} // namespace fw

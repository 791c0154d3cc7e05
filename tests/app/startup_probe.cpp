// The program's start-up as main() runs it, up to the first pass of its event
// loop, for tests that start a copy of it from folders of their own: it shows
// the start window, says what the user would see, then saves the settings
// through the preferences window's OK and reports on standard output.

#include "app/app.h"
#include "app/globals.h"
#include "app/menubar1.h"
#include "dialogs/windowmotdepasseadministrateur.h"
#include "dialogs/wpreferences.h"
#include "framework/editfield.h"
#include "framework/nilobject.h"
#include "framework/testing.h"
#include "framework/window.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellucine"));
    // Messages go to standard error instead of waiting for a click.
    fw::testing::ScopedScriptedDialogs dialogs(true);

    auto app = std::make_unique<App>();
    fw::Guarded([] { fw::Shared<WindowMotDePasseAdministrateur>(); });
    // The start window shows as the event loop begins.
    QCoreApplication::processEvents();

    auto* start = fw::SharedIfOpen<WindowMotDePasseAdministrateur>();
    std::printf("start window shown: %s\n", start && start->isVisible() ? "yes" : "no");
    std::printf("language: %s\n", Globals::LangueCompilation.toUtf8().constData());
    std::printf("introduction: %s\n",
                start && !start->EditFieldMessageIntro->Text().isEmpty() ? "shown" : "empty");

    fw::Guarded([] {
        WPreferences& prefs = fw::Shared<WPreferences>();
        std::printf("preferences OK: %s\n", fw::testing::PressButton(&prefs, QStringLiteral("PushButton1")) ? "pressed" : "missing");
    });
    std::fflush(stdout);

    app.reset();
    MenuBar1::ReleaseShared();
    return 0;
}

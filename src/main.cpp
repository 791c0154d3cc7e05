#include "app/app.h"
#include "app/menubar1.h"
#include "dialogs/windowmotdepasseadministrateur.h"
#include "framework/nilobject.h"
#include "framework/window.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    // The shared settings and the empty caption table are set up with the
    // program's static data, before this point.
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellucine"));

    auto app = std::make_unique<App>(); // takes MenuBar1 and binds Preferences and About

    // The start window opens as it is made; everything else follows from its buttons.
    fw::Guarded([] { fw::Shared<WindowMotDePasseAdministrateur>(); });

    const int exitCode = fw::Application::Exec();

    app.reset();
    MenuBar1::ReleaseShared();
    return exitCode;
}

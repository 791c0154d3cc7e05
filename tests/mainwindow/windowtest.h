#pragma once

// Shared set-up of the main window's GUI tests: one application object, the
// application's folder in a temporary folder, a fixed screen, scripted
// dialogs, and direct access to the folder listing.

#include "app/app.h"
#include "app/globals.h"
#include "framework/appfolder.h"
#include "framework/gui.h"
#include "framework/screen.h"
#include "framework/testing.h"
#include "mainwindow/windowprincipale.h"
#include "support/tempdir.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

struct WindowPrincipaleTestAccess {
    static void List(WindowPrincipale& w, const QString& path, fw::Listbox& list)
    {
        w.AffichageContenuDossier(path, list);
    }
    static QString Read(WindowPrincipale& w, const QString& path) { return w.lectureContenuDossier(path); }
};

namespace windowtest {

// The one application object of the test program.
inline App& TheTestApp()
{
    static App* app = new App();
    return *app;
}

inline fw::ScreenInfo TestScreen()
{
    fw::ScreenInfo s;
    s.Left = 0;
    s.Top = 0;
    s.Width = 1024;
    s.Height = 768;
    s.AvailableLeft = 0;
    s.AvailableTop = 22;
    s.AvailableWidth = 1024;
    s.AvailableHeight = 746;
    return s;
}

// Each test gets fresh settings, an empty application folder and no window.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TheTestApp();
        ASSERT_TRUE(appFolder.isValid());
        fw::SetApplicationFolderForTesting(appFolder.path());
        fw::SetScreenForTesting(TestScreen());
        fw::SetSystemFrameForTesting(QMargins()); // no window manager
        Globals::ResetToDefaults();
        dialogs = std::make_unique<fw::testing::ScopedScriptedDialogs>();
    }

    void TearDown() override
    {
        if (WindowPrincipale* w = fw::SharedIfOpen<WindowPrincipale>())
            w->Close();
        dialogs.reset();
        fw::SetScreenForTesting(std::nullopt);
        fw::SetSystemFrameForTesting(std::nullopt);
        fw::SetApplicationFolderForTesting(QString());
        Globals::ResetToDefaults();
    }

    // The main window as the start window's OK opens it: built, then shown.
    WindowPrincipale& Open()
    {
        const bool fresh = fw::SharedIfOpen<WindowPrincipale>() == nullptr;
        WindowPrincipale& w = fw::Shared<WindowPrincipale>();
        if (fresh)
            w.Show();
        return w;
    }

    template <class T>
    T& C(const char* name)
    {
        return fw::Shared<WindowPrincipale>().Ctl<T>(QLatin1String(name));
    }

    fw::testing::ScriptedDialogs& Messages() { return **dialogs; }

    testsupport::TempDir appFolder;
    std::unique_ptr<fw::testing::ScopedScriptedDialogs> dialogs;
};

} // namespace windowtest

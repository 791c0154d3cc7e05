#pragma once

#include "framework/window.h"

#include <QStringList>

#include <functional>

namespace fw {
class EditField;
class StaticText;
}
class ClassBouton;

// The start window: the introduction in the current language and three
// picture buttons, OK (administrator test), Cancel (quit) and web.
class WindowMotDePasseAdministrateur : public fw::Window {
    Q_OBJECT
public:
    WindowMotDePasseAdministrateur();

    fw::StaticText* StaticText1 = nullptr;
    fw::EditField* EditFieldMessageIntro = nullptr;
    ClassBouton* CanvasCadreSelectionOK = nullptr;
    ClassBouton* CanvasCadreSelectionCancel = nullptr;
    ClassBouton* CanvasCadreSelectionCancel1 = nullptr;

    void EditFieldMessageIntro_Open();
    void CanvasCadreSelectionOK_Open_Individuel();
    void CanvasCadreSelectionOK_MouseDown_Individuel();
    void CanvasCadreSelectionCancel_Open_Individuel();
    void CanvasCadreSelectionCancel_MouseDown_Individuel();
    void CanvasCadreSelectionCancel1_Open_Individuel();
    void CanvasCadreSelectionCancel1_MouseDown_Individuel();
    void M_TestAdministrateur();

    // The page the web button opens.
    static QString WebPageAddress();
    // The test's command lines for the folder that holds the probe and the
    // admin folder, in order: create the probe, copy it, remove the probe,
    // remove the copy (passed only). The probe's folder is always quoted.
    static QStringList TestCommandLines(const QString& probeFolder, const QString& adminFolder);
    // Prefix of the private folder made for the probe in the shared folder.
    static QString ProbeFolderPrefix();

    // What a passed test opens (the main window); tests replace it.
    static void SetMainWindowOpenerForTesting(std::function<void()> opener);

protected:
    void Layout() override;
    void CreateControls() override;
};

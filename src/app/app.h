#pragma once

#include "framework/application.h"
#include "framework/color.h"
#include "framework/picture.h"

namespace fw {
class Canvas;
}

// The application object: one per run, reached through TheApp(). Its
// constructor takes the shared MenuBar1 as the application's menu bar and
// binds the Preferences and About items.
class App : public fw::Application {
    Q_OBJECT
public:
    App();
    ~App() override;

    // Mid grey around a picture fitted into a canvas.
    const fw::Color GrisMoyen{0x575757};
    // The picture previewed on the main window's pictures tab; nullptr until one is clicked.
    fw::PicturePtr ImageOuverte;

    // Menu handlers: the preferences window (modal) and the About window.
    virtual bool _EditPreferences_Action();
    virtual bool _AppleAboutApplication_Action();

    // Write and read the preferences file in the application's folder.
    virtual void EnregistrerPreferences();
    virtual void LecturePreferences();

    // Makes the canvas's backdrop a canvas-sized picture on GrisMoyen holding
    // the picture scaled to fit and centred. Throws fw::NilObjectException for
    // a null picture or canvas.
    virtual void AjusterImagePleinEcranCanvas(const fw::PicturePtr& picture, fw::Canvas* canvas);
    // A new picture of picture2's size holding picture1 fitted and centred,
    // with picture1's mask (created if missing) fitted the same way.
    virtual fw::PicturePtr AjusterImage1DansImage2(const fw::PicturePtr& picture1, const fw::PicturePtr& picture2);
};

// The application object; throws fw::NilObjectException when there is none.
App& TheApp();

// The preferences file's path in the application's folder (its bytes decoded
// without loss), or "" when no file item can be had for it.
QString PreferencesFilePath();

/*
 * Implements the application object: menu handlers that open the preferences and About windows,
 * reading and writing the preferences file beside the application, and two helpers that use
 * ComputeFit's scaled size and offset to fit one picture into a canvas or into another picture.
 */
#include "app/app.h"

#include "app/fitting.h"
#include "app/menubar1.h"
#include "app/preferences.h"
#include "dialogs/wabout.h"
#include "dialogs/wpreferences.h"
#include "framework/canvas.h"
#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "framework/nilobject.h"
#include "framework/window.h"
#include "pictkit/pictkit.h"

App::App()
{
    SetMenuBar(&MenuBar1::Shared());
    AddMenuHandler(QStringLiteral("EditPreferences"), [this] { return _EditPreferences_Action(); });
    AddMenuHandler(QStringLiteral("AppleAboutApplication"), [this] { return _AppleAboutApplication_Action(); });
}

App::~App() = default;

App& TheApp()
{
    // qobject_cast gives null both when there is no application instance and when it is not an
    // App, and either case throws.
    App* app = qobject_cast<App*>(fw::Application::Instance());
    if (!app)
        throw fw::NilObjectException();
    return *app;
}

bool App::_EditPreferences_Action()
{
    fw::Shared<WPreferences>().ShowModal();
    return false;
}

bool App::_AppleAboutApplication_Action()
{
    fw::Shared<WAbout>().Show(true);
    return false;
}

QString PreferencesFilePath()
{
    // The preferences file is looked for in the item of an empty colon path; when no item comes
    // back, the path is empty and reading and writing are skipped.
    const fw::FolderItemPtr folder = fw::GetFolderItem(QString(), 0);
    if (!folder)
        return QString();
    const fw::FolderItemPtr file = folder->Child(preferences::FileName());
    return file ? fw::DecodeBytes(file->nativePath()) : QString();
}

void App::EnregistrerPreferences()
{
    const QString path = PreferencesFilePath();
    if (path.isEmpty())
        return;
    preferences::WriteFile(path, preferences::FromGlobals());
}

void App::LecturePreferences()
{
    const QString path = PreferencesFilePath();
    if (path.isEmpty())
        return;
    // The current globals are the starting values, so settings the file lacks stay as they are;
    // the globals are replaced only when ReadFile succeeds.
    preferences::SavedSettings settings = preferences::FromGlobals();
    if (preferences::ReadFile(path, settings))
        preferences::ToGlobals(settings);
}

void App::AjusterImagePleinEcranCanvas(const fw::PicturePtr& picture, fw::Canvas* canvas)
{
    // Width goes through NotNil before Height is read, so a null picture or canvas throws before
    // either is dereferenced.
    const int pW = fw::NotNil(picture)->Width();
    const int cW = fw::NotNil(canvas)->Width();
    const int pH = picture->Height();
    const int cH = canvas->Height();
    // A canvas squeezed to nothing by its window has no picture to show.
    if (cW < 1 || cH < 1)
        return;
    const FitResult fit = ComputeFit(pW, pH, cW, cH);

    // The backdrop always has the canvas's size: it is filled mid grey, then the scaled picture is
    // drawn at the fit's offset, which leaves grey bars where the aspect ratios differ.
    fw::PicturePtr result = fw::NewPicture(cW, cH, 32);
    fw::Graphics& g = fw::NotNil(result)->Graphics();
    g.setForeColor(GrisMoyen);
    g.FillRect(0, 0, result->Width(), result->Height());
    g.DrawPicture(pictkit::Scale(*picture, fit.dW, fit.dH, true, 0), fit.x, fit.y);
    canvas->SetBackdrop(result);
}

fw::PicturePtr App::AjusterImage1DansImage2(const fw::PicturePtr& picture1, const fw::PicturePtr& picture2)
{
    const int pW = fw::NotNil(picture1)->Width();
    const int cW = fw::NotNil(picture2)->Width();
    const int pH = picture1->Height();
    const int cH = picture2->Height();
    const FitResult fit = ComputeFit(pW, pH, cW, cH);

    fw::PicturePtr result = fw::NewPicture(cW, cH, 32);
    fw::Graphics& g = fw::NotNil(result)->Graphics();
    g.DrawPicture(pictkit::Scale(*picture1, fit.dW, fit.dH, true, 0), fit.x, fit.y);
    // The scaled mask is drawn into the result's own mask at the same offset, so the transparency
    // lines up with the picture drawn above.
    if (const fw::PicturePtr mask = picture1->Mask(true)) {
        const fw::PicturePtr scaledMask = pictkit::Scale(*mask, fit.dW, fit.dH, true, 0);
        fw::NotNil(result->Mask(true))->Graphics().DrawPicture(scaledMask, fit.x, fit.y);
    }
    return result;
}

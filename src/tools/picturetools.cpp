// The picture preview's turn and mirror buttons.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "framework/canvas.h"
#include "framework/picture.h"
#include "pictkit/pictkit.h"

namespace {

using Transformation = fw::PicturePtr (*)(const fw::Picture&);

// Replaces the previewed picture by its transformed copy and fits it anew.
// The full-size picture is transformed, so presses compound without loss.
void TransformPreview(WindowPrincipale& w, Transformation transform)
{
    App& app = TheApp();
    if (!app.ImageOuverte)
        return;
    fw::PicturePtr result = transform(*app.ImageOuverte);
    // Without a result (no memory for it) the preview stays as it was.
    if (!result)
        return;
    app.ImageOuverte = std::move(result);
    app.AjusterImagePleinEcranCanvas(app.ImageOuverte, &w.Ctl<fw::Canvas>(QStringLiteral("Canvas1")));
}

} // namespace

void WindowPrincipale::BevelButton3_Action() { TransformPreview(*this, &pictkit::Rotate90); }
void WindowPrincipale::BevelButton4_Action() { TransformPreview(*this, &pictkit::Rotate270); }
void WindowPrincipale::BevelButton5_Action() { TransformPreview(*this, &pictkit::VMirror); }
void WindowPrincipale::BevelButton6_Action() { TransformPreview(*this, &pictkit::HMirror); }

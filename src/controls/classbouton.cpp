#include "controls/classbouton.h"

#include "app/resources.h"
#include "framework/nilobject.h"

ClassBouton::ClassBouton(QWidget* parent) : fw::Canvas(parent) {}

ClassBouton::~ClassBouton() = default;

void ClassBouton::Event_Open()
{
    // A face the owner never set ends the program as an unhandled Nil-object
    // error, never as a crash, however the Open event reaches us.
    fw::Guarded([this] {
        if (Open_Individuel)
            Open_Individuel();
        ImageFondMasqueOn = Resources::Fond_Bouton_Bleu_MasqueOn();
        ImageFondMasqueOff = Resources::Fond_Bouton_Bleu_MasqueOff();
        DessinBoutonOn();
    });
}

bool ClassBouton::Event_MouseDown(int, int)
{
    if (EtatBouton)
        DessinBoutonOff();
    else
        DessinBoutonOn();
    if (MouseDown_Individuel)
        MouseDown_Individuel();
    return false;
}

void ClassBouton::DessinBoutonOn()
{
    DrawLook(ImageFondMasqueOn, true);
}

void ClassBouton::DessinBoutonOff()
{
    DrawLook(ImageFondMasqueOff, false);
}

void ClassBouton::DrawLook(const fw::PicturePtr& mask, bool on)
{
    // A new picture at every drawing, the face's size whatever the control's.
    const fw::Picture& face = *fw::NotNil(ImageFond);
    fw::PicturePtr look = fw::NotNil(fw::NewPicture(face.Width(), face.Height(), 32));
    look->Graphics().DrawPicture(face, 0, 0);
    fw::NotNil(look->Mask(true))->Graphics().DrawPicture(mask, 0, 0);
    SetBackdrop(look);
    EtatBouton = on;
}

#pragma once

// The pictures of the application's resources folder, one accessor per
// picture. The first call that opens the file keeps the picture for the whole
// run and every later call returns that same object; a call that finds no
// picture keeps nothing, so the next call tries the file again.
//
// ControleurV() reads "ContrôleurV.png", whose "ô" is stored decomposed
// (o + U+0302, bytes 6F CC 82); the accessor's C++ name is plain ASCII.
//
// A resources folder that is missing gives nullptr; a file name for which no
// file item can be had throws fw::NilObjectException.

#include "framework/picture.h"

#include <QString>

namespace Resources {

fw::PicturePtr Logo_made_Quarnel();
fw::PicturePtr IconeApplication();
fw::PicturePtr IconeApplicationMasque();
fw::PicturePtr ControleurV();
fw::PicturePtr BoutonRotationGauche();
fw::PicturePtr BoutonRotationDroite();
fw::PicturePtr BoutonFlipAxeH();
fw::PicturePtr BoutonFlipAxeV();
fw::PicturePtr Fond_Bouton_Bleu_MasqueOn();
fw::PicturePtr Fond_Bouton_Bleu_MasqueOff();
fw::PicturePtr BoutonOK();
fw::PicturePtr BoutonCancel();
fw::PicturePtr BoutonWeb();

// The file name of ControleurV, with its decomposed "ô".
QString ControleurVFileName();

// Empties every cache slot (tests only).
void ClearCacheForTesting();

} // namespace Resources

#pragma once

#include "framework/color.h"

#include <QString>

// Process-wide settings, read and written by every part of the program.
namespace Globals {

extern QString LangueCompilation;           // language key ("french", "english", ...), "" until read
extern bool AffichageFichiersInvisibles;    // list names that begin with "."
extern int TaillePolice;                    // font size of the lists, terminal and command line
extern int OngletChoisi;                    // chosen tab of the main window's right-hand tab panel
extern int LargeurHauteurMiniatures;        // contact-sheet thumbnail size, 0 until the file gives one
extern fw::Color CouleurFondTerminal;
extern fw::Color CouleurPoliceTerminal;
extern fw::Color CouleurMotif;              // colour of the hits in the archive search report
extern QString VersionLogiciel;
extern int TestEspace;                      // character code of the hex view's separator
extern bool ConfirmationEffacement;         // answer of WindowConfirmation, true for "OUI"

// Puts every setting back to its start-up value (start-up and tests).
void ResetToDefaults();

} // namespace Globals

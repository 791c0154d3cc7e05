/*
 * Defines the process-wide settings with their start-up values; ResetToDefaults assigns the same
 * values again, and neither reads the other, so a default changed in one place must be changed in
 * the other.
 */
#include "app/globals.h"

namespace Globals {

QString LangueCompilation;
bool AffichageFichiersInvisibles = false;
int TaillePolice = 9;
int OngletChoisi = 0;
int LargeurHauteurMiniatures = 0;
fw::Color CouleurFondTerminal(0x666666);
fw::Color CouleurPoliceTerminal(0xFFFF00);
fw::Color CouleurMotif(0xFF0000);
QString VersionLogiciel = QStringLiteral("1.0");
int TestEspace = 0;
bool ConfirmationEffacement = false;

void ResetToDefaults()
{
    LangueCompilation.clear();
    AffichageFichiersInvisibles = false;
    TaillePolice = 9;
    OngletChoisi = 0;
    LargeurHauteurMiniatures = 0;
    CouleurFondTerminal = fw::Color(0x666666);
    CouleurPoliceTerminal = fw::Color(0xFFFF00);
    CouleurMotif = fw::Color(0xFF0000);
    VersionLogiciel = QStringLiteral("1.0");
    TestEspace = 0;
    ConfirmationEffacement = false;
}

} // namespace Globals

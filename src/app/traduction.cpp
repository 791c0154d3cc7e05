/*
 * Builds the 32-entry caption table for the chosen language. Each entry has a multilingual literal
 * that is split at ";" and indexed by the field number of the language key. Eight, Six and Five
 * append fixed trailing fields to a French text and an English text, and entry 31 joins the two
 * introductions. TraductionFenetre maps Globals::LangueCompilation to a field number, builds a
 * fresh table and copies it into WordsLocalisazion, skipping entry 2.
 */
#include "app/traduction.h"

#include "app/globals.h"

#include <array>

namespace Traduction {

// Empty until TraductionFenetre first runs; other code reads it by entry number.
QStringList WordsLocalisazion;

namespace {

// The one text equality of the key rules: exact, after bringing both sides to
// composed form, so a decomposed "česky" still names Czech.
bool SameKey(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

const std::array<QString, 7>& Keys()
{
    // The order sets the field numbers: position i is field i + 1. The first five are the only
    // ones that FiveKeyField searches.
    static const std::array<QString, 7> keys = {
        QStringLiteral("french"), QStringLiteral("english"), QStringLiteral("spanish"),
        QStringLiteral("cymraeg"), QStringLiteral("russian"), QStringLiteral("german"),
        QStringLiteral("\u010Desky"),
    };
    return keys;
}

int KeyField(const QString& key, int keyCount)
{
    // keyCount limits the search to the first keys: with 5, "german" matches nothing and the
    // result is 0. The first match wins.
    for (int i = 0; i < keyCount; ++i)
        if (SameKey(key, Keys()[std::size_t(i)]))
            return i + 1;
    return 0;
}

QString Eight(const char* french, const char* english)
{
    // After the French and English fields come fixed texts for fields 3 to 7 and an eighth field
    // that no key number reaches. Example: Eight("Source ", "Source ") with n = 2 gives "Source ".
    return QString::fromUtf8(french) + QLatin1Char(';') + QString::fromUtf8(english)
        + QString::fromUtf8(";spanish ;cymraeg ;russian ;german ;tch\xc3\xa8que ;new language ");
}

QString Six(const char* french, const char* english)
{
    // Six fields in all, so the Czech key (7) gets "".
    return QString::fromUtf8(french) + QLatin1Char(';') + QString::fromUtf8(english)
        + QStringLiteral(";spanish;cymraeg;;Russian");
}

QString Five(const char* french, const char* english)
{
    // Five fields in all, so keys 6 and 7 get "".
    return QString::fromUtf8(french) + QLatin1Char(';') + QString::fromUtf8(english)
        + QStringLiteral(";cymraeg;;Russian");
}

// Also used through Six as the French and English fields of entry 6, so neither credit line may
// hold a ";".
const char* const kCreditFrench = "Pellucine, par l'\xc3\xa9quipe Pellucine \xe2\x80\x93 https://www.example.org/pellucine/";
const char* const kCreditEnglish = "Pellucine, by the Pellucine team \xe2\x80\x93 https://www.example.org/pellucine/";

// Paragraphs of the introduction; none may hold a ";", the field separator.
const char* const kFrenchParagraphs[6] = {
    "\xe2\x80\xa2  Pellucine est un logiciel gratuit. Vous pouvez le t\xc3\xa9l\xc3\xa9" "charger sur le site "
    "https://www.example.org/pellucine/ mais vous ne pouvez pas le redistribuer.",
    "\xe2\x80\xa2  Vous ne pouvez utiliser Pellucine que si vous poss\xc3\xa9" "dez les droits d'administrateur ! "
    "Sinon l'application quittera.",
    "\xe2\x80\xa2 Merci de signaler les erreurs, les fautes d'orthographe, les mauvaises traductions et vos "
    "suggestions d'am\xc3\xa9lioration par courrier \xc3\xa9lectronique \xc3\xa0 pellucine@example.org.",
    "\xe2\x80\xa2 Pellucine est fourni sans aucune garantie. Le d\xc3\xa9veloppeur d\xc3\xa9" "cline toute "
    "responsabilit\xc3\xa9 pour les dommages logiciels ou mat\xc3\xa9riels r\xc3\xa9sultant de son utilisation.",
    "\xe2\x80\xa2 Pellucine a \xc3\xa9t\xc3\xa9 r\xc3\xa9" "alis\xc3\xa9 en C++ avec une biblioth\xc3\xa8que "
    "libre d'interface graphique.",
    "\xe2\x80\xa2 D\xc3\xa9" "couvrez les autres logiciels du d\xc3\xa9veloppeur sur https://www.example.org/logiciels/",
};

const char* const kEnglishParagraphs[6] = {
    "\xe2\x80\xa2  Pellucine is free software. You may download it from https://www.example.org/pellucine/ "
    "but you may not redistribute it.",
    "\xe2\x80\xa2  You can use Pellucine only if you have Administrator rights ! If not the application will quit.",
    "\xe2\x80\xa2 Please report faults, misspellings, bad translations and suggestions for improvement by mail "
    "to pellucine@example.org.",
    "\xe2\x80\xa2 Pellucine comes without any warranty. The developer takes no responsibility for damage to "
    "software or hardware resulting from its use.",
    "\xe2\x80\xa2 Pellucine was made in C++ with a free graphical interface library.",
    "\xe2\x80\xa2 Find the developer's other software at https://www.example.org/software/",
};

QString Introduction(const char* const (&paragraphs)[6])
{
    QString text;
    for (const char* p : paragraphs)
        text += QString::fromUtf8(p) + QStringLiteral("\r\r");
    return text;
}

} // namespace

int SevenKeyField(const QString& key)
{
    return KeyField(key, 7);
}

int FiveKeyField(const QString& key)
{
    return KeyField(key, 5);
}

QString LiteralField(const QString& literal, int n)
{
    // n = 0 is what an unknown key gives; it returns "" here and never reaches at(-1).
    if (n < 1)
        return QString();
    const QStringList fields = literal.split(QLatin1Char(';'));
    // split keeps empty fields, so "a;;b" has three fields and field 2 is "".
    return n <= fields.size() ? fields.at(n - 1) : QString();
}

QString CreditLineFrench()
{
    return QString::fromUtf8(kCreditFrench);
}

QString CreditLineEnglish()
{
    return QString::fromUtf8(kCreditEnglish);
}

QString FrenchIntroduction()
{
    return Introduction(kFrenchParagraphs);
}

QString EnglishIntroduction()
{
    return Introduction(kEnglishParagraphs);
}

QString EntryLiteral(int i)
{
    switch (i) {
    case 0: return Eight("Source ", "Source ");
    case 1: return Eight("Destination ", "Destination ");
    // Entry 3 spells out all eight fields itself. Entry 2 has no case and falls to the default.
    case 3:
        return QString::fromUtf8("Site web;Web site;Conformal map ;cymraeg;russian;Internetseite ;"
                                 "Webov\xc3\xa1 str\xc3\xa1nka ;new language ");
    case 4:
        return QStringLiteral("Travail en tache de fond;batch processing.;batch processing. ;"
                              "batch processing.;batch processing. ;batch processing. ;new language ");
    case 5: return Six("\xc3\x80 propos de Pellucine", "About Pellucine");
    case 6: return Six(kCreditFrench, kCreditEnglish);
    case 7: return Six("Choisir un dossier", "Choose a folder");
    case 8: return Six("Commandes", "Commands");
    case 9: return Six("Ouvrir le fichier ou dossier <Source>", "Open the file or folder <Source>");
    case 10:
        return Six("Afficher le contenu du fichier ou dossier <Source>", "Show the containt of file or folder <Source>");
    case 11: return Six("Lister les \xc3\xa9l\xc3\xa9ments du dossier <Source>", "List the items of folder <Source> ");
    case 12: return Six("Effacer le fichier <Source>", "Delete file <Source>");
    case 13: return Six("Effacer le dossier <Source>", "Delete folder <Source>");
    case 14:
        return Six("D\xc3\xa9placer le fichier ou dossier <Source> vers le dossier <Destination>",
                   "Move file or folder <Source> to folder <Destination>");
    case 15:
        return Six("Copier le fichier ou dossier <Source> vers le dossier <Destination>",
                   "Copy file or folder <Source> to folder <Destination>");
    case 16: return Five("Afficher les fichiers invisibles", "Show invisible files");
    case 17: return Eight("Ligne de commande ", "Command line ");
    case 18: return Eight("Terminal", "Terminal ");
    case 19: return Eight("Images ", "Pictures ");
    case 20: return Eight("Planche contact ", "Contact sheet ");
    case 21: return Eight("\xc3\x89" "diteur hexadecimal ", "Hexadecimal editor line ");
    case 22: return Eight("Cr\xc3\xa9" "er une archive ", "Create a file in archives ");
    case 23: return Eight("Rechercher ", "Find");
    case 24: return Eight("dans les archives ", "in archives ");
    case 25: return Eight("dans les volumes mont\xc3\xa9s", "in mounted volumes");
    case 26: return Eight("Les fichiers dont le nom", "Files whose name");
    case 27: return Eight("contient", "contains");
    case 28: return Eight("commence par", "begins with ");
    case 29: return Eight("se termine par", "ends with ");
    case 30: return Eight("Lancer la recherche", "Find ");
    // Entry 2 and every index outside 0..30 give "".
    default: return QString();
    }
}

QStringList BuildTable(int n)
{
    QStringList table;
    // Fills all 32 slots first so the indexed writes below stay in range; entry 2 stays "" in the
    // returned table.
    for (int i = 0; i < 32; ++i)
        table.append(QString());
    for (int i = 0; i <= 30; ++i)
        if (i != 2)
            table[i] = LiteralField(EntryLiteral(i), n);
    // Entry 31 is one literal with French first and English second, so field 1 gives the French
    // introduction and field 2 the English one. The trailing ";" only adds an empty field 3, and
    // any higher field gives "".
    table[31] = LiteralField(FrenchIntroduction() + QLatin1Char(';') + EnglishIntroduction() + QLatin1Char(';'), n);
    return table;
}

void TraductionFenetre()
{
    // An empty or unknown key gives 0, and BuildTable(0) leaves every entry "".
    const int n = SevenKeyField(Globals::LangueCompilation);
    // Entry 2 is never written: it keeps whatever the first resize gave it.
    const QStringList built = BuildTable(n);
    // Pads the existing list rather than replacing it, so each later rebuild overwrites entries in
    // place and leaves alone any entry it skips.
    while (WordsLocalisazion.size() < 32)
        WordsLocalisazion.append(QString());
    for (int i = 0; i < 32; ++i)
        if (i != 2)
            WordsLocalisazion[i] = built.at(i);
}

} // namespace Traduction

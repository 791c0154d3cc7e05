#pragma once

// The caption table: 32 texts in the current language, rebuilt from the
// multilingual literals by TraductionFenetre and copied into controls by the
// windows.
//
// Indexing: WordsLocalisazion[i] is caption entry i, i = 0..31 (0-based, the
// entry numbers themselves). The list is empty until the first build, then
// always holds 32 entries; entry 2 is never written and stays "".
//
// A multilingual literal holds one field per language separated by ";",
// counted from 1: 1 French, 2 English, 3 Spanish, 4 Welsh, 5 Russian,
// 6 German, 7 Czech. Field 0, or a field past the last, is "".

#include <QString>
#include <QStringList>

namespace Traduction {

extern QStringList WordsLocalisazion;

// Rebuilds WordsLocalisazion for Globals::LangueCompilation (seven-key rule).
// Touches no window.
void TraductionFenetre();

// Field number of a language key for the caption table: "french" 1,
// "english" 2, "spanish" 3, "cymraeg" 4, "russian" 5, "german" 6,
// "česky" 7, anything else (the empty text included) 0. Keys compare
// exactly, letter case included, after bringing both to composed form, so a
// decomposed "česky" names Czech too.
int SevenKeyField(const QString& key);

// The same for the windows that know five languages: "german" and "česky"
// give 0 as well.
int FiveKeyField(const QString& key);

// Field n (from 1) of a literal split at ";"; "" for n < 1 or past the last.
QString LiteralField(const QString& literal, int n);

// The table that a build for field number n gives (32 entries).
QStringList BuildTable(int n);

// The literal of entry i, 0..30 (entry 2 has none and gives "").
QString EntryLiteral(int i);

// The introduction, six paragraphs each followed by two carriage returns.
QString FrenchIntroduction();
QString EnglishIntroduction();

// The credit line of the start window and the main window, per language.
QString CreditLineFrench();
QString CreditLineEnglish();

} // namespace Traduction

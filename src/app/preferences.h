#pragma once

// The preferences file "Pellucine Preferences": eight lines of key and value,
// UTF-8, each ended by "\n":
//   Langue *<key>                       e.g. english
//   Affichage fichiers invisibles *<true|false>
//   Taille de la police *<int>
//   Onglet du tabpane *<int>
//   taille des vignettes *<int>
//   Couleur Terminal Fond  *<r;g;b>      (two blanks before the "*")
//   Couleur Terminal Police *<r;g;b>
//   Couleur de sélection *<r;g;b>
// The reader goes by line position only; keys are never compared.

#include "framework/color.h"

#include <QByteArray>
#include <QString>

namespace preferences {

// The eight settings that the file keeps.
struct SavedSettings {
    QString langue;
    bool fichiersInvisibles = false;
    int taillePolice = 9;
    int onglet = 0;
    int miniatures = 0;
    fw::Color fondTerminal{0x666666};
    fw::Color policeTerminal{0xFFFF00};
    fw::Color motif{0xFF0000};

    friend bool operator==(const SavedSettings& a, const SavedSettings& b);
};

QString FileName(); // "Pellucine Preferences"

SavedSettings FromGlobals();
void ToGlobals(const SavedSettings& settings);

// The file's bytes for these settings.
QByteArray Encode(const SavedSettings& settings);

// Applies the file's bytes to the settings, line by line: a missing line reads
// as empty, lines after the eighth are ignored.
void Decode(const QByteArray& fileBytes, SavedSettings& settings);

// Value of one line: the text between its first "*" and the next "*" (or the
// line's end); empty when the line has no "*".
QString LineField(const QString& line);

// Number that a field spells, as a 32-bit integer (fraction dropped, clamped
// to the Int32 range); 0 when it spells none.
int FieldToInt32(const QString& field);

// Paths are decoded bytes (fw::DecodeBytes), so any folder name works.

// Replaces the file atomically: a temporary file in the same folder is
// renamed over the old one, so a failed write never loses the settings; a
// read-only file in a folder the user may write is replaced all the same, and
// a link at the name is replaced, never written through. Where the folder
// takes no new file, a regular file there that may be written is written in
// place. Returns false (and leaves any old file intact) when it cannot write.
bool WriteFile(const QString& path, const SavedSettings& settings);

// Reads the file into the settings; false (settings untouched) when there is
// no regular file there (nothing, a folder, a FIFO, a device) or it cannot be
// read. Only the first 64 KiB are read.
bool ReadFile(const QString& path, SavedSettings& settings);

} // namespace preferences

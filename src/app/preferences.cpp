/*
 * Reads and writes the eight-line preferences file and moves its values to and from Globals.
 * Encode writes each key followed by its value. Decode splits the first eight lines, takes each
 * value through LineField and assigns the values by position. It gives defaults to empty numeric
 * fields and leaves a colour alone when its field is empty. ReadFile and WriteFile wrap these in
 * the framework's stream and atomic-replace calls.
 */
#include "app/preferences.h"

#include "app/globals.h"
#include "app/numbers.h"
#include "framework/encoding.h"
#include "framework/savefile.h"
#include "framework/streams.h"

#include <QStringList>


namespace preferences {

namespace {

// The file holds eight short lines; what lies beyond this is never read.
constexpr qint64 kLargestFileRead = 64 * 1024;

// Encode writes these keys in this order. Each key ends with its only "*", which LineField uses to
// find where the value starts.
const char* const kKeys[8] = {
    "Langue *",
    "Affichage fichiers invisibles *",
    "Taille de la police *",
    "Onglet du tabpane *",
    "taille des vignettes *",
    "Couleur Terminal Fond  *",
    "Couleur Terminal Police *",
    "Couleur de s\xc3\xa9lection *",
};

QString ColorText(fw::Color c)
{
    // Example: red 10, green 20 and blue 30 give "10;20;30".
    return QStringLiteral("%1;%2;%3").arg(c.Red()).arg(c.Green()).arg(c.Blue());
}

int Component(const QString& part)
{
    // A component outside 0..255 (only a file edited by hand holds one) is
    // clamped, so it never spills into the neighbouring component.
    const int v = FieldToInt32(part);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

fw::Color ColorFromField(const QString& field)
{
    const QStringList parts = field.split(QLatin1Char(';'));
    // A missing component reads as 0 and parts after the third are ignored: "12;34" gives (12, 34,
    // 0), and "300;-5;7" gives (255, 0, 7).
    auto part = [&](int i) { return i < parts.size() ? Component(parts.at(i)) : 0; };
    return fw::Color::FromRGB(part(0), part(1), part(2));
}

// The first eight lines; "\n", "\r\n" and "\r" all end a line.
QStringList FirstLines(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList lines;
    int start = 0;
    const int n = text.size();
    // Stops after eight lines, so later text is never split. A text ending in a line break adds no
    // empty line, because start then equals n.
    while (start < n && lines.size() < 8) {
        int end = start;
        while (end < n && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        lines.append(text.mid(start, end - start));
        // A CR directly followed by an LF is one break, while a lone CR or LF ends a line by
        // itself: "a\r\nb" gives "a","b", but "a\n\rb" gives "a","","b".
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    // Pads the list to eight so that Decode can index every line; a missing line becomes an empty
    // field.
    while (lines.size() < 8)
        lines.append(QString());
    return lines;
}

} // namespace

bool operator==(const SavedSettings& a, const SavedSettings& b)
{
    return a.langue == b.langue && a.fichiersInvisibles == b.fichiersInvisibles
        && a.taillePolice == b.taillePolice && a.onglet == b.onglet && a.miniatures == b.miniatures
        && a.fondTerminal == b.fondTerminal && a.policeTerminal == b.policeTerminal && a.motif == b.motif;
}

QString FileName()
{
    return QStringLiteral("Pellucine Preferences");
}

// Copies only the eight values that the file keeps; VersionLogiciel, TestEspace and
// ConfirmationEffacement are not part of it.
SavedSettings FromGlobals()
{
    SavedSettings s;
    s.langue = Globals::LangueCompilation;
    s.fichiersInvisibles = Globals::AffichageFichiersInvisibles;
    s.taillePolice = Globals::TaillePolice;
    s.onglet = Globals::OngletChoisi;
    s.miniatures = Globals::LargeurHauteurMiniatures;
    s.fondTerminal = Globals::CouleurFondTerminal;
    s.policeTerminal = Globals::CouleurPoliceTerminal;
    s.motif = Globals::CouleurMotif;
    return s;
}

void ToGlobals(const SavedSettings& s)
{
    Globals::LangueCompilation = s.langue;
    Globals::AffichageFichiersInvisibles = s.fichiersInvisibles;
    Globals::TaillePolice = s.taillePolice;
    Globals::OngletChoisi = s.onglet;
    Globals::LargeurHauteurMiniatures = s.miniatures;
    Globals::CouleurFondTerminal = s.fondTerminal;
    Globals::CouleurPoliceTerminal = s.policeTerminal;
    Globals::CouleurMotif = s.motif;
}

QByteArray Encode(const SavedSettings& s)
{
    const QString values[8] = {
        s.langue,
        s.fichiersInvisibles ? QStringLiteral("true") : QStringLiteral("false"),
        QString::number(s.taillePolice),
        QString::number(s.onglet),
        QString::number(s.miniatures),
        ColorText(s.fondTerminal),
        ColorText(s.policeTerminal),
        ColorText(s.motif),
    };
    QByteArray out;
    // Every line, the last included, ends with "\n". Values are written as they are, so a language
    // key must hold no "*" and no line break to read back the same.
    for (int i = 0; i < 8; ++i) {
        out += kKeys[i];
        out += values[i].toUtf8();
        out += '\n';
    }
    return out;
}

QString LineField(const QString& line)
{
    const int first = line.indexOf(QLatin1Char('*'));
    if (first < 0)
        return QString();
    const int second = line.indexOf(QLatin1Char('*'), first + 1);
    return second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
}

// Goes through ValInt32, so "12.9" gives 12.
int FieldToInt32(const QString& field)
{
    return ValInt32(field);
}

void Decode(const QByteArray& fileBytes, SavedSettings& s)
{
    const QStringList lines = FirstLines(fileBytes);
    QString f[8];
    for (int i = 0; i < 8; ++i)
        f[i] = LineField(lines.at(i));

    s.langue = f[0];
    // Only the exact text "true" sets the flag; "True" and " true" both read as false.
    s.fichiersInvisibles = f[1] == QLatin1String("true");
    // An empty field takes its default: 9 here, 0 for the tab and 128 for the thumbnails, unlike
    // the struct's 0. A non-empty field that spells no number gives 0.
    s.taillePolice = f[2].isEmpty() ? 9 : FieldToInt32(f[2]);
    s.onglet = f[3].isEmpty() ? 0 : FieldToInt32(f[3]);
    s.miniatures = f[4].isEmpty() ? 128 : FieldToInt32(f[4]);
    // An empty colour field leaves the colour as the caller passed it, whereas the numeric fields
    // are always overwritten.
    if (!f[5].isEmpty())
        s.fondTerminal = ColorFromField(f[5]);
    if (!f[6].isEmpty())
        s.policeTerminal = ColorFromField(f[6]);
    if (!f[7].isEmpty())
        s.motif = ColorFromField(f[7]);
}

bool WriteFile(const QString& path, const SavedSettings& settings)
{
    // The path is turned back into bytes before the framework call, since paths are held as
    // decoded bytes.
    return fw::ReplaceFileAtomically(fw::EncodeBytes(path), Encode(settings));
}

bool ReadFile(const QString& path, SavedSettings& settings)
{
    // A regular file only (a FIFO or a device would block or never end), and
    // no more of it than eight short lines can take.
    const fw::BinaryStreamPtr file = fw::BinaryStream::Open(fw::EncodeBytes(path));
    if (!file)
        return false;
    // Returns true once the stream has opened. At most kLargestFileRead bytes reach Decode, which
    // then assigns the fields by position.
    Decode(file->Read(kLargestFileRead), settings);
    return true;
}

} // namespace preferences

/*
 * Tests the caption table that Traduction builds for the language key in
 * Globals::LangueCompilation. BuildFor sets the key, runs TraductionFenetre and returns
 * WordsLocalisazion, so each table test checks what one build produces. SevenKeyField,
 * FiveKeyField and the semicolon splitter LiteralField are checked on their own. The key and the
 * table are globals shared by every test, so the last test resets them with
 * Globals::ResetToDefaults.
 */
#include "app/globals.h"
#include "app/traduction.h"

#include <gtest/gtest.h>

namespace {

const QString kSpanish8 = QStringLiteral("spanish ");

// The key must be set before TraductionFenetre runs, since the build reads it. The list is
// returned by value, so a caller's table stays as it is when a later build runs.
QStringList BuildFor(const QString& key)
{
    Globals::LangueCompilation = key;
    Traduction::TraductionFenetre();
    return Traduction::WordsLocalisazion;
}

} // namespace

TEST(CaptionTable, KeyRules)
{
    // seven and five are what the two lookups give for the key, and 0 means the key is not known.
    // Matching is exact: "English" and "english " both give 0. The five-key lookup gives 0 for
    // german and for the Czech key, which the seven-key lookup knows as 6 and 7.
    struct Case { QString key; int seven; int five; };
    const Case cases[] = {
        {"french", 1, 1}, {"english", 2, 2}, {"spanish", 3, 3}, {"cymraeg", 4, 4}, {"russian", 5, 5},
        {"german", 6, 0}, {QStringLiteral("\u010Desky"), 7, 0},
        {QStringLiteral("c\u030Cesky"), 7, 0}, // decomposed form names the same key
        {"", 0, 0}, {"English", 0, 0}, {"english ", 0, 0}, {"klingon", 0, 0},
    };
    for (const Case& c : cases) {
        // Names the key in any failure, so the cases in the loop can be told apart.
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(Traduction::SevenKeyField(c.key), c.seven);
        EXPECT_EQ(Traduction::FiveKeyField(c.key), c.five);
    }
}

TEST(CaptionTable, LiteralFields)
{
    // Fields count from 1. Index 0, an index past the last field (5 in a four-field text) and an
    // empty field between two semicolons all give an empty text. Blanks around a field are kept,
    // as " y " shows.
    EXPECT_EQ(Traduction::LiteralField("a;b;;d", 0), "");
    EXPECT_EQ(Traduction::LiteralField("a;b;;d", 1), "a");
    EXPECT_EQ(Traduction::LiteralField("a;b;;d", 3), "");
    EXPECT_EQ(Traduction::LiteralField("a;b;;d", 4), "d");
    EXPECT_EQ(Traduction::LiteralField("a;b;;d", 5), "");
    EXPECT_EQ(Traduction::LiteralField(" x ; y ", 2), " y ");
}

TEST(CaptionTable, EntriesPerLanguage)
{
    // Each language's table against the entries that tell the literal forms apart.
    struct Expect { int from; int to; QString text; };
    // Every entry from "from" to "to", both included, must equal text. For example, {17, 30,
    // kSpanish8} checks fourteen entries.
    struct Case { QString key; std::vector<Expect> expects; };
    const QString tcheque = QStringLiteral("tch\u00E8que ");
    const std::vector<Case> cases = {
        {"french", {{0, 0, "Source "}, {1, 1, "Destination "}, {3, 3, "Site web"}, {5, 5, QStringLiteral("\u00C0 propos de Pellucine")},
                    {9, 9, "Ouvrir le fichier ou dossier <Source>"}, {16, 16, "Afficher les fichiers invisibles"},
                    {18, 18, "Terminal"}, {21, 21, QStringLiteral("\u00C9diteur hexadecimal ")},
                    {25, 25, QStringLiteral("dans les volumes mont\u00E9s")}, {26, 26, "Les fichiers dont le nom"}}},
        {"english", {{0, 0, "Source "}, {4, 4, "batch processing."}, {5, 5, "About Pellucine"},
                     {10, 10, "Show the containt of file or folder <Source>"}, {11, 11, "List the items of folder <Source> "},
                     {18, 18, "Terminal "}, {23, 23, "Find"}, {28, 28, "begins with "}, {30, 30, "Find "}}},
        {"spanish", {{0, 1, kSpanish8}, {3, 3, "Conformal map "}, {5, 15, "spanish"}, {16, 16, "cymraeg"}, {17, 30, kSpanish8},
                     {31, 31, ""}}},
        {"cymraeg", {{0, 1, "cymraeg "}, {5, 15, "cymraeg"}, {16, 16, ""}, {17, 30, "cymraeg "}, {31, 31, ""}}},
        {"russian", {{0, 1, "russian "}, {4, 4, "batch processing. "}, {5, 15, ""}, {16, 16, "Russian"},
                     {17, 30, "russian "}, {31, 31, ""}}},
        {"german", {{0, 1, "german "}, {3, 3, "Internetseite "}, {5, 15, "Russian"}, {16, 16, ""}, {17, 30, "german "},
                    {31, 31, ""}}},
        {QStringLiteral("\u010Desky"), {{0, 1, tcheque}, {3, 3, QStringLiteral("Webov\u00E1 str\u00E1nka ")},
                                         {4, 4, "new language "}, {5, 16, ""}, {17, 30, tcheque}, {31, 31, ""}}},
        {"", {{0, 31, ""}}},
        {"Klingon", {{0, 31, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const QStringList table = BuildFor(c.key);
        // Every key, known, empty or unknown, yields 32 entries with entry 2 empty. The empty and
        // unknown keys give 32 empty entries.
        ASSERT_EQ(table.size(), 32);
        EXPECT_EQ(table.at(2), QString());
        for (const Expect& e : c.expects)
            for (int i = e.from; i <= e.to; ++i)
                EXPECT_EQ(table.at(i), e.text) << "entry " << i;
    }
}

TEST(CaptionTable, IntroductionLayout)
{
    for (const QString& key : {QStringLiteral("french"), QStringLiteral("english")}) {
        SCOPED_TRACE(key.toStdString());
        const QString intro = BuildFor(key).at(31);
        EXPECT_EQ(intro, key == "french" ? Traduction::FrenchIntroduction() : Traduction::EnglishIntroduction());
        // The text ends with the "\r\r" separator, so those two characters are cut before
        // splitting. Otherwise the split would give a seventh, empty paragraph.
        ASSERT_TRUE(intro.endsWith("\r\r"));
        const QStringList paragraphs = intro.left(intro.size() - 2).split("\r\r");
        ASSERT_EQ(paragraphs.size(), 6);
        for (int i = 0; i < 6; ++i) {
            // Bullet, then two blanks in paragraphs 1 and 2, one in 3 to 6.
            const QString lead = i < 2 ? QStringLiteral("\u2022  ") : QStringLiteral("\u2022 ");
            EXPECT_TRUE(paragraphs[i].startsWith(lead)) << i;
            if (i >= 2) {
                // Index 2 follows the bullet and its one blank, so in paragraphs 3 to 6 it must
                // not be a second blank.
                EXPECT_NE(paragraphs[i].at(2), QLatin1Char(' ')) << i;
            }
            // A line break or a semicolon anywhere inside a paragraph fails here.
            EXPECT_FALSE(paragraphs[i].contains('\r') || paragraphs[i].contains('\n') || paragraphs[i].contains(';'));
        }
        EXPECT_EQ(paragraphs[1], key == "french"
                                     ? QStringLiteral("\u2022  Vous ne pouvez utiliser Pellucine que si vous poss\u00E9dez "
                                                      "les droits d'administrateur ! Sinon l'application quittera.")
                                     : QStringLiteral("\u2022  You can use Pellucine only if you have Administrator rights ! "
                                                      "If not the application will quit."));
    }
}

TEST(CaptionTable, RebuildsKeepEntryTwoAndFollowOnlyTheBuild)
{
    // A second build with the same key gives an equal table, so a rebuild neither grows nor
    // changes it.
    const QStringList first = BuildFor("english");
    EXPECT_EQ(BuildFor("english"), first);

    // The language changes, but without a build nothing moves.
    Globals::LangueCompilation = "french";
    // Setting the key alone leaves the table as the last build made it.
    EXPECT_EQ(Traduction::WordsLocalisazion, first);

    // The french build is told apart from the english one by entry 18, "Terminal" with no trailing
    // blank. Entry 2 stays empty and the size stays 32.
    Traduction::TraductionFenetre();
    EXPECT_EQ(Traduction::WordsLocalisazion.at(2), QString());
    EXPECT_EQ(Traduction::WordsLocalisazion.at(0), "Source ");
    EXPECT_EQ(Traduction::WordsLocalisazion.at(18), "Terminal");
    EXPECT_EQ(Traduction::WordsLocalisazion.size(), 32);
    // Puts the language key back to its default for the tests that follow.
    Globals::ResetToDefaults();
}

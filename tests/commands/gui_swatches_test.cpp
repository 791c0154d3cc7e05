/*
 * Checks the main window's three colour swatches end to end. Each press is answered from the
 * scripted colour queue in Messages(), or cancelled when that queue is empty. The test then
 * compares the global setting, the swatch fill, the preferences file read back by SavedIn and the
 * two edit fields. The preferences file is deleted before each press, so reading it afterwards
 * proves that this press wrote it. The restart test closes the window and resets the globals, so
 * only the saved file can carry the colour into the next Open.
 */
#include "mainwindow/windowtest.h"

#include "app/preferences.h"

#include <QFile>

using namespace windowtest;

namespace {

// Every field starts at 0x010203, a colour no test here expects, so a field the file does not set
// shows up as a mismatch; a failed read is recorded by the EXPECT but the struct is still
// returned.
preferences::SavedSettings SavedIn(const QString& folder)
{
    preferences::SavedSettings s;
    s.fondTerminal = s.policeTerminal = s.motif = fw::Color(0x010203);
    EXPECT_TRUE(preferences::ReadFile(folder + "/" + preferences::FileName(), s));
    return s;
}

} // namespace

class SwatchTest : public MainWindowTest {};

// A chosen colour becomes the setting, the swatch's fill and (for the two
// terminal swatches) the terminal's colour; the file is written at once.
TEST_F(SwatchTest, ChosenColourIsShownAppliedAndSaved)
{
    struct Case {
        const char* swatch;
        fw::Color* setting;
        // A pointer to member: `.*c.saved` picks the matching field of the settings read back from
        // the file, so one loop covers all three swatches.
        fw::Color preferences::SavedSettings::*saved;
    };
    const Case cases[] = {
        {"RectangleCouleurPoliceTerminal", &Globals::CouleurPoliceTerminal, &preferences::SavedSettings::policeTerminal},
        {"RectangleCouleurFondTerminal", &Globals::CouleurFondTerminal, &preferences::SavedSettings::fondTerminal},
        {"RectangleCouleurMotif", &Globals::CouleurMotif, &preferences::SavedSettings::motif},
    };
    WindowPrincipale& w = Open();
    fw::EditField& terminal = C<fw::EditField>("EditFieldterminal");
    fw::EditField& commandLine = C<fw::EditField>("EditFieldELigneDeCommande");
    // The command line's colours are taken before any press and compared after every press.
    const fw::Color lineText = commandLine.TextColor();
    const fw::Color lineBack = commandLine.BackColor();

    // Each case gets its own colour, 0x102030, then 0x214263, then 0x326496 (no byte carries), so
    // a colour left over from an earlier case cannot pass for the new one.
    std::uint32_t next = 0x102030;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swatch);
        const fw::Color chosen(next);
        next += 0x112233;
        const fw::Color textBefore = terminal.TextColor();
        const fw::Color backBefore = terminal.BackColor();
        // Removing the file first means a file found after the press was written by that press.
        QFile::remove(appFolder.filePath(preferences::FileName()));
        Messages().colors.push_back(chosen);

        ASSERT_TRUE(fw::testing::PressButton(&w, c.swatch));

        EXPECT_EQ(Messages().colorPrompts.last(), "Select a Color");
        EXPECT_EQ(C<fw::Rectangle>(c.swatch).FillColor(), chosen);
        EXPECT_EQ(*c.setting, chosen);
        EXPECT_EQ(SavedIn(appFolder.path()).*c.saved, chosen);
        // Only the text swatch changes the terminal's text colour and only the background swatch
        // its background; the pattern swatch leaves both as they were just before the press.
        EXPECT_EQ(terminal.TextColor(), c.setting == &Globals::CouleurPoliceTerminal ? chosen : textBefore);
        EXPECT_EQ(terminal.BackColor(), c.setting == &Globals::CouleurFondTerminal ? chosen : backBefore);
        // The command line keeps its colours until the next start.
        EXPECT_EQ(commandLine.TextColor(), lineText);
        EXPECT_EQ(commandLine.BackColor(), lineBack);
    }
    // One prompt per press, three in all.
    EXPECT_EQ(Messages().colorPrompts.size(), 3);
}

// Cancelling changes nothing on screen and still writes the file, with the
// same values.
TEST_F(SwatchTest, CancelKeepsTheColourAndRewritesTheFile)
{
    WindowPrincipale& w = Open();
    // No colour is queued in this loop, so each press ends in a cancelled dialog.
    for (const char* swatch : {"RectangleCouleurPoliceTerminal", "RectangleCouleurFondTerminal", "RectangleCouleurMotif"}) {
        SCOPED_TRACE(swatch);
        const fw::Color fill = C<fw::Rectangle>(swatch).FillColor();
        QFile::remove(appFolder.filePath(preferences::FileName()));
        ASSERT_TRUE(fw::testing::PressButton(&w, swatch)); // no scripted colour: cancel
        EXPECT_EQ(C<fw::Rectangle>(swatch).FillColor(), fill);
        const preferences::SavedSettings saved = SavedIn(appFolder.path());
        EXPECT_EQ(saved.policeTerminal, fw::Color(0xFFFF00));
        EXPECT_EQ(saved.fondTerminal, fw::Color(0x666666));
        EXPECT_EQ(saved.motif, fw::Color(0xFF0000));
    }
    EXPECT_EQ(Globals::CouleurFondTerminal, fw::Color(0x666666));
    EXPECT_EQ(C<fw::EditField>("EditFieldterminal").BackColor(), fw::Color(0x666666));
}

// A new background holds at the next start, for the terminal and the
// command line alike.
TEST_F(SwatchTest, NewBackgroundHoldsAfterARestart)
{
    WindowPrincipale& w = Open();
    Messages().colors.push_back(fw::Color(0x204060));
    ASSERT_TRUE(fw::testing::PressButton(&w, "RectangleCouleurFondTerminal"));
    w.Close();
    // Resetting the globals after closing leaves the rewritten preferences file as the only source
    // of 0x204060 at the next Open.
    Globals::ResetToDefaults();
    Open();
    EXPECT_EQ(C<fw::EditField>("EditFieldterminal").BackColor(), fw::Color(0x204060));
    EXPECT_EQ(C<fw::EditField>("EditFieldELigneDeCommande").BackColor(), fw::Color(0x204060));
    EXPECT_EQ(C<fw::Rectangle>("RectangleCouleurFondTerminal").FillColor(), fw::Color(0x204060));
}

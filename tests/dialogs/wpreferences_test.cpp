/*
 * Tests the preferences window. It must open showing the current font size, with tab and label
 * captions for the current language. A choice in the language pop-up must change the language and
 * the captions at once. The size field must update TaillePolice on every keystroke. OK must write
 * the settings file, while the close box writes nothing. Read gathers the three captions that
 * depend on the language, so each check compares the same trio.
 */
#include "app/preferences.h"
#include "app/testapp.h"
#include "dialogs/wpreferences.h"
#include "framework/controls.h"
#include "framework/editfield.h"

#include <QFile>
#include <QLineEdit>
#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Captions { QString tab0, tab1, label; };

Captions Read(const WPreferences& w)
{
    return {w.TabPanelPrefs->Caption(0), w.TabPanelPrefs->Caption(1), w.StaticTextTaillePolice->Text()};
}

} // namespace

TEST(WPreferences, OpensWithTheSettingsAndCaptionsOfTheMoment)
{
    testapp::AppFolder folder;
    struct Case { QString language; Captions captions; };
    const Case cases[] = {
        {"french", {"Langues", "Police", "Taille"}},
        {"english", {"Languages", "Font", "Size"}},
        {"spanish", {"Linguas", "Fonte", QStringLiteral("Tama\u00F1o")}},
        {"cymraeg", {"Leithoedd", "Ffont", "Maint"}},
        {"russian", {QStringLiteral("\u042F\u0437\u044B\u043A"), QStringLiteral("\u0428\u0440\u0438\u0444\u0442"),
                     QStringLiteral("\u0420\u0430\u0437\u043C\u0435\u0440")}},
        {"german", {"", "", ""}},
        {QStringLiteral("\u010Desky"), {"", "", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        Globals::LangueCompilation = c.language;
        // A size different from any default, so the field's "13" shows that the window read the
        // global when it opened.
        Globals::TaillePolice = 13;
        WPreferences& w = fw::Shared<WPreferences>();
        const Captions got = Read(w);
        EXPECT_EQ(got.tab0, c.captions.tab0);
        EXPECT_EQ(got.tab1, c.captions.tab1);
        EXPECT_EQ(got.label, c.captions.label);
        EXPECT_EQ(w.EditFieldTaillePolice->Text(), "13");
        EXPECT_EQ(w.PopupMenu1->ListCount(), 2);
        EXPECT_EQ(w.PopupMenu1->List(0), "English");
        EXPECT_EQ(w.PopupMenu1->List(1), QStringLiteral("Fran\u00E7ais"));
        // Nothing is selected even when the language is english or french, so the checks below can
        // set an index and see the change.
        EXPECT_EQ(w.PopupMenu1->ListIndex(), -1); // the pop-up does not show the current language
        EXPECT_EQ(Globals::LangueCompilation, c.language);
        EXPECT_EQ(w.Title(), "Preferences");
        w.Close(); // the close box: nothing saved
        // Closing through the close box must leave no preferences file in the fresh folder.
        EXPECT_FALSE(QFile::exists(folder.preferencesPath()));
    }
}

TEST(WPreferences, LanguageChoiceTakesEffectAtOnce)
{
    testapp::AppFolder folder;
    WPreferences& w = fw::Shared<WPreferences>();
    // With the language this new folder starts on, the first tab has no caption.
    EXPECT_EQ(Read(w).tab0, "");

    // Row 1 is "Français", and choosing it sets french and recaptions the open window straight
    // away.
    w.PopupMenu1->SetListIndex(1);
    EXPECT_EQ(Globals::LangueCompilation, "french");
    EXPECT_EQ(Read(w).tab0, "Langues");
    EXPECT_EQ(Read(w).tab1, "Police");
    EXPECT_EQ(Read(w).label, "Taille");
    // The shared caption table is rebuilt as well, not only this window's captions.
    EXPECT_EQ(Traduction::WordsLocalisazion.at(18), "Terminal"); // the caption table follows too

    w.PopupMenu1->SetListIndex(0);
    EXPECT_EQ(Globals::LangueCompilation, "english");
    EXPECT_EQ(Read(w).tab0, "Languages");
    EXPECT_EQ(Read(w).tab1, "Font");
    EXPECT_EQ(Read(w).label, "Size");

    // A row whose first word names no language changes nothing.
    w.PopupMenu1->AddRow(QStringLiteral("Klingon (beta)"));
    // The new row's first word names no language, so the language and the captions stay english.
    w.PopupMenu1->SetListIndex(2);
    EXPECT_EQ(Globals::LangueCompilation, "english");
    EXPECT_EQ(Read(w).tab0, "Languages");

    // First word only: "Deutsch ..." would set german (a language this window cannot caption).
    w.PopupMenu1->AddRow(QStringLiteral("Deutsch (bald)"));
    // The first word "Deutsch" sets german, for which this window has no captions, so they go
    // empty.
    w.PopupMenu1->SetListIndex(3);
    EXPECT_EQ(Globals::LangueCompilation, "german");
    EXPECT_EQ(Read(w).tab0, "");
    w.Close();
}

TEST(WPreferences, SizeEditsAndOk)
{
    testapp::AppFolder folder;
    Globals::TaillePolice = 9;
    WPreferences& w = fw::Shared<WPreferences>();
    QLineEdit* line = w.EditFieldTaillePolice->lineEdit();
    ASSERT_NE(line, nullptr);

    // Keystroke by keystroke: "1" then "14".
    line->selectAll();
    // Selecting everything and pressing Backspace empties the field, which gives a size of 0
    // before any digit is typed.
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(Globals::TaillePolice, 0); // emptied: 0 at once
    QTest::keyClicks(line, "1");
    EXPECT_EQ(Globals::TaillePolice, 1);
    QTest::keyClicks(line, "4");
    EXPECT_EQ(Globals::TaillePolice, 14);
    // The mask lets two digits in at most.
    QTest::keyClicks(line, "7");
    // The third digit is refused, so the field and the size both stay at 14.
    EXPECT_EQ(w.EditFieldTaillePolice->Text(), "14");
    EXPECT_EQ(Globals::TaillePolice, 14);

    // Typing the size already set changes nothing (the same value comes back).
    w.EditFieldTaillePolice->SetText("14");
    EXPECT_EQ(Globals::TaillePolice, 14);

    // Emptied, then OK: 0 is saved and the window closes.
    w.EditFieldTaillePolice->SetText("");
    EXPECT_EQ(Globals::TaillePolice, 0);
    // French is chosen before OK so that the saved file shows the language as well as the size.
    w.PopupMenu1->SetListIndex(1);
    QTest::mouseClick(w.PushButton1->findChild<QAbstractButton*>(), Qt::LeftButton);
    EXPECT_EQ(fw::SharedIfOpen<WPreferences>(), nullptr);
    preferences::SavedSettings saved;
    // Reading the file back shows that OK wrote both the size 0 and the language french.
    ASSERT_TRUE(preferences::ReadFile(folder.preferencesPath(), saved));
    EXPECT_EQ(saved.taillePolice, 0);
    EXPECT_EQ(saved.langue, "french");
}

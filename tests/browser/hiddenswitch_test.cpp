#include "mainwindow/windowtest.h"

#include "app/preferences.h"

#include <QFile>

using namespace windowtest;

namespace {

bool HasRow(fw::Listbox& list, const QString& text)
{
    for (int row = 0; row < list.ListCount(); ++row) {
        if (list.Cell(row, 0) == text)
            return true;
    }
    return false;
}

} // namespace

class HiddenSwitchTest : public MainWindowTest {};

TEST_F(HiddenSwitchTest, NoneOfTheThreeControlsEverShows)
{
    WindowPrincipale& w = Open();
    for (const QSize size : {QSize(872, 529), QSize(1000, 760), QSize(600, 400)}) {
        w.resize(size);
        for (const char* name : {"CheckBoxFichiersInvisibles", "RadioButtonSource", "RadioButtonDestination"})
            EXPECT_FALSE(C<fw::Control>(name).isVisible()) << name;
    }
}

// The radios start Source on, and only their own handlers move them, and
// only from off to on.
TEST_F(HiddenSwitchTest, RadioHandlersOnlyTurnTheirOwnButtonOn)
{
    WindowPrincipale& w = Open();
    fw::RadioButton& source = C<fw::RadioButton>("RadioButtonSource");
    fw::RadioButton& destination = C<fw::RadioButton>("RadioButtonDestination");
    EXPECT_TRUE(source.Value());
    EXPECT_FALSE(destination.Value());

    w.RadioButtonSource_Action(); // already on: nothing
    EXPECT_TRUE(source.Value());
    EXPECT_FALSE(destination.Value());

    w.RadioButtonDestination_Action();
    EXPECT_FALSE(source.Value());
    EXPECT_TRUE(destination.Value());
    w.RadioButtonDestination_Action();
    EXPECT_FALSE(source.Value());
    EXPECT_TRUE(destination.Value());

    w.RadioButtonSource_Action();
    EXPECT_TRUE(source.Value());
    EXPECT_FALSE(destination.Value());
}

// A mouse-down flips the box and the setting together, writes the
// preferences file and lists the root into the source list again.
TEST_F(HiddenSwitchTest, MouseDownFlipsTheSettingSavesItAndRelistsTheRoot)
{
    Open();
    fw::CheckBox& box = C<fw::CheckBox>("CheckBoxFichiersInvisibles");
    fw::Listbox& source = C<fw::Listbox>("ListBoxListingDossier");
    fw::EditField& sourcePath = C<fw::EditField>("EditFieldElementChoisiSource");
    const QString prefs = appFolder.filePath(preferences::FileName());
    ASSERT_FALSE(box.Value());

    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected);
        sourcePath.SetText("/elsewhere/");
        source.DeleteAllRows();
        ASSERT_TRUE(box.MouseDown);
        // The flip is the box's one change of state: it claims the click.
        EXPECT_TRUE(box.MouseDown(3, 3));
        EXPECT_EQ(box.Value(), expected);
        EXPECT_EQ(Globals::AffichageFichiersInvisibles, expected);
        EXPECT_EQ(sourcePath.Text(), QStringLiteral("/"));
        EXPECT_GT(source.ListCount(), 0);
        EXPECT_EQ(HasRow(source, "./"), expected);
        EXPECT_EQ(HasRow(source, "../"), expected);

        QFile file(prefs);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        preferences::SavedSettings saved;
        saved.fichiersInvisibles = !expected;
        preferences::Decode(file.readAll(), saved);
        EXPECT_EQ(saved.fichiersInvisibles, expected);
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
}

/*
 * Tests the main window's static design data: the window's own property record and the sixty
 * control records. Most checks first encode a record to bytes and decode it back with its record
 * class, through RoundTrip. Entry looks a property up by name and throws when it is absent, so a
 * missing property fails the test instead of dereferencing null. The tests fix the entry counts,
 * the creation order, unique names, visibility, tab-order entries, captions with accented letters,
 * and the overlap of the size buttons on one tab page.
 */
#include "mainwindow/design.h"

#include <QSet>
#include <gtest/gtest.h>

using mainwindow::ControlDesign;

namespace {

// The thrown std::runtime_error names the missing entry, and gtest reports an uncaught exception
// as a failure of that test.
const fw::PropEntry& Entry(const fw::PropRecord& r, const char* name)
{
    const fw::PropEntry* e = fw::FindEntry(r, name);
    if (!e)
        throw std::runtime_error(std::string("no entry ") + name);
    return *e;
}

fw::PropRecord RoundTrip(const ControlDesign& d)
{
    // Decoding needs the record class besides the bytes; the control's own class is passed, so the
    // decoded record can be compared entry by entry with d.record.
    return fw::DecodeRecord(fw::EncodeRecord(d.record), d.recordClass);
}

} // namespace

TEST(MainWindowDesign, WindowRecordDecodesToItsValues)
{
    const QByteArray bytes = fw::EncodeRecord(mainwindow::WindowDesignRecord());
    const fw::PropRecord r = fw::DecodeRecord(bytes, "Window");
    ASSERT_EQ(r.size(), 21u);
    EXPECT_EQ(r.front().name, "Placement");
    EXPECT_EQ(r.back().name, "MacProcID");
    // Fixes the byte layout of the last entry: its name, a space, then four zero bytes end the
    // encoded record.
    EXPECT_TRUE(bytes.endsWith(QByteArray("MacProcID ") + QByteArray(4, '\0')));
    EXPECT_EQ(Entry(r, "Width").i, 872);
    EXPECT_EQ(Entry(r, "Height").i, 529);
    EXPECT_EQ(Entry(r, "MinWidth").i, 64);
    EXPECT_EQ(Entry(r, "MaxHeight").i, 32000);
    EXPECT_EQ(Entry(r, "BackColor").c, fw::Color(0x333333));
    EXPECT_EQ(Entry(r, "Title").s, QStringLiteral("Pellucine"));
    EXPECT_TRUE(Entry(r, "LiveResize").b);
}

// Every control record survives the byte form and keeps its name, class and place.
TEST(MainWindowDesign, SixtyControlsInCreationOrder)
{
    const auto& designs = mainwindow::ControlDesigns();
    ASSERT_EQ(designs.size(), 60u);
    QSet<QString> names;
    for (size_t i = 0; i < designs.size(); ++i) {
        const ControlDesign& d = designs[i];
        SCOPED_TRACE(d.name.toStdString());
        // Design numbers are 1-based and follow the vector's order, so designs[i].number must
        // equal i + 1.
        EXPECT_EQ(d.number, int(i) + 1);
        EXPECT_FALSE(names.contains(d.name));
        names.insert(d.name);
        const fw::PropRecord r = RoundTrip(d);
        ASSERT_EQ(r.size(), d.record.size());
        EXPECT_EQ(r.front().name, "Name");
        EXPECT_EQ(Entry(r, "Name").s, d.name);
        // Every control's Index holds the smallest qint32.
        EXPECT_EQ(Entry(r, "Index").i, std::numeric_limits<qint32>::min());
        // A control is on a panel exactly when InitialParent is non-empty, and then its
        // TabPanelIndex must be positive; a control on no panel must have 0 or less.
        const bool onPanel = !Entry(r, "InitialParent").s.isEmpty();
        EXPECT_EQ(onPanel, Entry(r, "TabPanelIndex").i > 0);
        // Rectangles carry no keyboard order; static texts and rectangles no tab stop.
        EXPECT_EQ(fw::FindEntry(r, "TabIndex") == nullptr, d.kind == mainwindow::ControlKind::Rectangle);
        const bool noStop = d.kind == mainwindow::ControlKind::Rectangle
            || d.kind == mainwindow::ControlKind::StaticText;
        EXPECT_EQ(fw::FindEntry(r, "TabStop") == nullptr, noStop);
    }
    // A list's record is the longest and well past one byte of length.
    EXPECT_GT(fw::EncodeRecord(mainwindow::FindDesign("ListBoxListingDossier")->record).size(), 255);
}

TEST(MainWindowDesign, SixHiddenControlsBelowTheDesignHeight)
{
    const QSet<QString> hidden = {"TabPanel3", "CheckBoxFichiersInvisibles", "PopupMenu2",
                                  "EditFieldMotifFindGrep", "RadioButtonDestination", "RadioButtonSource"};
    for (const ControlDesign& d : mainwindow::ControlDesigns()) {
        SCOPED_TRACE(d.name.toStdString());
        const bool visible = Entry(d.record, "Visible").b;
        EXPECT_EQ(visible, !hidden.contains(d.name));
        if (!visible) {
            // Each hidden control is also placed below kDesignHeight, out of the designed window
            // area.
            EXPECT_GT(Entry(d.record, "Top").i, mainwindow::kDesignHeight);
        }
    }
    const fw::PropRecord radio = RoundTrip(*mainwindow::FindDesign("RadioButtonSource"));
    // The radio button's Value survives the round trip as a Boolean, while a tab panel's Value
    // below decodes as Int32.
    EXPECT_EQ(Entry(radio, "Value").type, fw::PropType::Boolean);
    EXPECT_TRUE(Entry(radio, "Value").b);
}

TEST(MainWindowDesign, TabsAndAccentedCaptions)
{
    const fw::PropRecord tp2 = RoundTrip(*mainwindow::FindDesign("TabPanel2"));
    // TabDefinition separates tab captions with carriage returns; TabPanel2 has two tabs.
    EXPECT_EQ(Entry(tp2, "TabDefinition").s, QStringLiteral("HD\rArchives"));
    EXPECT_EQ(Entry(tp2, "Value").type, fw::PropType::Int32);
    const fw::PropRecord tp1 = RoundTrip(*mainwindow::FindDesign("TabPanel1"));
    EXPECT_EQ(Entry(tp1, "TabDefinition").s.split('\r'),
              QStringList({"Terminal", "Images", "Planche contact", QString::fromUtf8("Editeur hexadécimal")}));
    const fw::PropRecord archive = RoundTrip(*mainwindow::FindDesign("PushButtonCreerArchive"));
    EXPECT_EQ(Entry(archive, "Caption").s, QString::fromUtf8("créer une archive"));
}

// The size buttons in use sit one every 25 pixels from 65; the spare "32"
// button lies under "48" and "64" with only its row 139 between them.
TEST(MainWindowDesign, SizeButtonsAndTheCoveredOne)
{
    const std::pair<const char*, const char*> used[] = {
        {"BevelButton7", "16"},   {"BevelButton8", "32"},   {"BevelButton10", "48"},
        {"BevelButton11", "64"},  {"BevelButton12", "96"},  {"BevelButton13", "128"},
        {"BevelButton14", "192"}, {"BevelButton15", "256"}, {"BevelButton16", "384"},
    };
    // The nine used buttons start at 65 and step by 25, so BevelButton10, the third, is at 115,
    // BevelButton11 at 140 and the last at 265.
    int top = 65;
    for (const auto& [name, caption] : used) {
        const ControlDesign* d = mainwindow::FindDesign(name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Entry(d->record, "Top").i, top) << name;
        EXPECT_EQ(Entry(d->record, "Caption").s, QString(caption)) << name;
        EXPECT_EQ(Entry(d->record, "TabPanelIndex").i, 3) << name;
        top += 25;
    }
    const ControlDesign* nine = mainwindow::FindDesign("BevelButton9");
    const ControlDesign* ten = mainwindow::FindDesign("BevelButton10");
    const ControlDesign* eleven = mainwindow::FindDesign("BevelButton11");
    // BevelButton9 is created before 10 and 11; the window test relies on that order for 10 and 11
    // to be the ones reached where they overlap it.
    EXPECT_LT(nine->number, ten->number);
    EXPECT_LT(nine->number, eleven->number);
    const int nineTop = Entry(nine->record, "Top").i;
    const int nineBottom = nineTop + Entry(nine->record, "Height").i; // exclusive
    int uncovered = 0, row = -1;
    // Counts the rows of button 9 that neither 10 nor 11 covers. With 10 at 115 and 11 at 140 from
    // the loop above, a single free row 139 means button 10 ends just before 139 and 11 starts
    // right after it.
    for (int y = nineTop; y < nineBottom; ++y) {
        bool covered = false;
        for (const ControlDesign* d : {ten, eleven}) {
            const int t = Entry(d->record, "Top").i;
            covered = covered || (y >= t && y < t + Entry(d->record, "Height").i);
        }
        if (!covered) {
            ++uncovered;
            row = y;
        }
    }
    EXPECT_EQ(uncovered, 1);
    EXPECT_EQ(row, 139);
}

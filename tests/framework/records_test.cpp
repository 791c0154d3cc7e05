/*
 * Checks the byte form of design records, in which each entry is its name, one blank and its
 * value, with nothing between or after entries. Int32 values take four big-endian bytes, Booleans
 * one byte, Colors three bytes, and Strings a four-byte big-endian count followed by that many
 * UTF-8 bytes. RecordBuilder collects typed entries for a class and yields their bytes.
 * DecodeRecord reads bytes back against a class name. FindEntry looks up a decoded entry by name.
 * Each entry's type follows from its name and, for Value alone, from the class, so both directions
 * refuse names, types, duplicates and byte runs the format cannot carry.
 */
#include "framework/records.h"

#include <gtest/gtest.h>

#include <climits>

using fw::Color;
using fw::DecodeRecord;
using fw::EncodeRecord;
using fw::FindEntry;
using fw::PropRecord;
using fw::PropType;
using fw::RecordBuilder;
using fw::RecordFormatError;

namespace {

// Turns a string of hex digits into raw bytes, so the tests can spell out big-endian counts and
// values digit by digit.
QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// The entries every control carries, in the order the main window lists them.
RecordBuilder& controlEntries(RecordBuilder& r, const char* name, int left, int top, int width, int height,
                              const char* locks, int tabPanelIndex, bool visible, const char* parent, int tabIndex)
{
    // Each of the letters L, T, R and B in locks switches on its own Lock entry; "LTR", for
    // example, sets LockLeft, LockTop and LockRight and leaves LockBottom false.
    const QByteArray l(locks);
    // Entries are appended in call order, and the bytes and a decode of them keep that order, so
    // the position checks below depend on this sequence.
    r.Str("Name", QString::fromUtf8(name))
        .Int("Index", INT_MIN)
        .Int("Left", left)
        .Int("Top", top)
        .Int("Width", width)
        .Int("Height", height)
        .Bool("LockLeft", l.contains('L'))
        .Bool("LockTop", l.contains('T'))
        .Bool("LockRight", l.contains('R'))
        .Bool("LockBottom", l.contains('B'))
        .Int("TabPanelIndex", tabPanelIndex)
        .Bool("Visible", visible)
        .Str("HelpTag", QString())
        .Bool("AutoDeactivate", true)
        .Bool("Enabled", true)
        .Str("InitialParent", QString::fromUtf8(parent))
        .Int("TabIndex", tabIndex)
        .Bool("TabStop", true);
    return r;
}

RecordBuilder& textEntries(RecordBuilder& r, bool bold = false)
{
    // Font entries shared by every text-bearing control here, added after the control entries and
    // before the class's own entries.
    return r.Str("TextFont", "System").Int("TextSize", 10).Bool("Bold", bold).Bool("Italic", false).Bool("Underline",
                                                                                                           false);
}

// The main window's own record, as its design table gives it.
RecordBuilder mainWindowRecord()
{
    RecordBuilder r("Window");
    // Twenty-one entries, a count the test below checks after decoding.
    r.Int("Placement", 3)
        .Int("Width", 872)
        .Int("Height", 529)
        .Int("MinWidth", 64)
        .Int("MinHeight", 64)
        .Int("MaxWidth", 32000)
        .Int("MaxHeight", 32000)
        .Int("Frame", 9)
        .Bool("Composite", true)
        .Bool("HasBackColor", true)
        .Col("BackColor", Color(0x333333))
        .Str("Title", "Pellucine")
        .Bool("Visible", true)
        .Bool("FullScreen", false)
        .Bool("MenuBarVisible", true)
        .Bool("CloseButton", true)
        .Bool("Resizeable", true)
        .Bool("LiveResize", true)
        .Bool("MaximizeButton", true)
        .Bool("MinimizeButton", true)
        .Int("MacProcID", 0);
    return r;
}

RecordBuilder tabPanelRecord(const char* name, int left, int top, int width, int height, const char* locks,
                             int tabIndex, const QString& tabs)
{
    RecordBuilder r("TabPanel");
    // A tab panel here always has tab panel index 0, is visible and has an empty initial parent.
    controlEntries(r, name, left, top, width, height, locks, 0, true, "", tabIndex);
    // TabDefinition holds the tab titles separated by CR. Value comes last, so the bytes end with
    // its four-byte Int32, as TabPanel's Value is an Int32.
    textEntries(r).Str("TabDefinition", tabs).Bool("SmallTabs", true).Int("Value", 0);
    return r;
}

RecordBuilder radioButtonSourceRecord()
{
    RecordBuilder r("RadioButton");
    // The one control here built invisible, so its decoded Visible entry is false.
    controlEntries(r, "RadioButtonSource", 389, 686, 90, 20, "", 0, false, "", 9);
    // For RadioButton, Value is a Boolean, so the record ends in a single 01 byte.
    textEntries(r).Str("Caption", "Source").Bool("Value", true);
    return r;
}

RecordBuilder pushButtonCreerArchiveRecord()
{
    RecordBuilder r("PushButton");
    controlEntries(r, "PushButtonCreerArchive", 16, 71, 382, 18, "LTR", 2, true, "TabPanel2", 1);
    // The é in the caption makes its UTF-8 form one byte longer than its character count.
    textEntries(r).Str("Caption", QString::fromUtf8("créer une archive")).Bool("Default", false).Bool("Cancel", false);
    return r;
}

RecordBuilder listboxRecord()
{
    RecordBuilder r("Listbox");
    controlEntries(r, "ListBoxListingDossier", 14, 114, 190, 387, "LTRB", 1, true, "TabPanel2", 1);
    // HeadingIndex and _ScrollWidth are -1 and must come back as -1, not as a large unsigned
    // number.
    textEntries(r)
        .Bool("Border", true)
        .Int("ColumnCount", 2)
        .Str("ColumnWidths", "300")
        .Bool("HasHeading", false)
        .Bool("UseFocusRing", true)
        .Str("InitialValue", QString())
        .Int("HeadingIndex", -1)
        .Bool("ScrollbarHorizontal", true)
        .Bool("ScrollBarVertical", true)
        .Int("GridLinesHorizontal", 0)
        .Int("GridLinesVertical", 0)
        .Int("DefaultRowHeight", 12)
        .Int("_ScrollWidth", -1)
        .Int("_ScrollOffset", 0)
        .Bool("Hierarchical", true)
        .Bool("EnableDrag", false)
        .Bool("EnableDragReorder", false)
        .Bool("RequiresSelection", false)
        .Int("SelectionType", 0)
        .Bool("ColumnsResizable", false)
        .Bool("AutoHideScrollbars", true)
        .Str("DataSource", QString())
        .Str("DataField", QString());
    return r;
}

// The byte form of one entry, as the format lays it out.
QByteArray entryBytes(const QByteArray& name, const QByteArray& value)
{
    // The value must already be in byte form; for a String it includes the four-byte count.
    return name + ' ' + value;
}

} // namespace

TEST(Records, WidthExampleIsNameBlankAndFourBigEndianBytes)
{
    // 872 is 0x368, written as the four bytes 00 00 03 68 after "Width ".
    EXPECT_EQ(RecordBuilder("Window").Int("Width", 872).bytes(), QByteArray("Width ") + hex("00000368"));
}

TEST(Records, MainWindowRecordHasTwentyOneEntriesEndingAtItsLastByte)
{
    const RecordBuilder design = mainWindowRecord();
    const QByteArray bytes = design.bytes();

    // Each entry is its name, a blank and its value; nothing else lies between
    // or after them.
    int expected = 0;
    for (const auto& e : design.entries()) {
        // Title, for example, counts 5 name bytes, 1 blank and 4 + 9 bytes for "Pellucine", 19
        // bytes in all.
        const int valueSize = e.type == PropType::Int32 ? 4
                              : e.type == PropType::Boolean ? 1
                              : e.type == PropType::Color ? 3
                                                            : 4 + int(e.s.toUtf8().size());
        expected += int(e.name.size()) + 1 + valueSize;
    }
    EXPECT_EQ(bytes.size(), expected);
    EXPECT_GT(bytes.size(), 255);
    EXPECT_TRUE(bytes.startsWith(QByteArray("Placement ") + hex("00000003")));
    EXPECT_TRUE(bytes.endsWith(QByteArray("MacProcID ") + hex("00000000")));
    EXPECT_TRUE(bytes.contains(QByteArray("BackColor ") + hex("333333")));
    EXPECT_TRUE(bytes.contains(QByteArray("Title ") + hex("00000009") + "Pellucine"));

    // The class name is passed so that the decoder can resolve each entry's type, Value above all.
    const PropRecord decoded = DecodeRecord(bytes, "Window");
    ASSERT_EQ(decoded.size(), 21u);
    const char* names[] = {"Placement", "Width", "Height", "MinWidth", "MinHeight", "MaxWidth", "MaxHeight",
                           "Frame", "Composite", "HasBackColor", "BackColor", "Title", "Visible", "FullScreen",
                           "MenuBarVisible", "CloseButton", "Resizeable", "LiveResize", "MaximizeButton",
                           "MinimizeButton", "MacProcID"};
    // Decoding keeps the record's order, so each index must match the name at the same place in
    // the list.
    for (size_t k = 0; k < decoded.size(); ++k)
        EXPECT_EQ(decoded[k].name, QByteArray(names[k])) << k;
    EXPECT_EQ(decoded[1].i, 872);
    EXPECT_EQ(decoded[2].i, 529);
    EXPECT_EQ(decoded[5].i, 32000);
    EXPECT_EQ(decoded[7].i, 9);
    EXPECT_TRUE(decoded[8].b);
    EXPECT_EQ(decoded[10].type, PropType::Color);
    EXPECT_EQ(decoded[10].c, Color(0x333333));
    EXPECT_EQ(decoded[11].s, QString("Pellucine"));
    EXPECT_FALSE(decoded[13].b);
    EXPECT_EQ(decoded[20].name, QByteArray("MacProcID"));
    EXPECT_EQ(decoded[20].i, 0);

    // The length bounds the record: a byte less cuts the last value short, a
    // byte more starts an entry that is not there.
    EXPECT_THROW(DecodeRecord(bytes.left(bytes.size() - 1), "Window"), RecordFormatError);
    // The extra 'A' begins a name with no blank after it, which the decoder refuses.
    EXPECT_THROW(DecodeRecord(bytes + 'A', "Window"), RecordFormatError);
}

TEST(Records, TabPanel2CarriesCrSeparatedTabsAndFourByteValue)
{
    // "HD\rArchives" is 11 bytes, hence its count 0000000B.
    const QByteArray bytes = tabPanelRecord("TabPanel2", 9, 32, 395, 477, "LTB", 2, "HD\rArchives").bytes();
    EXPECT_GT(bytes.size(), 255);
    EXPECT_TRUE(bytes.contains(entryBytes("TabDefinition", hex("0000000B") + "HD\rArchives")));
    EXPECT_TRUE(bytes.endsWith(entryBytes("Value", hex("00000000"))));

    const PropRecord r = DecodeRecord(bytes, "TabPanel");
    const auto* tabs = FindEntry(r, "TabDefinition");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->s, QString("HD\rArchives"));
    const auto* value = FindEntry(r, "Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, PropType::Int32);
    EXPECT_EQ(value->i, 0);
    // FindEntry returns a pointer into the decoded record itself, so Value's address must match
    // that of the record's last element.
    EXPECT_EQ(&r.back(), value);
    const auto* name = FindEntry(r, "Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->s, QString("TabPanel2"));
    // INT_MIN has to come back whole through the signed four-byte form.
    EXPECT_EQ(FindEntry(r, "Index")->i, INT_MIN);
}

TEST(Records, RadioButtonSourceValueIsOneByte)
{
    const QByteArray bytes = radioButtonSourceRecord().bytes();
    EXPECT_GT(bytes.size(), 255);
    EXPECT_TRUE(bytes.endsWith(entryBytes("Value", hex("01"))));
    const PropRecord r = DecodeRecord(bytes, "RadioButton");
    const auto* value = FindEntry(r, "Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, PropType::Boolean);
    EXPECT_TRUE(value->b);
    EXPECT_FALSE(FindEntry(r, "Visible")->b);
    EXPECT_EQ(FindEntry(r, "Top")->i, 686);
}

TEST(Records, EmptyHelpTagTakesFourBytesAfterTheBlank)
{
    const QByteArray bytes = radioButtonSourceRecord().bytes();
    // The zero count is followed at once by the next entry's name.
    EXPECT_TRUE(bytes.contains(entryBytes("HelpTag", hex("00000000")) + "AutoDeactivate "));
    // The record outlives the pointer into it.
    const PropRecord r = DecodeRecord(bytes, "RadioButton");
    // The pointer is used only while r, which owns the entry, lives.
    const auto* help = FindEntry(r, "HelpTag");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->type, PropType::String);
    EXPECT_TRUE(help->s.isEmpty());
}

TEST(Records, AccentedCaptionsDecodeFromTwoByteUtf8)
{
    const QByteArray button = pushButtonCreerArchiveRecord().bytes();
    // "créer une archive": 17 characters, 18 bytes, é as C3 A9.
    EXPECT_TRUE(button.contains(entryBytes("Caption", hex("00000012") + "cr\xC3\xA9" "er une archive")));
    // Decoding reads the caption's bytes as UTF-8 and gives back the accented text.
    EXPECT_EQ(FindEntry(DecodeRecord(button, "PushButton"), "Caption")->s, QString::fromUtf8("créer une archive"));

    // Four tabs separated by CR, the last holding a two-byte é, must come back unchanged.
    const QString tabs = QString::fromUtf8("Terminal\rImages\rPlanche contact\rEditeur hexadécimal");
    const QByteArray panel = tabPanelRecord("TabPanel1", 434, 32, 426, 477, "LTRB", 0, tabs).bytes();
    const QString decoded = FindEntry(DecodeRecord(panel, "TabPanel"), "TabDefinition")->s;
    EXPECT_EQ(decoded, tabs);
    // The accent sits in the final tab, so a wrong split on CR or a wrong decode of the last bytes
    // shows up here.
    EXPECT_EQ(decoded.split('\r').last(), QString::fromUtf8("Editeur hexad\xC3\xA9" "cimal"));
}

TEST(Records, ListRecordIsHundredsOfBytesAndRoundTrips)
{
    const RecordBuilder design = listboxRecord();
    const QByteArray bytes = design.bytes();
    // Well over 600 bytes, so the record's size does not fit in a 16-bit count either.
    EXPECT_GT(bytes.size(), 600);
    const PropRecord decoded = DecodeRecord(bytes, "Listbox");
    ASSERT_EQ(decoded.size(), design.entries().size());
    for (size_t k = 0; k < decoded.size(); ++k) {
        const auto& a = decoded[k];
        const auto& b = design.entries()[k];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.i, b.i);
        EXPECT_EQ(a.b, b.b);
        EXPECT_EQ(a.c, b.c);
        EXPECT_EQ(a.s, b.s);
    }
    // Re-encoding the decoded entries gives back the very same bytes, with the same order and the
    // same value forms.
    EXPECT_EQ(EncodeRecord(decoded), bytes);
    EXPECT_EQ(FindEntry(decoded, "HeadingIndex")->i, -1);
    EXPECT_EQ(FindEntry(decoded, "_ScrollWidth")->i, -1);
}

TEST(Records, ValuesAtTheEdgesOfTheirTypes)
{
    // 70000 bytes of text give the count 0x00011170, which needs the third byte of the count.
    const QString longText(70000, QChar('x'));
    const QByteArray bytes = RecordBuilder("EditField")
                                 .Int("Index", INT_MIN)
                                 .Int("Left", INT_MAX)
                                 .Int("Top", -1)
                                 .Col("BackColor", Color(0xD5ECAE))
                                 .Col("TextColor", Color(0xFFFFFF))
                                 .Str("Text", longText)
                                 .bytes();
    // INT_MIN is written as 80000000 and -1 as FFFFFFFF, the two's-complement bytes.
    EXPECT_TRUE(bytes.startsWith(entryBytes("Index", hex("80000000"))));
    EXPECT_TRUE(bytes.contains(entryBytes("Left", hex("7FFFFFFF"))));
    EXPECT_TRUE(bytes.contains(entryBytes("Top", hex("FFFFFFFF"))));
    EXPECT_TRUE(bytes.contains(entryBytes("BackColor", hex("D5ECAE"))));
    // A text longer than 65535 bytes needs all four bytes of its count.
    EXPECT_TRUE(bytes.contains(entryBytes("Text", hex("00011170"))));

    const PropRecord r = DecodeRecord(bytes, "EditField");
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].i, INT_MIN);
    EXPECT_EQ(r[1].i, INT_MAX);
    EXPECT_EQ(r[2].i, -1);
    EXPECT_EQ(r[3].c, Color(0xD5ECAE));
    EXPECT_EQ(r[4].c, Color(0xFFFFFF));
    EXPECT_EQ(r[5].s, longText);
}

TEST(Records, LineBreaksTravelAsCarriageReturns)
{
    // LF, CR LF and CR each become one CR, so the 8 characters "a\nb\r\nc\rd" are carried as the 7
    // bytes "a\rb\rc\rd".
    const RecordBuilder r = RecordBuilder("TabPanel").Str("TabDefinition", "a\nb\r\nc\rd");
    EXPECT_EQ(r.bytes(), entryBytes("TabDefinition", hex("00000007") + "a\rb\rc\rd"));
    // The builder keeps the converted text, not the text it was given.
    EXPECT_EQ(r.entries().front().s, QString("a\rb\rc\rd"));
    EXPECT_EQ(DecodeRecord(r.bytes(), "TabPanel").front().s, QString("a\rb\rc\rd"));
}

// U+FEFF at the start of a text is a character of it, not a byte-order mark:
// it is read, built and written like any other.
TEST(Records, TextBeginningWithUFeffComesBackWhole)
{
    const QChar feff(0xFEFF);
    for (const QString& text : {QString(feff), feff + QString("x"), QString("x") + feff}) {
        // The count starts as zero and is patched below once the UTF-8 length is known.
        const QByteArray bytes = entryBytes("Text", hex("00000000") + text.toUtf8());
        QByteArray counted = bytes;
        // "Text " fills bytes 0 to 4 and the count bytes 5 to 8, so byte 8 is the count's low
        // byte. That is enough here, since each text is under 256 bytes; U+FEFF alone, for
        // instance, is 3 bytes.
        counted[8] = char(text.toUtf8().size());
        const PropRecord r = DecodeRecord(counted, "StaticText");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].s, text);
        EXPECT_EQ(EncodeRecord(r), counted);

        const RecordBuilder built = RecordBuilder("StaticText").Str("Text", text);
        EXPECT_EQ(built.entries().front().s, text);
        EXPECT_EQ(built.bytes(), counted);
    }
}

TEST(Records, EntriesComeInAnyOrderAndDecodeInRecordOrder)
{
    // Name comes last here, and the decoder accepts that, since it requires no order among
    // entries.
    const QByteArray nameLast = RecordBuilder("StaticText").Int("Left", 5).Str("Text", "x").Str("Name", "S").bytes();
    const PropRecord r = DecodeRecord(nameLast, "StaticText");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].name, QByteArray("Left"));
    EXPECT_EQ(r[2].name, QByteArray("Name"));
    // Empty bytes are an empty record, with no entry to check against the class.
    EXPECT_TRUE(DecodeRecord(QByteArray(), "Window").empty());
}

TEST(Records, PropertyTypeByNameWithTheValueException)
{
    struct Case {
        const char* name;
        const char* cls;
        // nullopt means the name is no property of that class.
        std::optional<PropType> type;
    };
    // Names are matched exactly: "width" and "Colour" are unknown, while "ScrollBarVertical" and
    // "ScrollbarVertical" are both known Booleans. Value alone changes type with the class, and
    // Window and EditField have none.
    const Case cases[] = {
        {"Value", "TabPanel", PropType::Int32},
        {"Value", "ScrollBar", PropType::Int32},
        {"Value", "BevelButton", PropType::Boolean},
        {"Value", "CheckBox", PropType::Boolean},
        {"Value", "RadioButton", PropType::Boolean},
        {"Value", "Window", std::nullopt},
        {"Value", "EditField", std::nullopt},
        {"ScrollBarVertical", "Listbox", PropType::Boolean},
        {"ScrollbarVertical", "EditField", PropType::Boolean},
        {"_ScrollOffset", "Listbox", PropType::Int32},
        {"MacProcID", "Window", PropType::Int32},
        {"TopLeftColor", "Rectangle", PropType::Color},
        {"InitialParent", "Canvas", PropType::String},
        {"Width", "AnyClass", PropType::Int32},
        {"width", "Window", std::nullopt},
        {"Colour", "Window", std::nullopt},
        {"", "Window", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::PropertyType(c.name, c.cls), c.type) << c.name << " in " << c.cls;
}

TEST(Records, MalformedBytesAreRejected)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* cls;
    };
    // Each case breaks one rule of the byte form or of the property table, and each must throw
    // RecordFormatError rather than yield a partial record.
    const Case cases[] = {
        {"no blank after the name", QByteArray("Width") + hex("00000368"), "Window"},
        {"name runs to the end", QByteArray("Width"), "Window"},
        {"name begins with a digit", QByteArray("9Width ") + hex("00000368"), "Window"},
        {"name begins with a blank", QByteArray(" Width ") + hex("00000368"), "Window"},
        {"Int32 cut short", QByteArray("Width ") + hex("000003"), "Window"},
        {"Color cut short", QByteArray("BackColor ") + hex("3333"), "Window"},
        {"Boolean missing", QByteArray("Visible "), "Window"},
        {"Boolean neither 0 nor 1", QByteArray("Visible ") + hex("02"), "Window"},
        {"String count cut short", QByteArray("Title ") + hex("0000"), "Window"},
        {"String longer than the record", QByteArray("Title ") + hex("00000005") + "Pell", "Window"},
        {"String count near 4 GB", QByteArray("Title ") + hex("FFFFFFFF") + "P", "Window"},
        {"String not UTF-8", QByteArray("Title ") + hex("00000002") + hex("C328"), "Window"},
        {"String with a line feed", QByteArray("Title ") + hex("00000003") + "a\nb", "Window"},
        {"String with CR LF", QByteArray("Title ") + hex("00000002") + "\r\n", "Window"},
        {"unknown property", QByteArray("Colour ") + hex("333333"), "Window"},
        {"Value of a class without one", QByteArray("Value ") + hex("01"), "Window"},
        {"property given twice", QByteArray("Width ") + hex("00000001") + "Width " + hex("00000002"), "Window"},
        {"Value by the wrong class", QByteArray("Value ") + hex("01"), "TabPanel"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(DecodeRecord(c.bytes, c.cls), RecordFormatError) << c.what;
}

TEST(Records, BuilderRefusesEntriesTheFormatCannotCarry)
{
    // Visible is a Boolean, so adding it as an Int32 is refused.
    EXPECT_THROW(RecordBuilder("Window").Int("Visible", 1), RecordFormatError);
    // A misspelled name is no known property.
    EXPECT_THROW(RecordBuilder("Window").Str("Widht", "x"), RecordFormatError);
    // TabPanel's Value is an Int32, CheckBox's a Boolean; each refuses the other type.
    EXPECT_THROW(RecordBuilder("TabPanel").Bool("Value", true), RecordFormatError);
    EXPECT_THROW(RecordBuilder("CheckBox").Int("Value", 1), RecordFormatError);
    // A second Width in one record is refused, as decoding refuses it too.
    EXPECT_THROW(RecordBuilder("Window").Int("Width", 1).Int("Width", 2), RecordFormatError);
    EXPECT_NO_THROW(RecordBuilder("CheckBox").Bool("Value", true));

    // The name holds a blank, which would end the name early in the byte form, so EncodeRecord
    // refuses it.
    fw::PropEntry bad;
    bad.name = "Bad Name";
    EXPECT_THROW(EncodeRecord({bad}), RecordFormatError);
}

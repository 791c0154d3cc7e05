#include "mainwindow/windowtest.h"

#include "app/menubar1.h"
#include "framework/streams.h"
#include "framework/text.h"
#include "framework/textview.h"
#include "tools/byteview.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace windowtest;

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

QByteArray Counting(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(i & 0xFF));
    return b;
}

// The view as the byte-at-a-time description reads, kept naive on purpose.
QString NaiveHex(const QByteArray& bytes, int code)
{
    const QString s = fw::Chr(code);
    QString out;
    for (int i = 0; i < bytes.size(); ++i) {
        QString h = fw::Hex(static_cast<unsigned char>(bytes[i]));
        if (h.size() == 1)
            h = "0" + h;
        out += h + s;
        const int inLine = i % 16;
        if (inLine == 7 || inLine == 15)
            out += s + s + s;
        if (inLine == 15)
            out += fw::EndOfLine();
    }
    return out;
}

} // namespace

// --- formatting ---------------------------------------------------------------

TEST(CharacterText, EachByteShowsAsItselfOrAFullStop)
{
    EXPECT_EQ(byteview::CharacterText(QByteArray()), QString());
    EXPECT_EQ(byteview::CharacterText(Bytes({65, 9, 128})), QStringLiteral("A.."));
    // Line ends are bytes like any other: no line breaks are added.
    EXPECT_EQ(byteview::CharacterText(QByteArray("a\r\nb\n")), QStringLiteral("a..b."));

    const QString all = byteview::CharacterText(Counting(256));
    ASSERT_EQ(all.size(), 256);
    for (int c = 0; c < 256; ++c) {
        const QChar expected = (c >= 32 && c <= 127) ? QChar(c) : QChar('.');
        EXPECT_EQ(all[c], expected) << "byte " << c;
    }
}

TEST(HexText, LinesGroupsAndSeparators)
{
    const struct {
        const char* what;
        QByteArray bytes;
        int code;
        QString expected;
    } cases[] = {
        {"empty file", QByteArray(), 32, QString()},
        {"three bytes, no line end", Bytes({65, 9, 128}), '|', "41|09|80|"},
        {"one byte", Bytes({0}), '|', "00|"},
        {"first group closed", Counting(8), '|', "00|01|02|03|04|05|06|07||||"},
        {"nine bytes", Counting(9), '|', "00|01|02|03|04|05|06|07||||08|"},
        {"one complete line", Counting(16), '|',
         "00|01|02|03|04|05|06|07||||08|09|0A|0B|0C|0D|0E|0F||||\n"},
        {"a line and one byte", Counting(17), '|',
         "00|01|02|03|04|05|06|07||||08|09|0A|0B|0C|0D|0E|0F||||\n10|"},
        {"high bytes two upper-case digits", Bytes({255, 171, 16}), ' ', "FF AB 10 "},
        {"code naming no character: no separator", Counting(17), 0xD800,
         "0001020304050607" "08090A0B0C0D0E0F\n10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(byteview::HexText(c.bytes, c.code), c.expected) << c.what;
}

TEST(HexText, SeparatorOfCodeZeroAndBeyondTheBasicPlane)
{
    const QString nul = byteview::HexText(Bytes({65, 66}), 0);
    ASSERT_EQ(nul.size(), 6);
    EXPECT_EQ(nul, QString("41") + QChar(0) + "42" + QChar(0));

    // A code above U+FFFF is one character of two UTF-16 units.
    const QString emoji = fw::Chr(0x1F600);
    ASSERT_EQ(emoji.size(), 2);
    EXPECT_EQ(byteview::HexText(Bytes({1}), 0x1F600), "01" + emoji);
}

TEST(HexText, MatchesTheByteAtATimeReadingForEveryLengthAndSeparator)
{
    // All 256 byte values, lengths across the group and line boundaries, and
    // separators of zero, one and two units.
    for (int code : {0, 32, 46, 0xE9, 0xD800, 0x1F600}) {
        for (int n : {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 255, 256, 257}) {
            const QByteArray bytes = Counting(n);
            EXPECT_EQ(byteview::HexText(bytes, code), NaiveHex(bytes, code)) << "code " << code << " n " << n;
        }
    }
}

TEST(ByteviewReadAll, ReadsEveryByteFromTheStream)
{
    testsupport::TempDir dir;
    QByteArray big = Counting(3 * 1024 * 1024 + 5); // past the stream's buffer and the read chunk
    const QString path = dir.writeFile("big.bin", big);
    fw::BinaryStreamPtr s = fw::BinaryStream::Open(fw::EncodeBytes(path));
    ASSERT_TRUE(s);
    EXPECT_EQ(byteview::ReadAll(*s), big);

    const QString empty = dir.writeFile("empty", QByteArray());
    fw::BinaryStreamPtr e = fw::BinaryStream::Open(fw::EncodeBytes(empty));
    ASSERT_TRUE(e);
    EXPECT_TRUE(byteview::ReadAll(*e).isEmpty());
}

// --- the buttons on the real main window --------------------------------------

class ByteViewWindowTest : public MainWindowTest {
protected:
    void Click(const char* button)
    {
        fw::BevelButton& b = C<fw::BevelButton>(button);
        ASSERT_TRUE(b.isVisible()) << button;
        QToolButton* inner = b.findChild<QToolButton*>();
        ASSERT_NE(inner, nullptr);
        QTest::mouseClick(inner, Qt::LeftButton);
    }
    QString Texte() { return C<fw::EditField>("EditFieldTexte").Text(); }
    QString Hexa() { return C<fw::EditField>("EditFieldHexadecimal").Text(); }
    void SetSource(const QString& path) { C<fw::EditField>("EditFieldElementChoisiSource").SetText(path); }
    void ShowPage(int page) { C<fw::TabPanel>("TabPanel1").SetValue(page); }

    testsupport::TempDir files;
};

TEST_F(ByteViewWindowTest, ButtonsFillTheirViewsFromTheSourceFile)
{
    Open();
    ShowPage(3);
    EXPECT_EQ(C<fw::BevelButton>("BevelButton17").Caption(), QStringLiteral("ASCII"));
    EXPECT_EQ(C<fw::BevelButton>("BevelButton18").Caption(), QStringLiteral("HEXA"));
    EXPECT_EQ(C<fw::BevelButton>("BevelButtonTestEspace").Caption(), QStringLiteral("+1"));

    // An accented name, so the path goes through the colon form intact.
    SetSource(files.writeFile("données été.bin", Bytes({65, 9, 128})));
    Click("BevelButton17");
    EXPECT_EQ(Texte(), QStringLiteral("A.."));
    EXPECT_EQ(Hexa(), QString()); // each button fills its own view only
    Click("BevelButton18");
    EXPECT_EQ(Hexa(), QString("41") + QChar(0) + "09" + QChar(0) + "80" + QChar(0));

    SetSource(files.writeFile("empty", QByteArray()));
    Click("BevelButton17");
    Click("BevelButton18");
    EXPECT_EQ(Texte(), QString());
    EXPECT_EQ(Hexa(), QString());
}

// A backslash is part of the name: each file shows its own bytes, never its
// neighbour's spelled without it.
TEST_F(ByteViewWindowTest, ANameWithABackslashShowsItsOwnBytes)
{
    Open();
    ShowPage(3);
    files.writeFile("ab", QByteArray("neighbour"));
    const QString own = files.writeFile("a\\b", QByteArray("own"));
    SetSource(own);
    Click("BevelButton17");
    Click("BevelButton18");
    EXPECT_EQ(Texte(), QStringLiteral("own"));
    EXPECT_EQ(Hexa(), byteview::HexText(QByteArray("own"), 0));
}

// A file of several megabytes: each view holds exactly its bytes' text, its
// first, middle and last lines show it, and the Edit menu's Select All and
// Copy, the keys and the scroll bar reach all of it.
TEST_F(ByteViewWindowTest, AMultiMegabyteFileShowsItsWholeTextInBothViews)
{
    Open();
    ShowPage(3);
    QByteArray bytes(5 * 1024 * 1024 + 7, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char& b : bytes)
        b = char(gen.bounded(256));
    SetSource(files.writeFile("big.bin", bytes));
    Click("BevelButton17");
    Click("BevelButton18");

    const struct {
        const char* field;
        QString expected;
    } views[] = {
        {"EditFieldTexte", byteview::CharacterText(bytes)},
        {"EditFieldHexadecimal", byteview::HexText(bytes, 0)},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.field);
        fw::EditField& field = C<fw::EditField>(v.field);
        ASSERT_EQ(field.Text().size(), v.expected.size());
        EXPECT_TRUE(field.Text() == v.expected);
        fw::TextView* view = field.textView();
        ASSERT_NE(view, nullptr);
        for (const int line : {0, view->lineCount() / 2, view->lineCount() - 1}) {
            qsizetype end = 0;
            const qsizetype start = view->lineStart(line, &end);
            EXPECT_GT(end, start) << line;
            EXPECT_TRUE(v.expected.mid(start, end - start) == field.Text().mid(start, end - start)) << line;
            EXPECT_EQ(view->lineOf(start), line);
        }

        // Ctrl+End shows the last line; the Edit menu selects and copies the real text.
        Open().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Open()));
        view->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(field.SelStart(), v.expected.size());
        EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        EXPECT_EQ(field.ScrollPosition(), view->lineCount() - view->verticalScrollBar()->pageStep());
        fw::DispatchMenuItem(*MenuBar1::Shared().FindItem("EditSelectAll"));
        EXPECT_EQ(field.SelStart(), 0);
        EXPECT_EQ(field.SelLength(), v.expected.size());
        QApplication::clipboard()->clear();
        fw::DispatchMenuItem(*MenuBar1::Shared().FindItem("EditCopy"));
        EXPECT_TRUE(QApplication::clipboard()->text() == v.expected);
        // A part chosen by position reads back as the text's own characters.
        field.SetSelStart(1000);
        field.SetSelLength(50);
        EXPECT_EQ(field.SelText(), v.expected.mid(1000, 50));
    }
}

// A file too large for a view leaves its text and says so; nothing is read.
TEST_F(ByteViewWindowTest, AFileTooLargeForAViewIsRefusedWithAMessage)
{
    Open();
    ShowPage(3);
    Globals::LangueCompilation = QStringLiteral("english");
    C<fw::EditField>("EditFieldTexte").SetText("kept");
    C<fw::EditField>("EditFieldHexadecimal").SetText("kept too");
    // Sparse: it takes no room on the disk.
    QFile huge(files.filePath("huge.img"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(byteview::kMaxViewUnits + 1));
    huge.close();
    SetSource(huge.fileName());
    Click("BevelButton17");
    Click("BevelButton18");
    EXPECT_EQ(Texte(), QStringLiteral("kept"));
    EXPECT_EQ(Hexa(), QStringLiteral("kept too"));
    EXPECT_EQ(Messages().messages, QStringList(2, QStringLiteral("This file is too large for this view.")));

    // The limit holds for a stream that grows past what its length said.
    testsupport::TempDir small;
    const QString path = small.writeFile("f", QByteArray(100, 'x'));
    fw::BinaryStreamPtr s = fw::BinaryStream::Open(fw::EncodeBytes(path));
    ASSERT_TRUE(s);
    EXPECT_FALSE(byteview::CharacterTextOf(*s, 99).has_value());
    s = fw::BinaryStream::Open(fw::EncodeBytes(path));
    EXPECT_EQ(byteview::CharacterTextOf(*s, 100), QString(100, QChar('x')));
}

TEST_F(ByteViewWindowTest, SeparatorButtonCountsAndHexaUsesItOnTheNextPress)
{
    Open();
    ShowPage(3);
    SetSource(files.writeFile("two", Bytes({0xCA, 0xFE})));
    Click("BevelButton18");
    const QString before = Hexa();

    for (int i = 0; i < 32; ++i)
        Click("BevelButtonTestEspace");
    EXPECT_EQ(Globals::TestEspace, 32);
    EXPECT_EQ(C<fw::BevelButton>("BevelButtonTestEspace").Caption(), QStringLiteral("32"));
    EXPECT_EQ(Hexa(), before); // the view waits for the next press

    Click("BevelButton18");
    EXPECT_EQ(Hexa(), QStringLiteral("CA FE "));
}

TEST_F(ByteViewWindowTest, NothingChangesOffThePageOrWithoutAReadableFile)
{
    Open();
    C<fw::EditField>("EditFieldTexte").SetText("kept");
    C<fw::EditField>("EditFieldHexadecimal").SetText("kept too");
    SetSource(files.writeFile("file", QByteArray("abc")));

    // The buttons live on page 3 only; a press that reaches the handlers on
    // another page changes nothing.
    for (int page : {0, 1, 2}) {
        ShowPage(page);
        Messages().messages.clear(); // what the page change itself says is not ours
        EXPECT_FALSE(C<fw::BevelButton>("BevelButton17").isVisible()) << page;
        EXPECT_FALSE(C<fw::BevelButton>("BevelButton18").isVisible()) << page;
        Open().BevelButton17_Action();
        Open().BevelButton18_Action();
        EXPECT_EQ(Texte(), QStringLiteral("kept"));
        EXPECT_EQ(Hexa(), QStringLiteral("kept too"));
        EXPECT_TRUE(Messages().messages.isEmpty()) << page;
    }

    ShowPage(3);
    for (const QString& source : {files.path() + "/", files.filePath("gone"), QString()}) {
        SetSource(source);
        Click("BevelButton17");
        Click("BevelButton18");
        EXPECT_EQ(Texte(), QStringLiteral("kept")) << source.toStdString();
        EXPECT_EQ(Hexa(), QStringLiteral("kept too")) << source.toStdString();
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
}

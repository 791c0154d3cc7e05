#include "mainwindow/windowtest.h"
#include "support/hangbound.h"
#include "support/peakmemory.h"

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
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>
#include <map>

using namespace windowtest;

// Readable failures for texts, kept short.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.left(300).toStdString() << (s.size() > 300 ? "...\"" : "\"") << " (" << s.size() << " units)";
}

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

// Units of a complete hexadecimal line with this separator, its line end included.
qint64 PerLine(int code)
{
    const qint64 sep = fw::Chr(code).size();
    return 16 * (2 + sep) + 6 * sep + 1;
}

// A file of any size made of zeros but for a few runs of bytes, on the disk
// as a sparse file.
struct SparseFile {
    QString path;
    qint64 size = 0;
    std::map<qint64, QByteArray> runs;

    QByteArray BytesAt(qint64 offset, qint64 count) const
    {
        QByteArray bytes(count, '\0');
        for (const auto& [at, run] : runs)
            for (qint64 i = 0; i < run.size(); ++i)
                if (at + i >= offset && at + i < offset + count)
                    bytes[qsizetype(at + i - offset)] = run[qsizetype(i)];
        return bytes;
    }
    // The views' texts of units [from, to), as the formatters make them.
    QString Characters(qint64 from, qint64 to) const { return byteview::CharacterText(BytesAt(from, to - from)); }
    QString Hex(int code, qint64 from, qint64 to, qint64 bytes = -1) const
    {
        if (bytes < 0)
            bytes = size;
        const qint64 perLine = PerLine(code);
        const qint64 first = from / perLine;
        const qint64 last = (to - 1) / perLine;
        const qint64 a = first * 16;
        const qint64 b = std::min((last + 1) * 16, bytes);
        return byteview::HexText(BytesAt(a, b - a), code).mid(qsizetype(from - first * perLine), qsizetype(to - from));
    }
    // False when the file system takes no file of that size.
    bool Make() const
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool ok = ::ftruncate(fd, off_t(size)) == 0;
        for (const auto& [at, run] : runs)
            ok = ok && ::pwrite(fd, run.constData(), size_t(run.size()), off_t(at)) == run.size();
        ::close(fd);
        return ok;
    }
};

QByteArray Random(int n, quint32 seed)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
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


// --- the views' sources: the file read a part at a time -------------------------

namespace {

// Bytes in memory standing for a file; it can be shortened as a file is.
class MemoryReader : public byteview::ByteReader {
public:
    explicit MemoryReader(QByteArray bytes) : bytes_(std::move(bytes)), length_(bytes_.size()) {}
    qint64 Length() const override { return length_; }
    qint64 LengthNow() const override { return bytes_.size(); }
    QByteArray ReadAt(qint64 offset, qint64 count) override
    {
        return offset >= bytes_.size() ? QByteArray() : bytes_.mid(qsizetype(offset), qsizetype(count));
    }
    QByteArray bytes_;

private:
    qint64 length_;
};

// A file of any size whose byte at offset i is a function of i: what a file
// system that takes no such file would hold.
class PatternReader : public byteview::ByteReader {
public:
    explicit PatternReader(qint64 size) : size_(size) {}
    static char At(qint64 i) { return char((i ^ (i >> 8) ^ (i >> 40) ^ (i >> 61)) & 0xFF); }
    static QByteArray Bytes(qint64 offset, qint64 count)
    {
        QByteArray b(qsizetype(count), Qt::Uninitialized);
        for (qint64 i = 0; i < count; ++i)
            b[qsizetype(i)] = At(offset + i);
        return b;
    }
    qint64 Length() const override { return size_; }
    qint64 LengthNow() const override { return size_; }
    QByteArray ReadAt(qint64 offset, qint64 count) override
    {
        return offset >= size_ ? QByteArray() : Bytes(offset, std::min(count, size_ - offset));
    }

private:
    qint64 size_;
};

QString Read(const fw::TextSource& source, qint64 start, qint64 count)
{
    QString out(qsizetype(count), Qt::Uninitialized);
    source.read(start, count, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

} // namespace

// Any part of a view's text, read on its own, is that part of the whole text:
// across the sources' reads, at a partial last line, with separators of zero,
// one and two units.
TEST(ByteSources, EveryPartReadsAsTheWholeTextDoes)
{
    constexpr qint64 kBlock = 256 * 1024; // the sources' read
    for (const qint64 size : {qint64(0), qint64(1), qint64(17), kBlock + 5, 3 * kBlock + 16 * 7 + 9}) {
        const QByteArray bytes = Random(int(size), quint32(size));
        const QString characters = byteview::CharacterText(bytes);
        byteview::CharacterSource charSource(std::make_unique<MemoryReader>(bytes));
        ASSERT_EQ(charSource.length(), size);
        for (const int code : {0, 32, 0xD800, 0x1F600}) {
            SCOPED_TRACE(code);
            const QString hex = byteview::HexText(bytes, code);
            byteview::HexSource hexSource(std::make_unique<MemoryReader>(bytes), fw::Chr(code));
            ASSERT_EQ(hexSource.length(), hex.size()) << size;
            EXPECT_EQ(hexSource.BytesShown(), size);
            const qint64 hexBlock = kBlock / 16 * PerLine(code);
            QRandomGenerator gen(quint32(size + code));
            std::vector<std::pair<qint64, qint64>> ranges = {{0, hex.size()}};
            for (const qint64 edge : {hexBlock, 2 * hexBlock, qint64(hex.size()) - 3})
                if (edge > 10 && edge + 10 <= hex.size())
                    ranges.push_back({edge - 10, 20});
            for (int k = 0; k < 40 && hex.size() > 0; ++k) {
                const qint64 start = gen.bounded(qint64(hex.size()));
                ranges.push_back({start, gen.bounded(std::min<qint64>(hex.size() - start, 3000)) + 1});
            }
            for (const auto& [start, count] : ranges)
                EXPECT_TRUE(Read(hexSource, start, count) == hex.mid(start, count)) << size << " " << start << " " << count;
        }
        for (const qint64 start : {qint64(0), kBlock - 3, size / 2})
            if (start < size) {
                const qint64 count = std::min<qint64>(size - start, kBlock + 100);
                EXPECT_TRUE(Read(charSource, start, count) == characters.mid(start, count)) << size << " " << start;
            }
    }
}

// A file shortened after it was opened: the text ends where the file now
// ends, and what was asked past it reads as blanks.
TEST(ByteSources, AFileShortenedMeanwhileEndsTheText)
{
    const QByteArray bytes = Random(1000, 3);
    auto shrinking = std::make_unique<MemoryReader>(bytes);
    MemoryReader* reader = shrinking.get();
    byteview::HexSource hex(std::move(shrinking), QStringLiteral(" "));
    const qint64 before = hex.length();
    reader->bytes_.truncate(100);
    EXPECT_EQ(hex.length(), before); // not known until read
    const QString tail = Read(hex, before - 60, 60);
    EXPECT_EQ(tail, QString(60, QChar(' ')));
    EXPECT_EQ(hex.length(), byteview::HexLength(100, 1));
    EXPECT_EQ(Read(hex, 0, hex.length()), byteview::HexText(bytes.left(100), ' '));

    auto shrinking2 = std::make_unique<MemoryReader>(bytes);
    reader = shrinking2.get();
    byteview::CharacterSource characters(std::move(shrinking2));
    reader->bytes_.truncate(10);
    EXPECT_EQ(Read(characters, 0, 20), byteview::CharacterText(bytes.left(10)) + QString(10, QChar(' ')));
    EXPECT_EQ(characters.length(), 10);
}

// A file whose size reads 0 (/proc/self/cmdline here, its bytes fixed for the
// run) is read at once to its end, keeping up to the bound: a file of exactly
// the bound is whole, one byte more is cut and says so. An empty file is
// simply empty.
TEST(ByteSources, AFileWhoseSizeReadsZeroIsReadAtOnceUpToTheBound)
{
    const QByteArray path = "/proc/self/cmdline";
    QFile reference(QString::fromLatin1(path));
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    const QByteArray bytes = reference.readAll();
    const qint64 n = bytes.size();
    ASSERT_GT(n, 4);
    struct Case {
        qint64 bound;
        qint64 kept;
        bool cut;
    };
    for (const Case& c : {Case{fw::kOutputBound, n, false}, Case{n, n, false}, Case{n - 1, n - 1, true},
                          Case{3, 3, true}, Case{0, 0, true}}) {
        SCOPED_TRACE(c.bound);
        std::unique_ptr<byteview::ByteReader> reader = byteview::StreamReader(fw::BinaryStream::Open(path), c.bound);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->Length(), c.kept);
        EXPECT_EQ(reader->Cut(), c.cut);
        EXPECT_EQ(reader->ReadAt(0, n + 10), bytes.left(c.kept));
        EXPECT_EQ(reader->ReadAt(1, 2), bytes.left(c.kept).mid(1, 2));
        byteview::CharacterSource characters(byteview::StreamReader(fw::BinaryStream::Open(path), c.bound));
        EXPECT_EQ(Read(characters, 0, characters.length()), byteview::CharacterText(bytes.left(c.kept)));
        EXPECT_EQ(characters.Partial(), c.cut);
        byteview::HexSource hex(byteview::StreamReader(fw::BinaryStream::Open(path), c.bound), QStringLiteral(" "));
        EXPECT_EQ(Read(hex, 0, hex.length()), byteview::HexText(bytes.left(c.kept), ' '));
        EXPECT_EQ(hex.Partial(), c.cut);
        EXPECT_EQ(hex.BytesShown(), c.kept);
    }

    testsupport::TempDir dir;
    std::unique_ptr<byteview::ByteReader> empty
        = byteview::StreamReader(fw::BinaryStream::Open(fw::EncodeBytes(dir.writeFile("empty", QByteArray()))), 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Length(), 0);
    EXPECT_FALSE(empty->Cut());
}

// The hexadecimal text's length is counted in 64 bits and checked: past
// what 64 bits count, it says so rather than wrapping round.
TEST(HexLength, CountedInSixtyFourBitsAndChecked)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const struct {
        qint64 size;
        qint64 separatorUnits;
        std::optional<qint64> length;
    } cases[] = {
        {0, 1, 0},
        {8, 1, 27},
        {17, 1, 58},
        {16, 0, 33},
        {16, 2, 77},
        {qint64(1) << 40, 1, (qint64(1) << 36) * 55},
        {qint64(1) << 40, 2, (qint64(1) << 36) * 77},
        {kMax / 55 * 16, 1, kMax / 55 * 55},
        {kMax / 55 * 16 + 16, 1, std::nullopt},
        {qint64(1) << 62, 0, std::nullopt},
        {qint64(1) << 62, 1, std::nullopt},
        {kMax, 1, std::nullopt},
        {kMax, 2, std::nullopt},
        {-1, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(byteview::HexLength(c.size, c.separatorUnits), c.length) << c.size << " " << c.separatorUnits;
}

// Files of 2^40, 2^62 and 2^63 - 1 bytes, whatever the disk takes: the
// character view covers every byte; the hexadecimal one every byte up to
// where its text would pass 64-bit positions, in whole lines; the ends read right.
TEST(ByteSources, SizesUpToTheLargestFile)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    for (const qint64 size : {qint64(1) << 40, qint64(1) << 62, kMax}) {
        SCOPED_TRACE(size);
        byteview::CharacterSource characters(std::make_unique<PatternReader>(size));
        ASSERT_EQ(characters.length(), size);
        EXPECT_EQ(Read(characters, size - 100, 100), byteview::CharacterText(PatternReader::Bytes(size - 100, 100)));
        EXPECT_EQ(Read(characters, 0, 100), byteview::CharacterText(PatternReader::Bytes(0, 100)));

        byteview::HexSource hex(std::make_unique<PatternReader>(size), fw::Chr(0));
        EXPECT_EQ(hex.FileBytes(), size);
        const qint64 shown = size == (qint64(1) << 40) ? size : kMax / 55 * 16;
        EXPECT_EQ(hex.BytesShown(), shown);
        ASSERT_EQ(hex.length(), shown / 16 * 55);
        EXPECT_EQ(Read(hex, hex.length() - 3 * 55, 3 * 55), byteview::HexText(PatternReader::Bytes(shown - 48, 48), 0));
        EXPECT_EQ(Read(hex, 0, 55), byteview::HexText(PatternReader::Bytes(0, 16), 0));

        // Shown in a view: its end is reached at once.
        fw::TextView view;
        view.resize(200, 300);
        view.setSource(std::make_shared<byteview::HexSource>(std::make_unique<PatternReader>(size), fw::Chr(0)));
        view.setSelection(0, view.length());
        EXPECT_EQ(view.selectionEnd(), hex.length());
        const qint64 last = view.lineBefore(view.lineStartOf(view.length()));
        EXPECT_EQ(view.textRange(last, view.length()), Read(hex, last, hex.length() - last));
    }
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
    // The first line and the last lines of a view, reached by the keys and
    // selected as the user does, hold the text's own start and end; the last
    // line alone (empty after a final line end) goes to *last.
    void ExpectFirstAndLastLines(fw::EditField& field, qint64 length,
                                 const std::function<QString(qint64, qint64)>& text, QString* last = nullptr)
    {
        fw::TextView* view = field.textView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        const QString first = field.SelText();
        ASSERT_GT(first.size(), 8);
        EXPECT_EQ(first, text(0, first.size()));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view->position(), length);
        QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
        const QString lastLine = field.SelText();
        EXPECT_EQ(lastLine, text(length - lastLine.size(), length));
        if (last)
            *last = lastLine;
        QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
        const QString lastLines = field.SelText();
        ASSERT_GT(lastLines.size(), lastLine.size() + 8);
        EXPECT_EQ(lastLines, text(length - lastLines.size(), length));
        EXPECT_FALSE(view->viewport()->grab().isNull());
    }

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
        const QString shown = field.Text();
        ASSERT_EQ(shown.size(), v.expected.size());
        EXPECT_TRUE(shown == v.expected);
        fw::TextView* view = field.textView();
        ASSERT_NE(view, nullptr);
        for (const qint64 line : {qint64(0), view->lineCount() / 2, view->lineCount() - 1}) {
            qint64 end = 0;
            const qint64 start = view->lineStart(line, &end);
            EXPECT_GT(end, start) << line;
            EXPECT_TRUE(v.expected.mid(start, end - start) == shown.mid(start, end - start)) << line;
            EXPECT_EQ(view->lineOf(start), line);
        }

        // Ctrl+End shows the last line; the Edit menu selects and copies the real text.
        Open().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Open(), testsupport::kHangMs));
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

// A file of 4 GiB in both views: the first and the last lines show its own
// bytes at once, a selection across the first megabyte's end copies them,
// Select All and Copy says the text is too long for the clipboard, and the
// memory taken stays far below the file's size.
TEST_F(ByteViewWindowTest, AFourGiBFileShowsItsFirstAndLastLinesInBothViews)
{
    Open();
    Globals::LangueCompilation = QStringLiteral("english"); // before the page change saves the settings
    ShowPage(3);
    SparseFile file;
    file.path = files.filePath("four.img");
    file.size = (qint64(4) << 30) + 5; // a last line of 5 bytes
    file.runs = {{0, QByteArray("Pellucine shows the bytes of any file, 4 GiB here. ") + Random(200, 1)},
                 {(1 << 20) - 600, Random(1200, 2)},
                 {file.size - 300, Random(290, 3) + "the end..."}};
    ASSERT_TRUE(file.Make());
    SetSource(file.path);
    const long before = testsupport::MarkPeakKb();
    Click("BevelButton17");
    Click("BevelButton18");
    EXPECT_TRUE(Messages().messages.isEmpty());

    const qint64 hexLength = file.size / 16 * PerLine(0) + 5 * 3;
    const struct {
        const char* field;
        qint64 length;
        qint64 megabyte; // where the text of the byte at 1 MiB starts
        std::function<QString(qint64, qint64)> text;
    } views[] = {
        {"EditFieldTexte", file.size, 1 << 20, [&](qint64 a, qint64 b) { return file.Characters(a, b); }},
        {"EditFieldHexadecimal", hexLength, (1 << 20) / 16 * PerLine(0),
         [&](qint64 a, qint64 b) { return file.Hex(0, a, b); }},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.field);
        fw::EditField& field = C<fw::EditField>(v.field);
        fw::TextView* view = field.textView();
        ASSERT_NE(view, nullptr);
        Open().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Open(), testsupport::kHangMs));
        QString last;
        ExpectFirstAndLastLines(field, v.length, v.text, &last);
        EXPECT_FALSE(last.isEmpty()); // neither text ends with a line end

        field.SetSelStart(int(v.megabyte - 500));
        field.SetSelLength(1000);
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), v.text(v.megabyte - 500, v.megabyte + 500));

        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
        EXPECT_EQ(Messages().messages,
                  QStringList(QStringLiteral("The selected text is too long for the clipboard (at most 134217728 characters).")));
        Messages().messages.clear();
    }
    EXPECT_LT(testsupport::StatusKb("VmHWM:") - before, 100 * 1024) << "kB";
}

// Files of 2^40, 2^62 and 2^63 - 1 bytes (sparse, where a file system here
// takes them): both views show the first and the last lines at once; the
// hexadecimal view, whose text would pass 64-bit positions past about 10^18
// bytes, shows whole lines up to there and says so.
TEST_F(ByteViewWindowTest, SizesUpToTheLargestFileShowInBothViews)
{
    Open();
    Globals::LangueCompilation = QStringLiteral("english");
    ShowPage(3);
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    QTemporaryDir memory(QStringLiteral("/dev/shm/pellucine-test-XXXXXX"));
    int made = 0;
    for (const qint64 size : {qint64(1) << 40, qint64(1) << 62, kMax}) {
        SCOPED_TRACE(size);
        SparseFile file;
        file.size = size;
        file.runs = {{0, Random(100, 4)}, {size - 100, Random(100, 5)}};
        file.path = files.filePath("sparse.img");
        if (!file.Make()) {
            QFile::remove(file.path);
            if (!memory.isValid())
                continue;
            file.path = memory.filePath(QStringLiteral("sparse.img"));
            if (!file.Make()) {
                QFile::remove(file.path);
                continue;
            }
        }
        ++made;
        SetSource(file.path);
        Messages().messages.clear();
        Click("BevelButton17");
        Click("BevelButton18");
        const qint64 shown = size == (qint64(1) << 40) ? size : kMax / 55 * 16;
        if (shown < size) {
            EXPECT_EQ(Messages().messages,
                      QStringList(QStringLiteral("This view shows the first %1 bytes of this file.").arg(shown)));
        } else {
            EXPECT_TRUE(Messages().messages.isEmpty());
        }
        const struct {
            const char* field;
            qint64 length;
            std::function<QString(qint64, qint64)> text;
        } views[] = {
            {"EditFieldTexte", size, [&](qint64 a, qint64 b) { return file.Characters(a, b); }},
            {"EditFieldHexadecimal", shown / 16 * 55, [&](qint64 a, qint64 b) { return file.Hex(0, a, b, shown); }},
        };
        for (const auto& v : views) {
            SCOPED_TRACE(v.field);
            ExpectFirstAndLastLines(C<fw::EditField>(v.field), v.length, v.text);
        }
        QFile::remove(file.path);
    }
    EXPECT_GE(made, 1); // 2^40 bytes fit any file system the suite runs on
}

// A file that changes while it shows: growing is not followed (the view
// shows the bytes it had), a truncated file ends the view where the file
// now ends, and a file replaced under its name keeps showing the one that
// was opened. Nothing breaks on the way.
TEST_F(ByteViewWindowTest, AFileChangedWhileShownNeverBreaksTheView)
{
    Open();
    ShowPage(3);
    // Sparse, and long enough that neither view has read all of it.
    SparseFile file;
    file.path = files.filePath("changing.bin");
    file.size = 100 * 1024 * 1024;
    file.runs = {{0, Random(1000, 6)}, {file.size - 100, Random(100, 7)}};
    ASSERT_TRUE(file.Make());
    const QString path = file.path;
    const QByteArray bytes = file.BytesAt(0, 1000);
    SetSource(path);
    Click("BevelButton17");
    Click("BevelButton18");
    fw::TextView* characters = C<fw::EditField>("EditFieldTexte").textView();
    fw::TextView* hex = C<fw::EditField>("EditFieldHexadecimal").textView();
    const qint64 hexLength = byteview::HexLength(file.size, 1).value();
    ASSERT_EQ(characters->length(), file.size);
    ASSERT_EQ(hex->length(), hexLength);

    {
        QFile grow(path);
        ASSERT_TRUE(grow.open(QIODevice::Append));
        grow.write(QByteArray(1000000, 'x'));
    }
    for (fw::TextView* view : {characters, hex}) {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    }
    EXPECT_EQ(characters->position(), file.size);
    EXPECT_EQ(hex->position(), hexLength);
    EXPECT_EQ(characters->textRange(file.size - 100, file.size), file.Characters(file.size - 100, file.size));

    ASSERT_TRUE(QFile::resize(path, 1000));
    for (fw::TextView* view : {characters, hex}) {
        // Somewhere not read yet: the view reads the file there and finds it shorter.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
        EXPECT_FALSE(view->viewport()->grab().isNull());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return characters->length() == 1000 && hex->length() < hexLength; }, testsupport::kHangMs));
    EXPECT_EQ(hex->length(), byteview::HexLength(1000, 1).value());
    characters->selectAll();
    EXPECT_EQ(characters->selectedText(), byteview::CharacterText(bytes.left(1000)));
    hex->selectAll();
    EXPECT_EQ(hex->selectedText(), byteview::HexText(bytes.left(1000), 0));

    // Replaced: a new file renamed over the name.
    const QByteArray first = Random(5000, 7);
    ASSERT_TRUE(QFile::remove(path));
    files.writeFile("changing.bin", first);
    Click("BevelButton17");
    files.writeFile("new.bin", Random(9000, 8));
    ASSERT_TRUE(testsupport::RenameOver(files.filePath("new.bin"), path));
    QTest::keyClick(characters, Qt::Key_End, Qt::ControlModifier);
    characters->selectAll();
    EXPECT_EQ(characters->selectedText(), byteview::CharacterText(first));
}

// Files of /proc and /sys say their size is 0 yet hold bytes: both views
// read them to their end.
TEST_F(ByteViewWindowTest, AFileWhoseSizeReadsZeroShowsItsBytes)
{
    Open();
    ShowPage(3);
    SetSource(QStringLiteral("/proc/self/status"));
    Click("BevelButton17");
    Click("BevelButton18");
    EXPECT_TRUE(Texte().startsWith(QStringLiteral("Name:"))) << Texte().toStdString();
    EXPECT_TRUE(Texte().contains(QStringLiteral(".Pid:"))) << Texte().toStdString(); // past the first line
    EXPECT_TRUE(Hexa().startsWith(QString("4E") + QChar(0) + "61")) << Hexa().left(100).toStdString();
    EXPECT_GT(Hexa().count(u'\n'), 3);
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// /proc/self/pagemap reads 0 as its size and holds far more than the
// output bound: each view shows the bound's worth of bytes and says so.
TEST_F(ByteViewWindowTest, AFileWhoseSizeReadsZeroStopsAtTheOutputBoundAndSaysSo)
{
    Open();
    Globals::LangueCompilation = QStringLiteral("english");
    ShowPage(3);
    SetSource(QStringLiteral("/proc/self/pagemap"));
    const QStringList said{QStringLiteral("This view shows the first %1 bytes of this file.").arg(fw::kOutputBound)};
    const struct {
        const char* button;
        const char* field;
        qint64 length;
    } views[] = {
        {"BevelButton17", "EditFieldTexte", fw::kOutputBound},
        {"BevelButton18", "EditFieldHexadecimal", byteview::HexLength(fw::kOutputBound, 1).value()},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.button);
        Messages().messages.clear();
        Click(v.button);
        EXPECT_EQ(Messages().messages, said);
        EXPECT_EQ(C<fw::EditField>(v.field).textView()->length(), v.length);
    }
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

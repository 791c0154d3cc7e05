#include "framework/text.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

using namespace fw;

namespace {

const QString eAcute = QStringLiteral("\u00e9");          // composed
const QString eDecomposed = QStringLiteral("e\u0301");    // e + combining acute

struct FieldCase {
    QString text;
    QString sep;
    int n;
    QString expected;
};

TEST(TextFunctions, NthFieldTable)
{
    const FieldCase cases[] = {
        {"a/b/c", "/", 1, "a"},
        {"a/b/c", "/", 2, "b"},
        {"a/b/c", "/", 3, "c"},
        {"a/b/c", "/", 4, ""},          // past the last field
        {"a/b/c", "/", 0, ""},          // field 0
        {"a/b/c", "/", -1, ""},
        {"/Users/me/", "/", 1, ""},     // empty before the leading "/"
        {"/Users/me/", "/", 2, "Users"},
        {"/Users/me/", "/", 4, ""},     // empty after the final "/"
        {"one\ntwo\n", "\n", 2, "two"},
        {"a::b::c", "::", 2, "b"},      // several-character separator
        {"abc", "", 1, "abc"},          // no separator: one field
        {"abc", "", 2, ""},
        {"", "/", 1, ""},
        {"aXb", "x", 2, ""},            // case-sensitive: no "x" in "aXb"
        {"caf" + eAcute + ";th" + eDecomposed, ";", 2, "th" + eDecomposed},
        {QString::fromUtf8("\xf0\x9f\x93\x81;dossier"), ";", 1, QString::fromUtf8("\xf0\x9f\x93\x81")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NthField(c.text, c.sep, c.n), c.expected)
            << c.text.toStdString() << " | " << c.sep.toStdString() << " | " << c.n;
}

TEST(TextFunctions, CountFieldsTable)
{
    const struct {
        QString text;
        QString sep;
        int expected;
    } cases[] = {
        {"a/b/c", "/", 3},
        {"/", "/", 2},
        {"", "/", 1},
        {"line1\nline2\n", "\n", 3}, // the empty piece after the final line end counts
        {"abc", "", 1},
        {"aaaa", "aa", 3},           // without overlap
        {"A;a;A", "a", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountFields(c.text, c.sep), c.expected) << c.text.toStdString();
}

TEST(TextFunctions, InStrTable)
{
    const struct {
        int start;
        QString text;
        QString find;
        int expected;
    } cases[] = {
        {1, "hello", "l", 3},
        {4, "hello", "l", 4},
        {5, "hello", "l", 0},
        {0, "hello", "h", 1},         // start below 1 counts as 1
        {-3, "hello", "o", 5},
        {6, "hello", "o", 0},         // past the end
        {99, "hello", "o", 0},
        {1, "hello", "", 0},          // empty text sought is never found
        {1, "", "a", 0},
        {1, "Hello", "h", 0},         // case-sensitive
        {1, "x" + eAcute + "y", "y", 3},
        {1, "x" + eDecomposed + "y", "y", 4}, // the combining mark is a character of its own
        {1, "abcabc", "ca", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.start, c.text, c.find), c.expected)
            << c.start << " " << c.text.toStdString() << " " << c.find.toStdString();
    EXPECT_EQ(InStr("abc", "c"), 3);
    EXPECT_EQ(InStr("abc", "d"), 0);
}

TEST(TextFunctions, MidLeftRightLenTable)
{
    EXPECT_EQ(Mid("abcdef", 3), "cdef");
    EXPECT_EQ(Mid("abcdef", 3, 2), "cd");
    EXPECT_EQ(Mid("abcdef", 5, 10), "ef");
    EXPECT_EQ(Mid("abcdef", 7), "");
    EXPECT_EQ(Mid("abcdef", 0, 2), "ab");
    EXPECT_EQ(Mid("abcdef", 2, 0), "");
    EXPECT_EQ(Mid("abcdef", 2, -1), "bcdef");

    EXPECT_EQ(Left("abc", 2), "ab");
    EXPECT_EQ(Left("abc", 0), "");
    EXPECT_EQ(Left("abc", -1), "");
    EXPECT_EQ(Left("abc", 10), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 0), "");
    EXPECT_EQ(Right("/Volumes", Len("/Volumes") - 9), ""); // count below 0
    EXPECT_EQ(Right("abc", 10), "abc");
    EXPECT_EQ(Right("/Volumes/Data/", Len("/Volumes/Data/") - 9), "Data/");

    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Len("caf" + eAcute), 4);
    EXPECT_EQ(Len("caf" + eDecomposed), 5);
    // Positions agree with Mid: the character found at InStr is the one Mid gives.
    const QString s = "r" + eAcute + "sum" + eAcute;
    EXPECT_EQ(Mid(s, InStr(2, s, eAcute) + 1, 3), "sum");
}

TEST(TextFunctions, ReplaceAllTable)
{
    EXPECT_EQ(ReplaceAll("/a/b/", "/", ":"), ":a:b:");
    EXPECT_EQ(ReplaceAll("a\\b\\c", "\\", ""), "abc");
    EXPECT_EQ(ReplaceAll("a//b///c", "//", "/"), "a/b//c"); // left to right, no overlap, one pass
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("ABC", "b", "x"), "ABC");
    EXPECT_EQ(ReplaceAll(eAcute + eAcute, eAcute, "e"), "ee");
}

TEST(TextFunctions, ValTable)
{
    const struct {
        QString text;
        double expected;
    } cases[] = {
        {"42", 42}, {"  17 apples", 17}, {"-3.5", -3.5}, {"+2", 2}, {"1e3", 1000},
        {"2.5E-1x", 0.25}, {"12e", 12}, {".5", 0.5}, {"5.", 5}, {"abc", 0}, {"", 0},
        {"-", 0}, {".", 0}, {"0xFF", 0}, {"255;0;0", 255}, {"3.7.2", 3.7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(Val("1e999"), std::numeric_limits<double>::infinity());
}

TEST(TextFunctions, StrHexChrAsc)
{
    EXPECT_EQ(Str(0), "0");
    EXPECT_EQ(Str(-17), "-17");
    EXPECT_EQ(Str(qint64(1) << 40), "1099511627776");
    EXPECT_EQ(Str(3.0), "3");
    EXPECT_EQ(Str(-2.5), "-2.5");
    EXPECT_EQ(Str(0.1), "0.1");

    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(10), "A");
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(256), "100");
    EXPECT_EQ(Hex(0x0F), "F"); // no leading zero
    EXPECT_EQ(Hex(-1), "FFFFFFFF");

    EXPECT_EQ(Chr(65), "A");
    EXPECT_EQ(Chr(0xE9), eAcute);
    EXPECT_EQ(Chr(0x1F4C1), QString::fromUtf8("\xf0\x9f\x93\x81"));
    EXPECT_EQ(Chr(-1), "");
    EXPECT_EQ(Chr(0xD800), "");
    EXPECT_EQ(Chr(0x110000), "");

    EXPECT_EQ(Asc("A"), 65);
    EXPECT_EQ(Asc(""), 0);
    EXPECT_EQ(Asc(Chr(0x1F4C1)), 0x1F4C1);
    EXPECT_EQ(EndOfLine(), "\n");
}

} // namespace

namespace {

// Reading a long listing field by field, in order, out of order and after the
// text changed, gives the same fields as cutting it once.
TEST(TextFunctions, NthFieldOverALongListing)
{
    QString listing;
    for (int i = 0; i < 5000; ++i)
        listing += "entry " + QString::number(i) + (i % 3 ? "/\n" : "\n");
    const QStringList pieces = listing.split('\n');
    ASSERT_EQ(CountFields(listing, "\n"), pieces.size());
    for (int i = 1; i <= pieces.size(); ++i)
        ASSERT_EQ(NthField(listing, "\n", i), pieces[i - 1]) << i;
    EXPECT_EQ(NthField(listing, "\n", pieces.size() + 1), "");
    EXPECT_EQ(NthField(listing, "\n", 3), pieces[2]);      // backwards
    EXPECT_EQ(NthField(listing, "/\n", 2), "entry 2"); // another separator

    QString changed = listing;
    changed.replace(0, 7, "ENTRY 0"); // same length, new contents
    EXPECT_EQ(NthField(changed, "\n", 1), "ENTRY 0");
    EXPECT_EQ(NthField(changed, "\n", 2), pieces[1]);
}

} // namespace

#include "framework/encoding.h"

#include <gtest/gtest.h>

using namespace fw;

namespace {

TEST(LosslessUtf8, ValidTextDecodesAsUtf8)
{
    const QByteArray samples[] = {
        "", "plain ascii", "caf\xc3\xa9", "cafe\xcc\x81", "\xe2\x82\xac 5", "\xf0\x9f\x93\x81 folder",
        "\xef\xbf\xbd", "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf",
    };
    for (const QByteArray& bytes : samples) {
        EXPECT_TRUE(IsValidUtf8(bytes)) << bytes.toHex().toStdString();
        EXPECT_EQ(DecodeBytes(bytes), QString::fromUtf8(bytes)) << bytes.toHex().toStdString();
        EXPECT_EQ(EncodeBytes(DecodeBytes(bytes)), bytes);
    }
}

TEST(LosslessUtf8, InvalidBytesRoundTripExactly)
{
    const QByteArray samples[] = {
        "caf\xe9",                   // Latin-1 e acute
        "\xff\xfe",                  // never valid
        "\x80",                      // lone continuation byte
        "\xc3",                      // truncated sequence at the end
        "\xc3(",                     // truncated sequence before ASCII
        "\xc0\xaf",                  // overlong "/"
        "\xe0\x80\xaf",              // overlong, three bytes
        "\xed\xa0\x80",              // an encoded surrogate
        "\xf4\x90\x80\x80",          // past U+10FFFF
        "\xf0\x9f\x93",              // emoji cut short
        "ok\xe9\xc3\xa9\xf0\x9f\x93\x81\xfe", // valid and invalid mixed
    };
    for (const QByteArray& bytes : samples) {
        EXPECT_FALSE(IsValidUtf8(bytes)) << bytes.toHex().toStdString();
        const QString text = DecodeBytes(bytes);
        EXPECT_EQ(EncodeBytes(text), bytes) << bytes.toHex().toStdString();
    }
    // Each undecodable byte is one U+DCxx character; valid parts decode normally.
    EXPECT_EQ(DecodeBytes("caf\xe9"), QString("caf") + QChar(0xDCE9));
    EXPECT_EQ(DecodeBytes("\xe9\xc3\xa9"), QString(QChar(0xDCE9)) + QChar(0xE9));
}

TEST(LosslessUtf8, EveryByteValueSurvives)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(EncodeBytes(DecodeBytes(all)), all);
    // and two different byte strings never decode to the same text
    EXPECT_NE(DecodeBytes("a\xe9"), DecodeBytes("a\xc3\xa9"));
}

TEST(LosslessUtf8, LoneSurrogatesThatStandForNoByte)
{
    // A high surrogate alone, or a low one outside the escape range, becomes U+FFFD.
    EXPECT_EQ(EncodeBytes(QString(QChar(0xD800))), QByteArray("\xef\xbf\xbd"));
    EXPECT_EQ(EncodeBytes(QString(QChar(0xDC10))), QByteArray("\xef\xbf\xbd"));
}

TEST(MacRoman, AccentedNameRoundTrips)
{
    const QString composed = QStringLiteral("R\u00e9sum\u00e9 \u00e0 l'\u00eele \u00fc\u00f1\u00e7");
    const QByteArray bytes = ToMacRoman(composed);
    EXPECT_EQ(bytes, QByteArray("R\x8esum\x8e \x88 l'\x94le \x9f\x96\x8d"));
    EXPECT_EQ(FromMacRoman(bytes), composed);
}

TEST(MacRoman, DecomposedAccentBecomesItsLetter)
{
    // A name in the decomposed form (as some file systems store it) is stored
    // as the Mac Roman letter and reads back composed.
    const QString decomposed = QStringLiteral("Re\u0301sume\u0301");
    EXPECT_EQ(ToMacRoman(decomposed), QByteArray("R\x8esum\x8e"));
    EXPECT_EQ(FromMacRoman(ToMacRoman(decomposed)), QStringLiteral("R\u00e9sum\u00e9"));
}

TEST(MacRoman, SubstituteForWhatItCannotHold)
{
    EXPECT_EQ(MacRomanSubstitute, '?');
    const struct {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("\u0416uk"), "?uk"},                          // Cyrillic
        {QStringLiteral("a\u4e2db"), "a?b"},                          // CJK
        {QString::fromUtf8("x\xf0\x9f\x93\x81y"), "x?y"},             // one emoji, one substitute
        {QStringLiteral("\u0416\u0416\n\u00e9"), "??\n\x8e"},        // line ends kept
        {DecodeBytes("a\xff\xfe" "b"), "a??b"},                       // undecodable bytes
        {QStringLiteral("\u20ac"), "\xdb"},                           // euro sign is held
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToMacRoman(c.text), c.expected) << c.text.toStdString();
}

TEST(MacRoman, EveryByteDecodes)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const QString text = FromMacRoman(all);
    EXPECT_EQ(text.size(), 256); // one character per byte, none lost
    EXPECT_EQ(ToMacRoman(text), all);
}

TEST(TextEncodingChoice, EncodeAndDecodeFollowTheEncoding)
{
    const QString name = QStringLiteral("caf\u00e9");
    EXPECT_EQ(EncodeText(name, TextEncoding::UTF8), QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(EncodeText(name, TextEncoding::MacRoman), QByteArray("caf\x8e"));
    EXPECT_EQ(DecodeText("caf\x8e", TextEncoding::MacRoman), name);
    EXPECT_EQ(DecodeText("caf\xc3\xa9", TextEncoding::UTF8), name);
}

} // namespace

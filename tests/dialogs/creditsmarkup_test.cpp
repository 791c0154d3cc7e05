/*
 * Runs ApplyCreditsMarkup over a table of inputs and checks the plain text it leaves and the style
 * of every character. Tags are dropped from the text. The b, i and font tags change the style of
 * everything after them until the matching closing tag, and a < with no later > is kept as text.
 * Runs merges neighbouring characters of equal style, so each case can list its expected runs
 * briefly.
 */
#include "dialogs/creditsmarkup.h"

#include <gtest/gtest.h>

namespace {

// The plain 12-point style the text starts in; P(), B() and I() default to the same size.
const CharStyle kBase{false, false, 12};

// "Engineering" from the styled text t, as (text, bold) per run.
std::vector<std::pair<QString, CharStyle>> Runs(const StyledText& t)
{
    std::vector<std::pair<QString, CharStyle>> out;
    for (const StyleRun& r : t.runs())
        out.emplace_back(t.text.mid(r.start, r.length), r.style);
    return out;
}

CharStyle B(int size = 12) { return CharStyle{true, false, size}; }
CharStyle I(int size = 12) { return CharStyle{false, true, size}; }
CharStyle P(int size = 12) { return CharStyle{false, false, size}; }

} // namespace

TEST(CreditsMarkup, Examples)
{
    using Runs_t = std::vector<std::pair<QString, CharStyle>>;
    struct Case { const char* what; QString in; QString text; Runs_t runs; };
    // In the nested font case the inner </font> goes back to 20, the size before it, while a
    // </font> with no open font gives size 0.
    const std::vector<Case> cases = {
        {"worked example", "<b>Engineering</b>\rX", "Engineering\rX", {{"Engineering", B()}, {"\rX", P()}}},
        {"no tag", "plain > text", "plain > text", {{"plain > text", P()}}},
        {"empty and unknown tags vanish", "a<>b<u>c</u>d", "abcd", {{"abcd", P()}}},
        {"first word names the tag", "<b class x>bold</b>", "bold", {{"bold", B()}}},
        {"inside beginning with a blank has no name", "< b>x", "x", {{"x", P()}}},
        {"> before the first < stays", "a>b<i>c", "a>bc", {{"a>b", P()}, {"c", I()}}},
        {"a tag restyles to the end", "x<b>y<i>z</b>w", "xyzw",
         {{"x", P()}, {"y", B()}, {"z", CharStyle{true, true, 12}}, {"w", I()}}},
        {"font sets the size, /font restores it", "a<font size=\"20\">b</font>c", "abc",
         {{"a", P()}, {"b", P(20)}, {"c", P()}}},
        {"/font without font sets 0", "a</font>b", "ab", {{"a", P()}, {"b", P(0)}}},
        {"font without a quote sets 0", "a<font size=9>b", "ab", {{"a", P()}, {"b", P(0)}}},
        {"nested fonts keep the outer size", "a<font \"20\">b<font \"30\">c</font>d</font>e", "abcde",
         {{"a", P()}, {"b", P(20)}, {"c", P(30)}, {"de", P(20)}}},
        {"tag at the very end", "ab<b>", "ab", {{"ab", P()}}},
        {"< without > is kept with the rest", "a<b>c<d e", "ac<d e", {{"a", P()}, {"c<d e", B()}}},
        {"lone < at the start", "<abc", "<abc", {{"<abc", P()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StyledText t = ApplyCreditsMarkup(c.in, kBase);
        EXPECT_EQ(t.text, c.text);
        // There is one style per character, so Runs can cut each run out of the text by index.
        ASSERT_EQ(int(t.styles.size()), t.text.size());
        const Runs_t got = Runs(t);
        ASSERT_EQ(got.size(), c.runs.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.runs[i].first) << i;
            // Compared with ==, with the fields streamed by hand, so a failing case shows bold,
            // italic and size.
            EXPECT_TRUE(got[i].second == c.runs[i].second)
                << i << ": bold " << got[i].second.bold << " italic " << got[i].second.italic << " size "
                << got[i].second.size;
        }
    }
}

/*
 * Checks the credits mark-up against a one-pass reading of the same text: the text that is left
 * and each character's style must match, and the style runs must cover the text in order, with no
 * gap, overlap or empty run.
 */
#include "checks/checks.h"

#include "app/numbers.h"
#include "dialogs/creditsmarkup.h"

#include <QStringList>

namespace fuzzcheck {

namespace {

std::string StyleText(const CharStyle& s)
{
    return std::string(s.bold ? "bold " : "") + (s.italic ? "italic " : "") + "size " + std::to_string(s.size);
}

} // namespace

// The reading in one pass from the left: a tag is a "<" up to the next ">", it
// leaves the text and changes the style of all that follows it; a "<" with no
// ">" after it stays, with the rest, as plain text.
Finding CheckCredits(const QByteArray& input)
{
    const QString text = QString::fromUtf8(input);
    const CharStyle base{false, false, 12};
    const StyledText got = ApplyCreditsMarkup(text, base);

    if (got.styles.size() != std::size_t(got.text.size()))
        return std::to_string(got.styles.size()) + " styles for " + std::to_string(got.text.size())
             + " characters of " + Shown(input);

    QString expected;
    std::vector<CharStyle> styles;
    CharStyle style = base;
    int remembered = 0;
    for (qsizetype at = 0; at < text.size();) {
        // Only a "<" with a later ">" opens a tag; in "a<b" there is no ">", so all three
        // characters stay as text in the current style.
        const qsizetype close = text.at(at) == u'<' ? text.indexOf(u'>', at) : -1;
        if (close < 0) {
            expected += text.at(at);
            styles.push_back(style);
            ++at;
            continue;
        }
        const QString inside = text.mid(at + 1, close - at - 1);
        // The tag's name is its text up to the first space, so <font size="14"> is named "font";
        // any other name changes nothing.
        const QString name = inside.section(u' ', 0, 0);
        if (name == u"b")
            style.bold = true;
        else if (name == u"/b")
            style.bold = false;
        else if (name == u"i")
            style.italic = true;
        else if (name == u"/i")
            style.italic = false;
        else if (name == u"font") {
            // Only one size is remembered: from 12, <font "20"> then <font "30"> then </font>
            // gives 20, and a second </font> gives 20 again.
            remembered = style.size;
            const QStringList quoted = inside.split(u'"');
            // The size is the text inside the first pair of quotes, read by ValInt32; a tag with
            // no quote passes an empty string.
            style.size = ValInt32(quoted.size() > 1 ? quoted.at(1) : QString());
        } else if (name == u"/font")
            style.size = remembered;
        at = close + 1;
    }

    if (got.text != expected)
        return "the text of " + Shown(input) + " became " + Shown(got.text.toUtf8()) + " instead of "
             + Shown(expected.toUtf8());
    // got.text equals expected at this point, and got.styles has one entry per character, so
    // indexing got.styles up to styles.size() stays in range.
    for (std::size_t i = 0; i < styles.size(); ++i)
        if (!(got.styles[i] == styles[i]))
            return "character " + std::to_string(i) + " of " + Shown(input) + " is " + StyleText(got.styles[i])
                 + " instead of " + StyleText(styles[i]);

    int covered = 0;
    for (const StyleRun& run : got.runs()) {
        if (run.start != covered || run.length < 1)
            return "the style runs of " + Shown(input) + " leave a gap or overlap at " + std::to_string(covered);
        covered += run.length;
    }
    if (covered != got.text.size())
        return "the style runs of " + Shown(input) + " cover " + std::to_string(covered) + " characters";
    return {};
}

} // namespace fuzzcheck

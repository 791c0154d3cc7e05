// What the terminal pane shows of a command: output, then errors, then the
// line that says where the output was cut, each on a line of its own.

#include "framework/terminaltext.h"

#include <gtest/gtest.h>

TEST(TerminalText, PutsErrorsAfterOutput)
{
    struct Case {
        QString out, err, shown;
    };
    const Case cases[] = {
        {"out\n", "", "out\n"},          {"", "err\n", "err\n"},    {"out\n", "err\n", "out\nerr\n"},
        {"out", "err\n", "out\nerr\n"}, {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::TerminalText(c.out, c.err), c.shown) << c.out.toStdString() << "|" << c.err.toStdString();
}

// Output cut at the bound: the line that says so comes last, on a line of its
// own.
TEST(TerminalText, EndsWithTheCutLine)
{
    struct Case {
        QString out, err, shown;
    };
    const QString cut = "[cut]";
    const Case cases[] = {
        {"y\ny\n", "", "y\ny\n[cut]"},
        {"y\ny", "", "y\ny\n[cut]"},
        {"out", "err", "out\nerr\n[cut]"},
        {"", "err\n", "err\n[cut]"},
        {"", "", "[cut]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::TerminalText(c.out, c.err, cut), c.shown) << c.out.toStdString() << "|" << c.err.toStdString();
}

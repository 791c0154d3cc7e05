#pragma once

// The About window's small mark-up: tags "<b>", "</b>", "<i>", "</i>",
// "<font ... "size" ...>" and "</font>" are removed from the text and restyle
// everything from their position to the end; any other tag is only removed.
// A "<" with no ">" after it is kept, with the rest of the text, as plain text.

#include <QString>

#include <vector>

struct CharStyle {
    bool bold = false;
    bool italic = false;
    int size = 0; // 0: the field's default size

    friend bool operator==(const CharStyle& a, const CharStyle& b)
    {
        return a.bold == b.bold && a.italic == b.italic && a.size == b.size;
    }
};

struct StyleRun {
    int start = 0; // character index from 0
    int length = 0;
    CharStyle style;
};

struct StyledText {
    QString text;
    std::vector<CharStyle> styles; // one per character of text

    // Maximal runs of equal style, in order.
    std::vector<StyleRun> runs() const;
};

// Interprets the tags of text whose characters all start with the base style.
StyledText ApplyCreditsMarkup(const QString& text, const CharStyle& base);

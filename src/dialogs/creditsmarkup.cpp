#include "dialogs/creditsmarkup.h"

#include "app/numbers.h"

#include <QStringList>

std::vector<StyleRun> StyledText::runs() const
{
    std::vector<StyleRun> out;
    for (int i = 0; i < int(styles.size()); ++i) {
        if (!out.empty() && out.back().style == styles[std::size_t(i)])
            ++out.back().length;
        else
            out.push_back(StyleRun{i, 1, styles[std::size_t(i)]});
    }
    return out;
}

namespace {

// Size reported for a selection starting at `from`: its first character's,
// or for an empty selection the size of the character before it.
int SelectionSize(const StyledText& t, int from, const CharStyle& base)
{
    if (from < int(t.styles.size()))
        return t.styles[std::size_t(from)].size;
    if (!t.styles.empty())
        return t.styles.back().size;
    return base.size;
}

QString FirstField(const QString& text, QChar separator, int n)
{
    const QStringList fields = text.split(separator);
    return n >= 1 && n <= fields.size() ? fields.at(n - 1) : QString();
}

} // namespace

StyledText ApplyCreditsMarkup(const QString& text, const CharStyle& base)
{
    StyledText t;
    t.text = text;
    t.styles.assign(std::size_t(text.size()), base);

    int remembered = 0;
    for (;;) {
        const int p = t.text.indexOf(QLatin1Char('<'));
        if (p < 0)
            break;
        const int q = t.text.indexOf(QLatin1Char('>'), p);
        // No ">" after it: the "<" and the rest stay as plain text, instead of
        // meeting the same "<" again forever.
        if (q < 0)
            break;

        const QString inside = t.text.mid(p + 1, q - p - 1);
        const QString name = FirstField(inside, QLatin1Char(' '), 1);

        t.text.remove(p, q - p + 1);
        t.styles.erase(t.styles.begin() + p, t.styles.begin() + q + 1);

        // The tag restyles from its former position to the end of the text.
        auto restyle = [&](auto&& change) {
            for (std::size_t i = std::size_t(p); i < t.styles.size(); ++i)
                change(t.styles[i]);
        };
        if (name == QLatin1String("b")) {
            restyle([](CharStyle& s) { s.bold = true; });
        } else if (name == QLatin1String("/b")) {
            restyle([](CharStyle& s) { s.bold = false; });
        } else if (name == QLatin1String("i")) {
            restyle([](CharStyle& s) { s.italic = true; });
        } else if (name == QLatin1String("/i")) {
            restyle([](CharStyle& s) { s.italic = false; });
        } else if (name == QLatin1String("font")) {
            remembered = SelectionSize(t, p, base);
            const int size = ValInt32(FirstField(inside, QLatin1Char('"'), 2));
            restyle([size](CharStyle& s) { s.size = size; });
        } else if (name == QLatin1String("/font")) {
            const int size = remembered;
            restyle([size](CharStyle& s) { s.size = size; });
        }
    }
    return t;
}

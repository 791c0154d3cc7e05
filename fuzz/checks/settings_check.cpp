/*
 * Checks that what the settings reader reads survives an encode and a second decode into a
 * settings object whose fields were first set to other values.
 */
#include "checks/checks.h"

#include "app/preferences.h"

namespace fuzzcheck {

namespace {

std::string Described(const preferences::SavedSettings& s)
{
    return Shown(preferences::Encode(s));
}

} // namespace

Finding CheckSettings(const QByteArray& input)
{
    preferences::SavedSettings read;
    preferences::Decode(input, read);

    // Read back over other values, so that a line the reader skipped shows.
    preferences::SavedSettings again;
    again.langue = QStringLiteral("other");
    again.fichiersInvisibles = !read.fichiersInvisibles;
    // Each field is made to differ from what was read (the lowest bit toggled, the flag negated,
    // the language replaced), so any field that the second Decode leaves unset makes the
    // comparison fail.
    again.taillePolice = read.taillePolice ^ 1;
    again.onglet = read.onglet ^ 1;
    again.miniatures = read.miniatures ^ 1;
    again.fondTerminal = fw::Color(read.fondTerminal.rgb ^ 1);
    again.policeTerminal = fw::Color(read.policeTerminal.rgb ^ 1);
    again.motif = fw::Color(read.motif.rgb ^ 1);
    preferences::Decode(preferences::Encode(read), again);

    if (!(again == read))
        return "the settings read from " + Shown(input) + " come back as " + Described(again) + " instead of "
             + Described(read);
    return {};
}

} // namespace fuzzcheck

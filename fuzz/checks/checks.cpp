/*
 * Holds the table of checks by name, the lookup a fuzz target uses to pick its check, and helpers
 * that findings share: bytes shown as text, a size shown as text, and a decode through the contact
 * sheet's thumbnail path that checks the thumbnail's size and that the budget is given back.
 */
#include "checks/checks.h"

#include "tools/contactsheetdecode.h"

#include <QBuffer>

#include <cstdio>

namespace fuzzcheck {

const std::vector<Target>& Targets()
{
    static const std::vector<Target> targets = {
        {"records", CheckRecords},
        {"settings", CheckSettings},
        {"rowrule", CheckRowRule},
        {"credits", CheckCredits},
        {"archivesearch", CheckArchiveSearch},
        {"colonpath", CheckColonPath},
        {"quoting", CheckQuoting},
        {"pngreader", CheckPngReader},
        {"jpegreader", CheckJpegReader},
    };
    return targets;
}

const Target* FindTarget(const std::string& name)
{
    for (const Target& t : Targets())
        if (name == t.name)
            return &t;
    return nullptr;
}

std::string Shown(const QByteArray& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // A backslash is escaped as well, so a literal "\x41" in the input cannot pass for an
        // escape: the byte 0x5C shows as \x5C.
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

Finding CheckAsTheSheetDecodes(QByteArray bytes, int side, QSize drawn)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A budget of 64 MiB (64 << 20 bytes); whether or not a thumbnail comes, the budget must hold
    // nothing once decoding ends.
    contactsheet::DecodeBudget budget(std::int64_t(64) << 20);
    const QImage thumbnail = contactsheet::DecodeForThumbnail(buffer, side, budget);
    if (!thumbnail.isNull() && thumbnail.size() != drawn)
        return "a thumbnail of " + SizeText(thumbnail.size()) + " where " + SizeText(drawn) + " was due";
    if (budget.Held() != 0)
        return "the budget is still held after the decoding";
    return {};
}

std::string SizeText(QSize size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

} // namespace fuzzcheck

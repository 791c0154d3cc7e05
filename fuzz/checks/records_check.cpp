/*
 * Checks the property-record decoder: the first byte picks a class and the rest is a record, which
 * must either be refused with the format error or decode to entries that encode back to the same
 * bytes.
 */
#include "checks/checks.h"

#include "framework/records.h"

namespace fuzzcheck {

Finding CheckRecords(const QByteArray& input)
{
    // An empty input has no class byte, so nothing is checked.
    if (input.isEmpty())
        return {};
    // Classes whose records differ: `Value` is an Int32 in some, a Boolean in
    // others, and absent from the rest.
    static const char* const classes[] = {"Window",   "TabPanel",   "ScrollBar", "BevelButton", "CheckBox",
                                          "Listbox",  "EditField",  "PushButton", "StaticText", "RadioButton"};
    // The first byte read as unsigned, modulo the ten classes, gives the index: byte 0x0C (12)
    // gives index 2, "ScrollBar".
    const QByteArray cls = classes[static_cast<unsigned char>(input.at(0)) % (sizeof classes / sizeof *classes)];
    const QByteArray record = input.mid(1);

    fw::PropRecord entries;
    try {
        entries = fw::DecodeRecord(record, cls);
    } catch (const fw::RecordFormatError&) {
        // A refusal through the format error is an allowed result, not a finding.
        return {};
    } catch (const std::exception& e) {
        return std::string("decoding threw another error than the format error: ") + e.what();
    }
    QByteArray again;
    try {
        again = fw::EncodeRecord(entries);
    } catch (const std::exception& e) {
        return std::string("a decoded record cannot be encoded: ") + e.what();
    }
    if (again != record)
        return "a " + cls.toStdString() + " record encodes back to other bytes: " + Shown(record) + " became "
             + Shown(again);
    return {};
}

} // namespace fuzzcheck

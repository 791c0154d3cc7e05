#pragma once

// Property records: the byte form in which a window hands its own design values
// and those of each control to the framework.
//
// An entry is a name (ASCII: letter or "_" first, then letters, digits, "_"),
// one blank, then the value in the form its type fixes:
//   Int32    4 bytes, big-endian two's complement
//   Boolean  1 byte, 0 or 1
//   Color    3 bytes, red, green, blue
//   String   4-byte big-endian unsigned byte count, then that many UTF-8 bytes,
//            line breaks as CR (13)
// A record has no entry count and no end mark: the last entry ends exactly at
// the record's last byte. The name alone fixes the type, except `Value`
// (Int32 for TabPanel and ScrollBar, Boolean for BevelButton, CheckBox and
// RadioButton).

#include "framework/color.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace fw {

enum class PropType { Int32, Boolean, Color, String };

struct PropEntry {
    QByteArray name;
    PropType type = PropType::Int32;
    qint32 i = 0;  // Int32
    bool b = false; // Boolean
    Color c;        // Color
    QString s;      // String (line breaks as "\r")
};

using PropRecord = std::vector<PropEntry>;

// Malformed record bytes, or a design entry the format cannot hold
// (unknown name, wrong type for its name, a property given twice).
class RecordFormatError : public std::runtime_error {
public:
    explicit RecordFormatError(const std::string& what) : std::runtime_error(what) {}
};

// The type of a property by its name; `Value` depends on the class.
// Empty for a name the format does not know (or `Value` of a class without one).
std::optional<PropType> PropertyType(const QByteArray& name, const QByteArray& className);

// Byte form of the entries, in their order. Throws RecordFormatError for a name
// that is not a valid property name. Line feeds in Strings are written as CR.
QByteArray EncodeRecord(const PropRecord& entries);

// Entries of a record, in record order. Throws RecordFormatError on a name the
// format does not know, a missing blank, a value running past the end, a
// Boolean other than 0/1, invalid UTF-8, a line feed in a text (line breaks are
// CR) or a property given twice.
PropRecord DecodeRecord(const QByteArray& bytes, const QByteArray& className);

// First entry of that name, or nullptr.
const PropEntry* FindEntry(const PropRecord& entries, const QByteArray& name);

// Compact design tables in C++:
//   RecordBuilder("Listbox").Str("Name", "ListBoxSource").Int("Left", 10).Bool("Visible", true).bytes()
// Each call checks the name's type for the class (and that it is not given
// twice) and throws RecordFormatError otherwise, so a typo in a design table
// fails at once instead of producing a record no reader can decode.
class RecordBuilder {
public:
    explicit RecordBuilder(QByteArray className);

    RecordBuilder& Int(const char* name, qint32 value);
    RecordBuilder& Bool(const char* name, bool value);
    RecordBuilder& Col(const char* name, Color value);
    RecordBuilder& Str(const char* name, const QString& value);

    const QByteArray& className() const { return className_; }
    const PropRecord& entries() const { return entries_; }
    QByteArray bytes() const { return EncodeRecord(entries_); }

private:
    PropEntry& add(const char* name, PropType type);

    QByteArray className_;
    PropRecord entries_;
};

} // namespace fw

/*
 * Converts property records between entries and bytes, and checks each entry against the format as
 * it goes. PropertyType settles a name's type: the class decides for Value, and typeTable decides
 * for every other name. EncodeRecord writes entries with the big-endian and CR-text helpers.
 * DecodeRecord walks the bytes one entry after another, checking the name, the blank, the type,
 * repeats and the value's length, and reports the first problem through fail with its byte offset.
 * RecordBuilder runs the same type and repeat checks as each value is added, and bytes() hands its
 * entries to EncodeRecord.
 */
#include "framework/records.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <string>

namespace fw {

namespace {

// Built once, on the first call, as a function-local static. Value is not in it, since
// PropertyType answers that name by class before looking here.
const QHash<QByteArray, PropType>& typeTable()
{
    static const QHash<QByteArray, PropType> table = [] {
        QHash<QByteArray, PropType> t;
        for (const char* n : {"Alignment", "Bevel", "BorderWidth", "ButtonType", "CaptionAlign", "CaptionDelta",
                              "CaptionPlacement", "ColumnCount", "DefaultRowHeight", "Frame", "GridLinesHorizontal",
                              "GridLinesVertical", "HasMenu", "HeadingIndex", "Height", "IconAlign", "IconDX", "IconDY",
                              "Index", "Left", "LimitText", "LineStep", "ListIndex", "MacProcID", "MaxHeight",
                              "MaxWidth", "Maximum", "MenuValue", "MinHeight", "MinWidth", "Minimum", "PageStep",
                              "Placement", "SelectionType", "TabIndex", "TabPanelIndex", "TextAlign", "TextSize", "Top",
                              "Width", "_ScrollOffset", "_ScrollWidth"})
            t.insert(n, PropType::Int32);
        for (const char* n :
             {"AcceptFocus", "AcceptTabs", "AutoDeactivate", "AutoHideScrollbars", "Bold", "Border", "Cancel",
              "CloseButton", "ColumnsResizable", "Composite", "Default", "EnableDrag", "EnableDragReorder", "Enabled",
              "EraseBackground", "FullScreen", "HasBackColor", "HasHeading", "Hierarchical", "Italic", "LiveResize",
              "LiveScroll", "LockBottom", "LockLeft", "LockRight", "LockTop", "MaximizeButton", "MenuBarVisible",
              "MinimizeButton", "Multiline", "Password", "ReadOnly", "RequiresSelection", "Resizeable",
              "ScrollBarVertical", "ScrollbarHorizontal", "ScrollbarVertical", "SmallTabs", "Styled", "TabStop",
              "Underline", "UseFocusRing", "Visible"})
            t.insert(n, PropType::Boolean);
        for (const char* n : {"BackColor", "BottomRightColor", "FillColor", "TextColor", "TopLeftColor"})
            t.insert(n, PropType::Color);
        for (const char* n : {"Caption", "ColumnWidths", "DataField", "DataSource", "Format", "HelpTag",
                              "InitialParent", "InitialValue", "Mask", "Name", "TabDefinition", "Text", "TextFont",
                              "Title"})
            t.insert(n, PropType::String);
        return t;
    }();
    return table;
}

bool isNameStart(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
}

bool isNameChar(char ch)
{
    return isNameStart(ch) || (ch >= '0' && ch <= '9');
}

// An empty name is invalid. For example "Left2" and "_x" pass, while "2Left" and "Left-2" do not.
bool isValidName(const QByteArray& name)
{
    if (name.isEmpty() || !isNameStart(name.at(0)))
        return false;
    for (char ch : name)
        if (!isNameChar(ch))
            return false;
    return true;
}

// Every decode error carries the offset where it was found, for example "property record, byte 12:
// ...".
[[noreturn]] void fail(const std::string& what, qsizetype offset)
{
    throw RecordFormatError("property record, byte " + std::to_string(offset) + ": " + what);
}

// Writes most significant byte first, so 258 becomes 00 00 01 02. A negative Int32 cast to quint32
// comes out in two's complement, so -1 becomes FF FF FF FF.
void putUInt32(QByteArray& out, quint32 v)
{
    out.append(char((v >> 24) & 0xFF));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

// The caller must make sure four bytes lie at `at`; DecodeRecord's need(4) does this. Reading
// through unsigned char keeps bytes of 0x80 and above from sign-extending.
quint32 getUInt32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The format's line break is CR; a design text written with "\n" or "\r\n" is
// brought to it so that readers see one convention.
QByteArray textBytes(const QString& text)
{
    QString s = text;
    // CR LF is replaced before lone LF so that it becomes one CR rather than two. For example
    // "a\r\nb\nc" becomes "a\rb\rc".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return s.toUtf8();
}

const char* typeName(PropType t)
{
    // Used only to word error messages. The return after the switch covers a value outside the
    // four enumerators.
    switch (t) {
    case PropType::Int32: return "Int32";
    case PropType::Boolean: return "Boolean";
    case PropType::Color: return "Color";
    case PropType::String: return "String";
    }
    return "?";
}

} // namespace

std::optional<PropType> PropertyType(const QByteArray& name, const QByteArray& className)
{
    // Value is checked first because its type depends on the class. A class not named here has no
    // Value, and its Value is refused as unknown.
    if (name == "Value") {
        if (className == "TabPanel" || className == "ScrollBar")
            return PropType::Int32;
        if (className == "BevelButton" || className == "CheckBox" || className == "RadioButton")
            return PropType::Boolean;
        return std::nullopt;
    }
    const auto& table = typeTable();
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

QByteArray EncodeRecord(const PropRecord& entries)
{
    QByteArray out;
    // Only each name's form is checked here; neither type against class nor repeats are. The first
    // invalid name throws, and nothing is returned.
    for (const PropEntry& e : entries) {
        if (!isValidName(e.name))
            throw RecordFormatError("property record: invalid property name \"" + e.name.toStdString() + "\"");
        out.append(e.name);
        out.append(' ');
        switch (e.type) {
        case PropType::Int32:
            putUInt32(out, quint32(e.i));
            break;
        case PropType::Boolean:
            out.append(char(e.b ? 1 : 0));
            break;
        case PropType::Color:
            out.append(char(e.c.Red()));
            out.append(char(e.c.Green()));
            out.append(char(e.c.Blue()));
            break;
        case PropType::String: {
            const QByteArray text = textBytes(e.s);
            // The count is in UTF-8 bytes after CR conversion, not in characters, so "é" counts 2.
            putUInt32(out, quint32(text.size()));
            out.append(text);
            break;
        }
        }
    }
    return out;
}

PropRecord DecodeRecord(const QByteArray& bytes, const QByteArray& className)
{
    PropRecord entries;
    QSet<QByteArray> seen;
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    // The loop ends only when `at` lands exactly on the record's end, and each value read checks
    // first that it fits. Empty bytes give an empty record.
    while (at < size) {
        const qsizetype nameStart = at;
        if (!isNameStart(bytes.at(at)))
            fail("a property name must begin with a letter or \"_\"", at);
        while (at < size && isNameChar(bytes.at(at)))
            ++at;
        const QByteArray name = bytes.mid(nameStart, at - nameStart);
        // The name runs up to the first byte that cannot be part of a name, and exactly one blank
        // must follow. A record that ends inside a name fails here.
        if (at >= size || bytes.at(at) != ' ')
            fail("no blank after the property name \"" + name.toStdString() + "\"", at);
        ++at;
        // The name is looked up before the repeat check, so an unknown name is reported as unknown
        // even when it also repeats.
        const std::optional<PropType> type = PropertyType(name, className);
        if (!type)
            fail("unknown property \"" + name.toStdString() + "\" for class " + className.toStdString(), nameStart);
        if (seen.contains(name))
            fail("property \"" + name.toStdString() + "\" given twice", nameStart);
        seen.insert(name);

        PropEntry e;
        e.name = name;
        e.type = *type;
        // Fails when fewer than n bytes remain; at never passes size, so size - at is never
        // negative.
        auto need = [&](qsizetype n) {
            if (size - at < n)
                fail(std::string("the ") + typeName(e.type) + " value of \"" + name.toStdString()
                         + "\" runs past the end of the record",
                     at);
        };
        switch (e.type) {
        case PropType::Int32:
            need(4);
            // Casting back to qint32 restores the sign, so FF FF FF FE reads as -2.
            e.i = qint32(getUInt32(bytes, at));
            at += 4;
            break;
        case PropType::Boolean: {
            need(1);
            const auto v = static_cast<unsigned char>(bytes.at(at));
            // Bytes 2 to 255 are refused rather than read as true, so every decoded Boolean
            // encodes back to the byte it came from.
            if (v > 1)
                fail("Boolean \"" + name.toStdString() + "\" is neither 0 nor 1", at);
            e.b = v == 1;
            at += 1;
            break;
        }
        case PropType::Color: {
            need(3);
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
            e.c = Color::FromRGB(p[0], p[1], p[2]);
            at += 3;
            break;
        }
        case PropType::String: {
            need(4);
            const quint32 n = getUInt32(bytes, at);
            at += 4;
            // Compared as unsigned 64-bit values, so any 32-bit count up to 4294967295 is checked
            // against the bytes left without wrapping.
            if (quint64(n) > quint64(size - at))
                fail("the text of \"" + name.toStdString() + "\" runs past the end of the record", at);
            // A text may begin with U+FEFF like any other character: it is kept,
            // not taken for a byte-order mark and dropped.
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            // Stateless decoding ties the decoder to this one text, so an incomplete UTF-8
            // sequence at its end is an error rather than being carried forward.
            e.s = decoder(QByteArrayView(bytes.constData() + at, qsizetype(n)));
            if (decoder.hasError())
                fail("the text of \"" + name.toStdString() + "\" is not valid UTF-8", at);
            // Line breaks travel as CR; a line feed would come back as CR, so
            // the record could not be written again as it was read.
            if (e.s.contains(QLatin1Char('\n')))
                fail("the text of \"" + name.toStdString() + "\" holds a line feed", at);
            at += qsizetype(n);
            break;
        }
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// A linear search that returns the first match. The pointer lives inside the vector and goes stale
// once the vector grows.
const PropEntry* FindEntry(const PropRecord& entries, const QByteArray& name)
{
    for (const PropEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

RecordBuilder::RecordBuilder(QByteArray className) : className_(std::move(className)) {}

// The checks run in order: unknown name, wrong type, then repeat. The returned reference is the
// last element, and it is valid only until the next add pushes again; Int, Bool, Col and Str
// assign to it at once.
PropEntry& RecordBuilder::add(const char* name, PropType type)
{
    const QByteArray n(name);
    const std::optional<PropType> known = PropertyType(n, className_);
    if (!known)
        throw RecordFormatError("design of " + className_.toStdString() + ": unknown property \"" + n.toStdString()
                                + "\"");
    if (*known != type)
        throw RecordFormatError("design of " + className_.toStdString() + ": \"" + n.toStdString() + "\" is a "
                                + typeName(*known) + ", not a " + typeName(type));
    if (FindEntry(entries_, n))
        throw RecordFormatError("design of " + className_.toStdString() + ": \"" + n.toStdString()
                                + "\" given twice");
    PropEntry e;
    e.name = n;
    e.type = type;
    entries_.push_back(std::move(e));
    return entries_.back();
}

RecordBuilder& RecordBuilder::Int(const char* name, qint32 value)
{
    add(name, PropType::Int32).i = value;
    return *this;
}

RecordBuilder& RecordBuilder::Bool(const char* name, bool value)
{
    add(name, PropType::Boolean).b = value;
    return *this;
}

RecordBuilder& RecordBuilder::Col(const char* name, Color value)
{
    add(name, PropType::Color).c = value;
    return *this;
}

RecordBuilder& RecordBuilder::Str(const char* name, const QString& value)
{
    // Stored as the record will carry it, so entries() and a decode agree.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // For example "a\nb" is stored as "a\rb", the same text DecodeRecord gives back for the
    // encoded bytes.
    add(name, PropType::String).s = decoder(textBytes(value));
    return *this;
}

} // namespace fw

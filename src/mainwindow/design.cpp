/*
 * Builds the main window's design records from a static table. Each Row gives one control's
 * geometry, lock letters, tab order, parent, page and a few Ov values. BuildRecord expands a row
 * into the full entry list for its record class: it writes the common defaults in a fixed order
 * and uses Emitter to substitute the row's overrides in place. BuildDesigns pairs each record with
 * the control's number, name, kind and class. ControlDesigns and WindowDesignRecord build their
 * results once into function-local statics, and FindDesign searches the control list by name. An
 * override that names an entry the class never writes, or has the wrong type, throws
 * std::logic_error while the record is built.
 */
#include "mainwindow/design.h"

#include <QHash>

#include <limits>
#include <stdexcept>

using fw::Color;
using fw::PropType;
using fw::RecordBuilder;

namespace mainwindow {
namespace {

// One value that differs from its class's common values.
struct Ov {
    QByteArray name;
    // Tells which one of the value fields below holds the value; the other fields keep their
    // defaults.
    PropType type;
    qint32 i = 0;
    bool b = false;
    Color c;
    QString s;

    // The overload picked for the argument fixes the type: Ov("TextSize", 0) is Int32, Ov("Bold",
    // false) is Boolean and a string literal is String, because each is an exact match for its
    // constructor.
    Ov(const char* n, int v) : name(n), type(PropType::Int32), i(v) {}
    Ov(const char* n, bool v) : name(n), type(PropType::Boolean), b(v) {}
    Ov(const char* n, Color v) : name(n), type(PropType::Color), c(v) {}
    // The literal is read as UTF-8, so accented text such as the tab names keeps its characters.
    Ov(const char* n, const char* v) : name(n), type(PropType::String), s(QString::fromUtf8(v)) {}
};

// One control as listed in Rows. BuildRecord reads every field except number, which only
// BuildDesigns copies.
struct Row {
    int number;
    const char* name;
    ControlKind kind;
    int left, top, width, height;
    const char* locks;  // any of "LTRB", "-" for none
    int tabIndex;       // -1: the record has none (rectangles)
    const char* parent; // "" on the window itself
    int page;           // 0 on the window, else the tab counted from 1
    bool visible;
    // Values that replace defaults in BuildRecord. Each must name an entry that BuildRecord writes
    // for this kind, with the same PropType, or building throws.
    std::vector<Ov> overrides;
};

// Writes the class's entries in record order, taking a row's value where it
// gives one; every override must name an entry of the class.
class Emitter {
public:
    // Indexes the overrides by name. The hash keeps pointers into the caller's vector, so that
    // vector must outlive the Emitter. If two overrides share a name, the later one replaces the
    // earlier in the hash and the earlier is never seen.
    Emitter(RecordBuilder& b, const std::vector<Ov>& overrides) : b_(b)
    {
        for (const Ov& o : overrides)
            ov_.insert(o.name, &o);
    }
    // Every override must have been used: a typo in the table fails at once.
    void finish() const
    {
        // take removes each override as it is used, so anything left here was never asked for by
        // this class. Only the first key in hash iteration order is named in the message.
        if (!ov_.isEmpty())
            throw std::logic_error("design override for an entry the class lacks: "
                                   + ov_.begin().key().toStdString());
    }

    // Each writer asks take for an override of its own type and writes the override's value if
    // there is one, else the given default. The entry's name and position come from the call
    // either way, so the record's order is the order of the calls in BuildRecord.
    void I(const char* n, qint32 v) { const Ov* o = take(n, PropType::Int32); b_.Int(n, o ? o->i : v); }
    void B(const char* n, bool v) { const Ov* o = take(n, PropType::Boolean); b_.Bool(n, o ? o->b : v); }
    void C(const char* n, Color v) { const Ov* o = take(n, PropType::Color); b_.Col(n, o ? o->c : v); }
    void S(const char* n, const QString& v) { const Ov* o = take(n, PropType::String); b_.Str(n, o ? o->s : v); }

private:
    // Removes and returns the override of that name, or null when the row gives none. A row giving
    // Ov("TextSize", true) for this Int32 entry would carry Boolean type and throw here instead of
    // being written.
    const Ov* take(const char* n, PropType t)
    {
        const Ov* o = ov_.take(QByteArray(n));
        if (o && o->type != t)
            throw std::logic_error(std::string("design override of the wrong type: ") + n);
        return o;
    }

    // Not owned. BuildRecord declares the builder before the Emitter, so the builder outlives it.
    RecordBuilder& b_;
    QHash<QByteArray, const Ov*> ov_;
};

// Maps a kind to the class its record is read with. The three canvas kinds share Canvas, so
// BuildRecord gives them one entry list. The return after the switch gives Canvas for a value
// outside the listed enumerators.
QByteArray RecordClassOf(ControlKind k)
{
    switch (k) {
    case ControlKind::TabPanel: return "TabPanel";
    case ControlKind::EditField: return "EditField";
    case ControlKind::BevelButton: return "BevelButton";
    case ControlKind::PushButton: return "PushButton";
    case ControlKind::StaticText: return "StaticText";
    case ControlKind::Rectangle: return "Rectangle";
    case ControlKind::Listbox: return "Listbox";
    case ControlKind::PopupMenu: return "PopupMenu";
    case ControlKind::CheckBox: return "CheckBox";
    case ControlKind::RadioButton: return "RadioButton";
    case ControlKind::ScrollBar: return "ScrollBar";
    case ControlKind::Canvas:
    case ControlKind::CanvasAvecImage:
    case ControlKind::ClassSeparateurVertical: return "Canvas";
    }
    return "Canvas";
}

// Decides which kinds get the text-style block (TextFont through Underline) in BuildRecord. Any
// enumerator not listed in this switch gets that block.
bool HasText(ControlKind k)
{
    switch (k) {
    case ControlKind::Rectangle:
    case ControlKind::ScrollBar:
    case ControlKind::Canvas:
    case ControlKind::CanvasAvecImage:
    case ControlKind::ClassSeparateurVertical: return false;
    default: return true;
    }
}

// Writes one control's record in three steps: the entries every control has, then the text-style
// block when HasText allows it, then the class's own entries. Every write goes through the
// Emitter, so a row's override replaces the default at the same position. finish then rejects any
// unused override, and the builder's entries are returned.
fw::PropRecord BuildRecord(const Row& r)
{
    const QByteArray cls = RecordClassOf(r.kind);
    RecordBuilder b(cls);
    Emitter e(b, r.overrides);
    // The lock letters work as a set. "LTR" gives LockLeft, LockTop and LockRight true and
    // LockBottom false. "-" contains none of the letters, so all four are false.
    const QString locks = QString::fromLatin1(r.locks);

    // Every control.
    e.S("Name", QString::fromLatin1(r.name));
    // Every row gets the same value; no row in the table overrides Index.
    e.I("Index", std::numeric_limits<qint32>::min());
    e.I("Left", r.left);
    e.I("Top", r.top);
    e.I("Width", r.width);
    e.I("Height", r.height);
    e.B("LockLeft", locks.contains('L'));
    e.B("LockTop", locks.contains('T'));
    e.B("LockRight", locks.contains('R'));
    e.B("LockBottom", locks.contains('B'));
    e.I("TabPanelIndex", r.page);
    e.B("Visible", r.visible);
    e.S("HelpTag", QString());
    e.B("AutoDeactivate", true);
    e.B("Enabled", true);
    e.S("InitialParent", QString::fromLatin1(r.parent));
    // Rectangles get no TabIndex entry, so their -1 in the table is never written. StaticText gets
    // a TabIndex but no TabStop.
    if (r.kind != ControlKind::Rectangle)
        e.I("TabIndex", r.tabIndex);
    if (r.kind != ControlKind::Rectangle && r.kind != ControlKind::StaticText)
        e.B("TabStop", true);

    if (HasText(r.kind)) {
        e.S("TextFont", QStringLiteral("System"));
        e.I("TextSize", 10);
        // Only StaticText defaults to bold. Rows 28, 49 and 51 override Bold to false, and the
        // check box in row 54 overrides it to true.
        e.B("Bold", r.kind == ControlKind::StaticText);
        e.B("Italic", false);
        e.B("Underline", false);
    }

    // The class's own entries. An override can only name an entry from this switch or from the
    // blocks above that apply to its kind.
    switch (r.kind) {
    case ControlKind::TabPanel:
        e.S("TabDefinition", QString());
        e.B("SmallTabs", true);
        e.I("Value", 0);
        break;
    case ControlKind::EditField:
        e.B("Border", true);
        e.B("Multiline", false);
        e.B("ScrollbarHorizontal", false);
        e.B("ScrollbarVertical", true);
        e.B("Styled", false);
        e.B("Password", false);
        e.B("UseFocusRing", true);
        e.C("TextColor", Color(0x000000));
        e.C("BackColor", Color(0xFFFFFF));
        e.S("Format", QString());
        e.S("Text", QString());
        e.S("Mask", QString());
        e.B("ReadOnly", false);
        e.I("LimitText", 0);
        e.B("AcceptTabs", false);
        e.I("Alignment", 0);
        e.S("DataSource", QString());
        e.S("DataField", QString());
        break;
    case ControlKind::BevelButton:
        e.S("Caption", QString());
        e.I("CaptionAlign", 3);
        e.I("CaptionPlacement", 1);
        e.I("CaptionDelta", 0);
        e.I("IconAlign", 0);
        e.I("IconDX", 0);
        e.I("IconDY", 0);
        e.I("Bevel", 0);
        e.I("HasMenu", 0);
        e.B("Value", false);
        e.I("MenuValue", 0);
        e.I("ButtonType", 0);
        e.B("AcceptFocus", false);
        break;
    case ControlKind::Canvas:
    case ControlKind::CanvasAvecImage:
    case ControlKind::ClassSeparateurVertical:
        e.B("UseFocusRing", true);
        e.B("AcceptFocus", false);
        e.B("AcceptTabs", false);
        e.B("EraseBackground", true);
        break;
    case ControlKind::ScrollBar:
        e.I("Minimum", 0);
        e.I("Value", 0);
        e.I("Maximum", 100);
        e.I("LineStep", 1);
        e.I("PageStep", 20);
        e.B("LiveScroll", true);
        e.B("AcceptFocus", true);
        break;
    case ControlKind::Rectangle:
        e.C("FillColor", Color(0xFFFFFF));
        e.I("BorderWidth", 1);
        e.C("TopLeftColor", Color(0x000000));
        e.C("BottomRightColor", Color(0x000000));
        break;
    case ControlKind::PushButton:
        e.S("Caption", QString());
        e.B("Default", false);
        e.B("Cancel", false);
        break;
    case ControlKind::StaticText:
        e.S("Text", QString());
        e.I("TextAlign", 0);
        e.C("TextColor", Color(0xFFFFFF));
        e.B("Multiline", false);
        e.S("DataSource", QString());
        e.S("DataField", QString());
        break;
    case ControlKind::Listbox:
        e.B("Border", true);
        e.I("ColumnCount", 2);
        e.S("ColumnWidths", QStringLiteral("300"));
        e.B("HasHeading", false);
        e.B("UseFocusRing", true);
        e.S("InitialValue", QString());
        e.I("HeadingIndex", -1);
        e.B("ScrollbarHorizontal", true);
        e.B("ScrollBarVertical", true);
        e.I("GridLinesHorizontal", 0);
        e.I("GridLinesVertical", 0);
        e.I("DefaultRowHeight", 12);
        e.I("_ScrollWidth", -1);
        e.I("_ScrollOffset", 0);
        e.B("Hierarchical", true);
        e.B("EnableDrag", false);
        e.B("EnableDragReorder", false);
        e.B("RequiresSelection", false);
        e.I("SelectionType", 0);
        e.B("ColumnsResizable", false);
        e.B("AutoHideScrollbars", true);
        e.S("DataSource", QString());
        e.S("DataField", QString());
        break;
    case ControlKind::PopupMenu:
        e.S("InitialValue", QString());
        e.I("ListIndex", 0);
        e.S("DataSource", QString());
        e.S("DataField", QString());
        break;
    case ControlKind::CheckBox:
        e.S("Caption", QString());
        e.B("Value", false);
        e.S("DataSource", QString());
        e.S("DataField", QString());
        break;
    case ControlKind::RadioButton:
        e.S("Caption", QString());
        e.B("Value", false);
        break;
    }
    // Must come after the last write. An override still unused means its name matched no entry
    // this kind writes; for example, Ov("Caption", ...) on a StaticText row would throw here.
    e.finish();
    return b.entries();
}

using K = ControlKind;
// Parent names for rows on the two tab panels. They match the name fields of the rows numbered 1
// and 38.
const char* const TP1 = "TabPanel1";
const char* const TP2 = "TabPanel2";

// Creation order. Pages count from 1; the six hidden controls lie below the
// design height.
std::vector<Row> Rows()
{
    // Shared by the two search fields in rows 2 and 53; row 4 gives its own colour.
    const Color green(0xD5ECAE);
    // Rows are listed in number order, 1 to 60, and BuildDesigns keeps that order. tabIndex values
    // repeat across the table and are written as given. Rows builds a fresh vector on each call;
    // its only caller is BuildDesigns, which runs once through the static in ControlDesigns.
    return {
        {1, "TabPanel1", K::TabPanel, 434, 32, 426, 477, "LTRB", 0, "", 0, true,
         {Ov("TabDefinition", "Terminal\rImages\rPlanche contact\rEditeur hexadécimal")}},
        {2, "EditFieldElementChoisiSource", K::EditField, 563, 67, 277, 22, "LTR", 0, TP1, 1, true,
         {Ov("BackColor", green)}},
        {3, "EditFieldterminal", K::EditField, 441, 214, 416, 288, "LTRB", 1, TP1, 1, true,
         {Ov("Multiline", true), Ov("Styled", true), Ov("TextColor", Color(0xFFFF00)),
          Ov("BackColor", Color(0x666666))}},
        {4, "EditFieldElementChoisidestination", K::EditField, 563, 94, 277, 22, "LTR", 2, TP1, 1, true,
         {Ov("BackColor", Color(0xC4DA74))}},
        {5, "BevelButton1", K::BevelButton, 563, 120, 277, 22, "LTR", 5, TP1, 1, true,
         {Ov("Caption", "Commandes"), Ov("HasMenu", 2)}},
        {6, "Canvas1", K::Canvas, 498, 63, 354, 440, "LTRB", 0, TP1, 2, true, {}},
        {7, "BevelButton3", K::BevelButton, 441, 73, 24, 24, "-", 1, TP1, 2, true, {Ov("TextSize", 0)}},
        {8, "BevelButton4", K::BevelButton, 466, 73, 24, 24, "-", 2, TP1, 2, true, {Ov("TextSize", 0)}},
        {9, "BevelButton5", K::BevelButton, 466, 98, 24, 24, "-", 3, TP1, 2, true, {Ov("TextSize", 0)}},
        {10, "BevelButton6", K::BevelButton, 441, 98, 24, 24, "-", 4, TP1, 2, true, {Ov("TextSize", 0)}},
        {11, "ScrollBarVPlancheContact", K::ScrollBar, 835, 65, 16, 440, "TRB", 0, TP1, 3, true, {}},
        {12, "CanvasPlancheContact", K::CanvasAvecImage, 474, 65, 360, 440, "LTRB", 10, TP1, 3, true, {}},
        {13, "BevelButton7", K::BevelButton, 441, 65, 24, 24, "-", 1, TP1, 3, true, {Ov("Caption", "16")}},
        {14, "BevelButton8", K::BevelButton, 441, 90, 24, 24, "-", 2, TP1, 3, true, {Ov("Caption", "32")}},
        {15, "BevelButton9", K::BevelButton, 441, 123, 24, 24, "-", 3, TP1, 3, true, {Ov("Caption", "32")}},
        {16, "BevelButton10", K::BevelButton, 441, 115, 24, 24, "-", 4, TP1, 3, true, {Ov("Caption", "48")}},
        {17, "BevelButton11", K::BevelButton, 441, 140, 24, 24, "-", 5, TP1, 3, true, {Ov("Caption", "64")}},
        {18, "BevelButton12", K::BevelButton, 441, 165, 24, 24, "-", 6, TP1, 3, true, {Ov("Caption", "96")}},
        {19, "BevelButton13", K::BevelButton, 441, 190, 24, 24, "-", 7, TP1, 3, true, {Ov("Caption", "128")}},
        {20, "BevelButton14", K::BevelButton, 441, 215, 24, 24, "-", 8, TP1, 3, true, {Ov("Caption", "192")}},
        {21, "BevelButton15", K::BevelButton, 441, 240, 24, 24, "-", 9, TP1, 3, true, {Ov("Caption", "256")}},
        {22, "BevelButton16", K::BevelButton, 441, 265, 24, 24, "-", 10, TP1, 3, true, {Ov("Caption", "384")}},
        {23, "RectangleCouleurPoliceTerminal", K::Rectangle, 456, 187, 15, 15, "LT", -1, TP1, 1, true, {}},
        {24, "RectangleCouleurFondTerminal", K::Rectangle, 488, 187, 15, 15, "LT", -1, TP1, 1, true, {}},
        {25, "EditFieldELigneDeCommande", K::EditField, 563, 145, 277, 22, "LTR", 6, TP1, 1, true,
         {Ov("TextSize", 0)}},
        {26, "PushButton2", K::PushButton, 760, 182, 80, 20, "TR", 7, TP1, 1, true,
         {Ov("Caption", "Execute"), Ov("Default", true)}},
        {27, "RectangleCouleurMotif", K::Rectangle, 521, 187, 15, 15, "LT", -1, TP1, 1, true, {}},
        // 107 wide, up to the command line, not 100: "Ligne de commande" takes
        // 102 pixels in the platform's font, and the last letter was cut.
        {28, "StaticTextLigneDeCommande", K::StaticText, 456, 147, 107, 20, "-", 8, TP1, 1, true,
         {Ov("Text", "Ligne de commande"), Ov("Bold", false)}},
        {29, "EditFieldHexadecimal", K::EditField, 503, 65, 170, 439, "LTB", 0, TP1, 4, true,
         {Ov("Multiline", true), Ov("Styled", true)}},
        {30, "EditFieldTexte", K::EditField, 712, 65, 137, 439, "LTRB", 1, TP1, 4, true,
         {Ov("Multiline", true), Ov("Styled", true)}},
        {31, "CanvasSeparateur2", K::ClassSeparateurVertical, 685, 203, 6, 25, "L", 0, TP1, 4, true, {}},
        {32, "BevelButton17", K::BevelButton, 444, 68, 48, 24, "-", 2, TP1, 4, true, {Ov("Caption", "ASCII")}},
        {33, "BevelButton18", K::BevelButton, 444, 91, 48, 24, "-", 3, TP1, 4, true, {Ov("Caption", "HEXA")}},
        {34, "BevelButtonTestEspace", K::BevelButton, 444, 121, 48, 24, "-", 4, TP1, 4, true,
         {Ov("Caption", "+1")}},
        {35, "StaticTextSource1", K::StaticText, 456, 71, 80, 18, "-", 9, TP1, 1, true, {Ov("Text", "Source")}},
        {36, "StaticTextDestination1", K::StaticText, 456, 98, 80, 18, "-", 10, TP1, 1, true,
         {Ov("Text", "Destination")}},
        {37, "TabPanel3", K::TabPanel, 6, 545, 851, 93, "LR", 1, "", 0, false,
         {Ov("TabDefinition", "Recherche")}},
        {38, "TabPanel2", K::TabPanel, 9, 32, 395, 477, "LTB", 2, "", 0, true,
         {Ov("TabDefinition", "HD\rArchives")}},
        {39, "ListBoxListingDossier", K::Listbox, 14, 114, 190, 387, "LTRB", 1, TP2, 1, true, {}},
        {40, "ListBoxListingDossier1", K::Listbox, 16, 196, 382, 308, "LTRB", 0, TP2, 2, true, {}},
        {41, "ListBoxListingDossier2", K::Listbox, 220, 114, 190, 387, "LTRB", 3, TP2, 1, true, {}},
        {42, "CanvasSeparateur3", K::ClassSeparateurVertical, 209, 226, 6, 25, "L", 4, TP2, 1, true, {}},
        {43, "StaticTextSource", K::StaticText, 16, 67, 188, 18, "T", 5, TP2, 1, true,
         {Ov("Text", "Source"), Ov("TextAlign", 1)}},
        {44, "StaticTextDestination", K::StaticText, 220, 67, 169, 18, "T", 6, TP2, 1, true,
         {Ov("Text", "Destination"), Ov("TextAlign", 1)}},
        {45, "PushButtonChoixDossierSource", K::PushButton, 16, 89, 181, 18, "LT", 7, TP2, 1, true,
         {Ov("Caption", "Choisir un dossier")}},
        {46, "PushButtonChoixDossierDestination", K::PushButton, 216, 89, 169, 18, "T", 8, TP2, 1, true,
         {Ov("Caption", "Choisir un dossier")}},
        {47, "PushButtonCreerArchive", K::PushButton, 16, 71, 382, 18, "LTR", 1, TP2, 2, true,
         {Ov("Caption", "créer une archive")}},
        {48, "PopupMenuRechercher", K::PopupMenu, 143, 96, 255, 20, "LTR", 2, TP2, 2, true,
         {Ov("InitialValue", "dans les archives")}},
        {49, "StaticTextRechercher", K::StaticText, 16, 94, 72, 20, "LT", 3, TP2, 2, true,
         {Ov("Text", "Rechercher"), Ov("Bold", false)}},
        {50, "PopupMenuOptions", K::PopupMenu, 143, 122, 84, 20, "LTR", 4, TP2, 2, true,
         {Ov("InitialValue", "contient")}},
        {51, "StaticTextLesFichiers", K::StaticText, 16, 120, 120, 20, "LT", 5, TP2, 2, true,
         {Ov("Text", "les fichiers dont le nom"), Ov("Bold", false)}},
        {52, "PushButtonLancerRecherche", K::PushButton, 243, 154, 155, 20, "LTR", 6, TP2, 2, true,
         {Ov("Caption", "Rechercher")}},
        {53, "EditFieldMotifFind", K::EditField, 243, 120, 155, 22, "LTR", 7, TP2, 2, true,
         {Ov("BackColor", green)}},
        {54, "CheckBoxFichiersInvisibles", K::CheckBox, 6, 532, 221, 20, "LB", 3, "", 0, false,
         {Ov("Caption", "Afficher les fichiers invisibles"), Ov("Bold", true)}},
        {55, "StaticText1", K::StaticText, 181, 7, 510, 20, "LTR", 4, "", 0, true,
         {Ov("Text", "Pellucine"), Ov("TextAlign", 1), Ov("Italic", true)}},
        {56, "CanvasSeparateur1", K::ClassSeparateurVertical, 416, 243, 6, 25, "L", 0, "", 0, true, {}},
        {57, "PopupMenu2", K::PopupMenu, 181, 762, 123, 20, "LT", 5, "", 0, false, {}},
        {58, "EditFieldMotifFindGrep", K::EditField, 323, 762, 399, 22, "LTR", 6, "", 0, false,
         {Ov("TextSize", 0)}},
        {59, "RadioButtonDestination", K::RadioButton, 389, 714, 90, 20, "-", 8, "", 0, false,
         {Ov("Caption", "Destination")}},
        {60, "RadioButtonSource", K::RadioButton, 389, 686, 90, 20, "-", 9, "", 0, false,
         {Ov("Caption", "Source"), Ov("Value", true)}},
    };
}

// Turns each row into a ControlDesign in table order. If a row's overrides do not fit its class,
// BuildRecord throws and no vector is returned.
std::vector<ControlDesign> BuildDesigns()
{
    std::vector<ControlDesign> out;
    // The range-for keeps the temporary vector from Rows alive for the whole loop, so the
    // Emitter's pointers into r.overrides stay valid while each record is built.
    for (const Row& r : Rows()) {
        ControlDesign d;
        d.number = r.number;
        d.name = QString::fromLatin1(r.name);
        d.kind = r.kind;
        d.recordClass = RecordClassOf(r.kind);
        d.record = BuildRecord(r);
        out.push_back(std::move(d));
    }
    return out;
}

// Writes straight to the builder with no Emitter, so there are no overrides and no check for
// unused ones. The width and height come from kDesignWidth and kDesignHeight.
fw::PropRecord BuildWindowRecord()
{
    RecordBuilder b("Window");
    b.Int("Placement", 3)
        .Int("Width", kDesignWidth)
        .Int("Height", kDesignHeight)
        .Int("MinWidth", 64)
        .Int("MinHeight", 64)
        .Int("MaxWidth", 32000)
        .Int("MaxHeight", 32000)
        .Int("Frame", 9)
        .Bool("Composite", true)
        .Bool("HasBackColor", true)
        .Col("BackColor", Color(0x333333))
        .Str("Title", QStringLiteral("Pellucine"))
        .Bool("Visible", true)
        .Bool("FullScreen", false)
        .Bool("MenuBarVisible", true)
        .Bool("CloseButton", true)
        .Bool("Resizeable", true)
        .Bool("LiveResize", true)
        .Bool("MaximizeButton", true)
        .Bool("MinimizeButton", true)
        .Int("MacProcID", 0);
    return b.entries();
}

} // namespace

const fw::PropRecord& WindowDesignRecord()
{
    // Built on the first call under C++ static-initialisation rules and kept for the program's
    // life, so the returned reference stays valid.
    static const fw::PropRecord record = BuildWindowRecord();
    return record;
}

const std::vector<ControlDesign>& ControlDesigns()
{
    // If BuildRecord throws, the static stays uninitialised, so the next call tries again and
    // throws again.
    static const std::vector<ControlDesign> designs = BuildDesigns();
    return designs;
}

// Searches linearly in creation order and returns the first match. The pointer points into the
// static vector and stays valid for the program's life.
const ControlDesign* FindDesign(const QString& name)
{
    for (const ControlDesign& d : ControlDesigns())
        if (d.name == name)
            return &d;
    return nullptr;
}

} // namespace mainwindow

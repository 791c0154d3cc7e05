/*
 * Maps each decoded property entry to a setter by its name. Controls look first in the table for
 * their class name, then in the table every control shares; windows have a table of their own with
 * no fallback. Every table is built once, on first use, into a function-local static and never
 * changes afterwards. Names listed as ignored map to setters that do nothing, so they count as
 * applied. ApplyEntries hands each entry, in record order, to the object's SetPropertyEntry, and
 * HasSetter answers from the same tables.
 */
#include "framework/applier.h"

#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "framework/listbox.h"
#include "framework/records.h"
#include "framework/window.h"

#include <QHash>

#include <functional>

namespace fw {
namespace {

using ControlSetter = std::function<void(Control&, const PropEntry&)>;
using SetterTable = QHash<QByteArray, ControlSetter>;

// A setter that casts to the control's class first; a control of another
// class (which cannot happen through the tables) is left alone.
template <class T, class Fn>
ControlSetter as(Fn fn)
{
    // The lambda keeps its own copy of fn. qobject_cast yields null for a control that is not a T,
    // so a mismatched className makes the setter a no-op while ApplyControlEntry still reports the
    // entry as applied.
    return [fn](Control& control, const PropEntry& e) {
        if (T* typed = qobject_cast<T*>(&control))
            fn(*typed, e);
    };
}

// Design codes that have no meaning on this platform: accepted, ignored.
void ignoreEach(SetterTable& table, std::initializer_list<const char*> names)
{
    // Each name gets a setter that does nothing, so lookups succeed: ApplyControlEntry returns
    // true and HasSetter reports the name as known. QHash::insert replaces any setter already
    // stored under the same name in that table.
    for (const char* name : names)
        table.insert(QByteArray(name), [](Control&, const PropEntry&) {});
}

const SetterTable& commonTable()
{
    // The lambda runs once, on the first call; later calls return the same table.
    static const SetterTable table = [] {
        SetterTable t;
        // Each setter reads just the PropEntry field of its type (s for text, i for numbers, b for
        // flags, c for colours); the other fields are not looked at.
        t.insert("Name", [](Control& c, const PropEntry& e) { c.SetName(e.s); });
        t.insert("Index", [](Control& c, const PropEntry& e) { c.SetIndex(e.i); });
        t.insert("Left", [](Control& c, const PropEntry& e) { c.SetLeft(e.i); });
        t.insert("Top", [](Control& c, const PropEntry& e) { c.SetTop(e.i); });
        t.insert("Width", [](Control& c, const PropEntry& e) { c.SetWidth(e.i); });
        t.insert("Height", [](Control& c, const PropEntry& e) { c.SetHeight(e.i); });
        t.insert("LockLeft", [](Control& c, const PropEntry& e) { c.SetLockLeft(e.b); });
        t.insert("LockTop", [](Control& c, const PropEntry& e) { c.SetLockTop(e.b); });
        t.insert("LockRight", [](Control& c, const PropEntry& e) { c.SetLockRight(e.b); });
        t.insert("LockBottom", [](Control& c, const PropEntry& e) { c.SetLockBottom(e.b); });
        t.insert("TabPanelIndex", [](Control& c, const PropEntry& e) { c.SetTabPanelIndex(e.i); });
        t.insert("InitialParent", [](Control& c, const PropEntry& e) { c.SetInitialParent(e.s); });
        t.insert("Visible", [](Control& c, const PropEntry& e) { c.SetVisible(e.b); });
        t.insert("Enabled", [](Control& c, const PropEntry& e) { c.SetEnabled(e.b); });
        t.insert("HelpTag", [](Control& c, const PropEntry& e) { c.SetHelpTag(e.s); });
        t.insert("AutoDeactivate", [](Control& c, const PropEntry& e) { c.SetAutoDeactivate(e.b); });
        t.insert("TabIndex", [](Control& c, const PropEntry& e) { c.SetTabIndex(e.i); });
        t.insert("TabStop", [](Control& c, const PropEntry& e) { c.SetTabStop(e.b); });
        t.insert("TextFont", [](Control& c, const PropEntry& e) { c.SetTextFont(e.s); });
        t.insert("TextSize", [](Control& c, const PropEntry& e) { c.SetTextSize(e.i); });
        t.insert("Bold", [](Control& c, const PropEntry& e) { c.SetBold(e.b); });
        t.insert("Italic", [](Control& c, const PropEntry& e) { c.SetItalic(e.b); });
        t.insert("Underline", [](Control& c, const PropEntry& e) { c.SetUnderline(e.b); });
        // UseFocusRing is a no-op only for classes whose own table lacks it: the Canvas table,
        // searched first, has a real setter.
        ignoreEach(t, {"DataSource", "DataField", "UseFocusRing"});
        return t;
    }();
    return table;
}

// Class tables are returned by value, and each is called once, from the static initializer in
// classTable.
SetterTable tabPanelTable()
{
    SetterTable t;
    // TabDefinition arrives as one string, handed to the panel unchanged.
    t.insert("TabDefinition", as<TabPanel>([](TabPanel& c, const PropEntry& e) { c.SetTabDefinition(e.s); }));
    t.insert("SmallTabs", as<TabPanel>([](TabPanel& c, const PropEntry& e) { c.SetSmallTabs(e.b); }));
    // Value is typed per class: an integer here and for ScrollBar, but a flag for BevelButton,
    // CheckBox and RadioButton.
    t.insert("Value", as<TabPanel>([](TabPanel& c, const PropEntry& e) { c.SetValue(e.i); }));
    return t;
}

SetterTable editFieldTable()
{
    SetterTable t;
    t.insert("Border", as<EditField>([](EditField& c, const PropEntry& e) { c.SetBorder(e.b); }));
    t.insert("Multiline", as<EditField>([](EditField& c, const PropEntry& e) { c.SetMultiline(e.b); }));
    t.insert("ScrollbarHorizontal", as<EditField>([](EditField& c, const PropEntry& e) { c.SetScrollbarHorizontal(e.b); }));
    t.insert("ScrollbarVertical", as<EditField>([](EditField& c, const PropEntry& e) { c.SetScrollbarVertical(e.b); }));
    t.insert("Styled", as<EditField>([](EditField& c, const PropEntry& e) { c.SetStyled(e.b); }));
    t.insert("Password", as<EditField>([](EditField& c, const PropEntry& e) { c.SetPassword(e.b); }));
    t.insert("TextColor", as<EditField>([](EditField& c, const PropEntry& e) { c.SetTextColor(e.c); }));
    t.insert("BackColor", as<EditField>([](EditField& c, const PropEntry& e) { c.SetBackColor(e.c); }));
    // Each carriage return becomes a line feed, so "a\rb" reaches the field as "a\nb". The copy of
    // e.s is needed because replace works in place on a const entry. The StaticText Text setter
    // passes text unchanged.
    t.insert("Text", as<EditField>([](EditField& c, const PropEntry& e) { c.SetText(QString(e.s).replace(QLatin1Char('\r'), QLatin1Char('\n'))); }));
    t.insert("Mask", as<EditField>([](EditField& c, const PropEntry& e) { c.SetMask(e.s); }));
    t.insert("ReadOnly", as<EditField>([](EditField& c, const PropEntry& e) { c.SetReadOnly(e.b); }));
    t.insert("LimitText", as<EditField>([](EditField& c, const PropEntry& e) { c.SetLimitText(e.i); }));
    t.insert("AcceptTabs", as<EditField>([](EditField& c, const PropEntry& e) { c.SetAcceptTabs(e.b); }));
    t.insert("Alignment", as<EditField>([](EditField& c, const PropEntry& e) { c.SetAlignment(e.i); }));
    // Format is accepted for edit fields and dropped.
    ignoreEach(t, {"Format"});
    return t;
}

SetterTable bevelButtonTable()
{
    SetterTable t;
    t.insert("Caption", as<BevelButton>([](BevelButton& c, const PropEntry& e) { c.SetCaption(e.s); }));
    // HasMenu takes the integer field, not the flag.
    t.insert("HasMenu", as<BevelButton>([](BevelButton& c, const PropEntry& e) { c.SetHasMenu(e.i); }));
    t.insert("MenuValue", as<BevelButton>([](BevelButton& c, const PropEntry& e) { c.SetMenuValue(e.i); }));
    t.insert("Value", as<BevelButton>([](BevelButton& c, const PropEntry& e) { c.SetValue(e.b); }));
    // AcceptFocus is ignored here but applied by the Canvas table.
    ignoreEach(t, {"CaptionAlign", "CaptionPlacement", "CaptionDelta", "IconAlign", "IconDX", "IconDY",
                   "Bevel", "ButtonType", "AcceptFocus"});
    return t;
}

SetterTable canvasTable()
{
    SetterTable t;
    t.insert("AcceptFocus", as<Canvas>([](Canvas& c, const PropEntry& e) { c.SetAcceptFocus(e.b); }));
    t.insert("AcceptTabs", as<Canvas>([](Canvas& c, const PropEntry& e) { c.SetAcceptTabs(e.b); }));
    t.insert("EraseBackground", as<Canvas>([](Canvas& c, const PropEntry& e) { c.SetEraseBackground(e.b); }));
    // This real setter takes precedence over the shared no-op for UseFocusRing.
    t.insert("UseFocusRing", as<Canvas>([](Canvas& c, const PropEntry& e) { c.SetUseFocusRing(e.b); }));
    return t;
}

SetterTable scrollBarTable()
{
    SetterTable t;
    t.insert("Minimum", as<ScrollBar>([](ScrollBar& c, const PropEntry& e) { c.SetMinimum(e.i); }));
    t.insert("Maximum", as<ScrollBar>([](ScrollBar& c, const PropEntry& e) { c.SetMaximum(e.i); }));
    t.insert("Value", as<ScrollBar>([](ScrollBar& c, const PropEntry& e) { c.SetValue(e.i); }));
    t.insert("LineStep", as<ScrollBar>([](ScrollBar& c, const PropEntry& e) { c.SetLineStep(e.i); }));
    t.insert("PageStep", as<ScrollBar>([](ScrollBar& c, const PropEntry& e) { c.SetPageStep(e.i); }));
    t.insert("LiveScroll", as<ScrollBar>([](ScrollBar& c, const PropEntry& e) { c.SetLiveScroll(e.b); }));
    // As for BevelButton, AcceptFocus is accepted and dropped.
    ignoreEach(t, {"AcceptFocus"});
    return t;
}

SetterTable rectangleTable()
{
    SetterTable t;
    // Colour entries read the c field; BorderWidth reads the integer one.
    t.insert("FillColor", as<Rectangle>([](Rectangle& c, const PropEntry& e) { c.SetFillColor(e.c); }));
    t.insert("BorderWidth", as<Rectangle>([](Rectangle& c, const PropEntry& e) { c.SetBorderWidth(e.i); }));
    t.insert("TopLeftColor", as<Rectangle>([](Rectangle& c, const PropEntry& e) { c.SetTopLeftColor(e.c); }));
    t.insert("BottomRightColor", as<Rectangle>([](Rectangle& c, const PropEntry& e) { c.SetBottomRightColor(e.c); }));
    return t;
}

SetterTable pushButtonTable()
{
    SetterTable t;
    t.insert("Caption", as<PushButton>([](PushButton& c, const PropEntry& e) { c.SetCaption(e.s); }));
    t.insert("Default", as<PushButton>([](PushButton& c, const PropEntry& e) { c.SetDefault(e.b); }));
    t.insert("Cancel", as<PushButton>([](PushButton& c, const PropEntry& e) { c.SetCancel(e.b); }));
    return t;
}

SetterTable staticTextTable()
{
    SetterTable t;
    t.insert("Text", as<StaticText>([](StaticText& c, const PropEntry& e) { c.SetText(e.s); }));
    t.insert("TextAlign", as<StaticText>([](StaticText& c, const PropEntry& e) { c.SetTextAlign(e.i); }));
    t.insert("TextColor", as<StaticText>([](StaticText& c, const PropEntry& e) { c.SetTextColor(e.c); }));
    t.insert("Multiline", as<StaticText>([](StaticText& c, const PropEntry& e) { c.SetMultiline(e.b); }));
    return t;
}

SetterTable listboxTable()
{
    SetterTable t;
    t.insert("Border", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetBorder(e.b); }));
    t.insert("ColumnCount", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetColumnCount(e.i); }));
    t.insert("ColumnWidths", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetColumnWidths(e.s); }));
    t.insert("HasHeading", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetHasHeading(e.b); }));
    t.insert("InitialValue", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetInitialValue(e.s); }));
    t.insert("ScrollbarHorizontal", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetScrollbarHorizontal(e.b); }));
    // Lookups are case-sensitive: this key has a capital B, while the horizontal key here and both
    // EditField scrollbar keys use a lower b.
    t.insert("ScrollBarVertical", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetScrollBarVertical(e.b); }));
    t.insert("DefaultRowHeight", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetDefaultRowHeight(e.i); }));
    t.insert("Hierarchical", as<Listbox>([](Listbox& c, const PropEntry& e) { c.SetHierarchical(e.b); }));
    // These Listbox names, the underscore ones included, are dropped without effect.
    ignoreEach(t, {"HeadingIndex", "GridLinesHorizontal", "GridLinesVertical", "_ScrollWidth", "_ScrollOffset",
                   "EnableDrag", "EnableDragReorder", "RequiresSelection", "SelectionType",
                   "ColumnsResizable", "AutoHideScrollbars"});
    return t;
}

SetterTable popupMenuTable()
{
    SetterTable t;
    t.insert("InitialValue", as<PopupMenu>([](PopupMenu& c, const PropEntry& e) { c.SetInitialValue(e.s); }));
    // ListIndex reads the integer field, InitialValue the string one.
    t.insert("ListIndex", as<PopupMenu>([](PopupMenu& c, const PropEntry& e) { c.SetListIndex(e.i); }));
    return t;
}

SetterTable checkBoxTable()
{
    SetterTable t;
    // CheckBox and RadioButton share the same two names and field types, each casting to its own
    // class.
    t.insert("Caption", as<CheckBox>([](CheckBox& c, const PropEntry& e) { c.SetCaption(e.s); }));
    t.insert("Value", as<CheckBox>([](CheckBox& c, const PropEntry& e) { c.SetValue(e.b); }));
    return t;
}

SetterTable radioButtonTable()
{
    SetterTable t;
    t.insert("Caption", as<RadioButton>([](RadioButton& c, const PropEntry& e) { c.SetCaption(e.s); }));
    t.insert("Value", as<RadioButton>([](RadioButton& c, const PropEntry& e) { c.SetValue(e.b); }));
    return t;
}

const SetterTable* classTable(const QByteArray& className)
{
    // Class names absent from this map, such as Window, get nullptr, and ApplyControlEntry then
    // falls back to the shared table alone.
    static const QHash<QByteArray, SetterTable> tables = {
        {"TabPanel", tabPanelTable()},       {"EditField", editFieldTable()},
        {"BevelButton", bevelButtonTable()}, {"Canvas", canvasTable()},
        {"ScrollBar", scrollBarTable()},     {"Rectangle", rectangleTable()},
        {"PushButton", pushButtonTable()},   {"StaticText", staticTextTable()},
        {"Listbox", listboxTable()},         {"PopupMenu", popupMenuTable()},
        {"CheckBox", checkBoxTable()},       {"RadioButton", radioButtonTable()},
    };
    auto it = tables.constFind(className);
    // The pointer targets the static map's value, which lives for the whole run since the map is
    // const.
    return it == tables.constEnd() ? nullptr : &it.value();
}

using WindowSetter = std::function<void(Window&, const PropEntry&)>;

const QHash<QByteArray, WindowSetter>& windowTable()
{
    // Window entries have no shared fallback: a name missing here is unknown for every window,
    // even Name, which every control accepts.
    static const QHash<QByteArray, WindowSetter> table = [] {
        QHash<QByteArray, WindowSetter> t;
        t.insert("Placement", [](Window& w, const PropEntry& e) { w.SetPlacement(e.i); });
        t.insert("Left", [](Window& w, const PropEntry& e) { w.SetLeft(e.i); });
        t.insert("Top", [](Window& w, const PropEntry& e) { w.SetTop(e.i); });
        t.insert("Width", [](Window& w, const PropEntry& e) { w.SetWidth(e.i); });
        t.insert("Height", [](Window& w, const PropEntry& e) { w.SetHeight(e.i); });
        t.insert("MinWidth", [](Window& w, const PropEntry& e) { w.SetMinWidth(e.i); });
        t.insert("MinHeight", [](Window& w, const PropEntry& e) { w.SetMinHeight(e.i); });
        t.insert("MaxWidth", [](Window& w, const PropEntry& e) { w.SetMaxWidth(e.i); });
        t.insert("MaxHeight", [](Window& w, const PropEntry& e) { w.SetMaxHeight(e.i); });
        t.insert("Frame", [](Window& w, const PropEntry& e) { w.SetFrame(e.i); });
        t.insert("HasBackColor", [](Window& w, const PropEntry& e) { w.SetHasBackColor(e.b); });
        t.insert("BackColor", [](Window& w, const PropEntry& e) { w.SetBackColor(e.c); });
        t.insert("Title", [](Window& w, const PropEntry& e) { w.SetTitle(e.s); });
        t.insert("Visible", [](Window& w, const PropEntry& e) { w.SetVisible(e.b); });
        t.insert("FullScreen", [](Window& w, const PropEntry& e) { w.SetFullScreen(e.b); });
        t.insert("MenuBarVisible", [](Window& w, const PropEntry& e) { w.SetMenuBarVisible(e.b); });
        t.insert("CloseButton", [](Window& w, const PropEntry& e) { w.SetCloseButton(e.b); });
        t.insert("Resizeable", [](Window& w, const PropEntry& e) { w.SetResizeable(e.b); });
        t.insert("LiveResize", [](Window& w, const PropEntry& e) { w.SetLiveResize(e.b); });
        t.insert("MaximizeButton", [](Window& w, const PropEntry& e) { w.SetMaximizeButton(e.b); });
        t.insert("MinimizeButton", [](Window& w, const PropEntry& e) { w.SetMinimizeButton(e.b); });
        // Composite joins MacProcID as a no-op.
        for (const char* ignored : {"Composite", "MacProcID"})
            t.insert(QByteArray(ignored), [](Window&, const PropEntry&) {});
        return t;
    }();
    return table;
}

} // namespace

// The class table is searched before the shared one, so a class setter shadows a shared one of the
// same name. For example, UseFocusRing on a Canvas reaches SetUseFocusRing, while on a PushButton
// it finds the shared no-op. A name neither table holds returns false and changes nothing.
bool ApplyControlEntry(Control& control, const QByteArray& className, const PropEntry& entry)
{
    if (const SetterTable* table = classTable(className)) {
        auto it = table->constFind(entry.name);
        if (it != table->constEnd()) {
            it.value()(control, entry);
            return true;
        }
    }
    // commonTable() returns the same static each time, so comparing with a second call's end is
    // valid.
    auto it = commonTable().constFind(entry.name);
    if (it != commonTable().constEnd()) {
        it.value()(control, entry);
        return true;
    }
    return false;
}

bool ApplyWindowEntry(Window& window, const PropEntry& entry)
{
    auto it = windowTable().constFind(entry.name);
    if (it == windowTable().constEnd())
        return false;
    it.value()(window, entry);
    return true;
}

void ApplyEntries(Control& control, const PropRecord& entries)
{
    // Entries go through the control's SetPropertyEntry one at a time in record order, so when a
    // name repeats, the later entry is applied last.
    for (const PropEntry& entry : entries)
        control.SetPropertyEntry(entry);
}

void ApplyEntries(Window& window, const PropRecord& entries)
{
    // Windows follow the same order through their own SetPropertyEntry.
    for (const PropEntry& entry : entries)
        window.SetPropertyEntry(entry);
}

bool HasSetter(const QByteArray& className, const QByteArray& propertyName)
{
    // Window is checked by name before any class table. Any other class, known or not, still
    // matches every shared name, so HasSetter("Foo", "Left") is true.
    if (className == "Window")
        return windowTable().contains(propertyName);
    // A class table that lacks the name does not end the search; the shared table is still
    // consulted.
    if (const SetterTable* table = classTable(className); table && table->contains(propertyName))
        return true;
    return commonTable().contains(propertyName);
}

} // namespace fw

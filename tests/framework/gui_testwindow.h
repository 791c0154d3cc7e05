#pragma once

// A small window built the way every window of the program is built: its own
// record, then controls made, named and given their records through
// fw::RecordBuilder (so the byte form is decoded on the way).

#include "framework/gui.h"
#include "framework/records.h"

#include <QStringList>
#include <QTest>

#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace guitest {

// A double-click as the platform delivers it: press, release, double-click
// press, release (QTest::mouseDClick alone sends only the third).
template <class Widget>
void DoubleClick(Widget* widget, const QPoint& pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

// A control record with the entries every control carries.
inline fw::RecordBuilder ControlRecord(const char* className, const QString& name, int left, int top, int width,
                                       int height, const QString& locks, const QString& parent = QString(),
                                       int page = 0, bool visible = true)
{
    fw::RecordBuilder r{QByteArray(className)};
    r.Str("Name", name)
        .Int("Index", -2147483647 - 1)
        .Int("Left", left)
        .Int("Top", top)
        .Int("Width", width)
        .Int("Height", height)
        .Bool("LockLeft", locks.contains('L'))
        .Bool("LockTop", locks.contains('T'))
        .Bool("LockRight", locks.contains('R'))
        .Bool("LockBottom", locks.contains('B'))
        .Int("TabPanelIndex", page)
        .Bool("Visible", visible)
        .Str("HelpTag", QString())
        .Bool("AutoDeactivate", true)
        .Bool("Enabled", true)
        .Str("InitialParent", parent);
    return r;
}

// The 21 entries of a window's own record, in the design order.
inline fw::RecordBuilder WindowRecord(int width, int height, const QString& title, bool visible = true)
{
    fw::RecordBuilder r{QByteArrayLiteral("Window")};
    r.Int("Placement", 2)
        .Int("Width", width)
        .Int("Height", height)
        .Int("MinWidth", 64)
        .Int("MinHeight", 64)
        .Int("MaxWidth", 32000)
        .Int("MaxHeight", 32000)
        .Int("Frame", 0)
        .Bool("Composite", true)
        .Bool("HasBackColor", true)
        .Col("BackColor", fw::Color(0x333333))
        .Str("Title", title)
        .Bool("Visible", visible)
        .Bool("FullScreen", false)
        .Bool("MenuBarVisible", true)
        .Bool("CloseButton", true)
        .Bool("Resizeable", true)
        .Bool("LiveResize", true)
        .Bool("MaximizeButton", true)
        .Bool("MinimizeButton", true)
        .Int("MacProcID", 0);
    return r;
}

// 400 x 300 content area:
//   TabPanelA   10, 10, 380 x 200  LTRB  tabs "Un", "Deux"
//   FieldA      20, 40, 200 x 22   LTR   on page 1 of TabPanelA
//   HiddenA     20, 70, 100 x 22   LT    on page 1, Visible false
//   ListB       20, 40, 360 x 160  LTRB  on page 2 of TabPanelA
//   ButtonOK   300, 260, 80 x 20   RB    on the window
//   NoteC       10, 230, 200 x 20  B     on the window
//   CanvasD    220, 230, 50 x 50   -     on the window
class TestWindow : public fw::Window {
public:
    TestWindow() : fw::Window(QStringLiteral("TestWindow")) {}

    QStringList events;
    int controlOpens = 0;
    static int builds;

protected:
    void Layout() override
    {
        ApplyRecord(WindowRecord(400, 300, QStringLiteral("Test")));
        Open = [this] { events << QStringLiteral("Window.Open"); };
    }

    void CreateControls() override
    {
        ++builds;
        auto* tabs = AddControl<fw::TabPanel>(QStringLiteral("TabPanelA"));
        tabs->ApplyRecord(ControlRecord("TabPanel", QStringLiteral("TabPanelA"), 10, 10, 380, 200, "LTRB")
                              .Str("TabDefinition", QStringLiteral("Un\rDeux"))
                              .Bool("SmallTabs", true)
                              .Int("Value", 0));
        tabs->Change = [this] { events << QStringLiteral("TabPanelA.Change %1").arg(Ctl<fw::TabPanel>("TabPanelA").Value()); };
        tabs->Open = [this] { ++controlOpens; };

        auto* field = AddControl<fw::EditField>(QStringLiteral("FieldA"));
        field->ApplyRecord(ControlRecord("EditField", QStringLiteral("FieldA"), 20, 40, 200, 22, "LTR",
                                         QStringLiteral("TabPanelA"), 1)
                               .Bool("Multiline", false)
                               .Str("Text", QStringLiteral("créer une archive")));
        field->Open = [this] { ++controlOpens; };

        auto* hidden = AddControl<fw::StaticText>(QStringLiteral("HiddenA"));
        hidden->ApplyRecord(ControlRecord("StaticText", QStringLiteral("HiddenA"), 20, 70, 100, 22, "LT",
                                          QStringLiteral("TabPanelA"), 1, false)
                                .Str("Text", QStringLiteral("hidden")));

        auto* list = AddControl<fw::Listbox>(QStringLiteral("ListB"));
        list->ApplyRecord(ControlRecord("Listbox", QStringLiteral("ListB"), 20, 40, 360, 160, "LTRB",
                                        QStringLiteral("TabPanelA"), 2)
                              .Int("ColumnCount", 2)
                              .Str("ColumnWidths", QStringLiteral("100%,0"))
                              .Int("DefaultRowHeight", 16)
                              .Bool("Hierarchical", true));
        list->Open = [this] { ++controlOpens; };

        auto* ok = AddControl<fw::PushButton>(QStringLiteral("ButtonOK"));
        ok->ApplyRecord(ControlRecord("PushButton", QStringLiteral("ButtonOK"), 300, 260, 80, 20, "RB")
                            .Str("Caption", QStringLiteral("OK"))
                            .Bool("Default", true)
                            .Bool("Cancel", false));
        ok->Action = [this] { events << QStringLiteral("ButtonOK.Action"); };

        auto* note = AddControl<fw::StaticText>(QStringLiteral("NoteC"));
        note->ApplyRecord(ControlRecord("StaticText", QStringLiteral("NoteC"), 10, 230, 200, 20, "B")
                              .Str("Text", QStringLiteral("Editeur hexadécimal")));

        auto* canvas = AddControl<fw::Canvas>(QStringLiteral("CanvasD"));
        canvas->ApplyRecord(ControlRecord("Canvas", QStringLiteral("CanvasD"), 220, 230, 50, 50, "")
                                .Bool("EraseBackground", true)
                                .Bool("AcceptFocus", false));
    }
};

inline int TestWindow::builds = 0;

} // namespace guitest

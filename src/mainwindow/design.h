#pragma once

#include "framework/records.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The main window's design: its own record and one record per control, in
// creation order, written as a compact table and encoded through the record
// format.
namespace mainwindow {

// The class a control is created from (the record class may be the base class).
enum class ControlKind {
    TabPanel,
    EditField,
    BevelButton,
    PushButton,
    StaticText,
    Rectangle,
    Listbox,
    PopupMenu,
    CheckBox,
    RadioButton,
    ScrollBar,
    Canvas,
    CanvasAvecImage,
    ClassSeparateurVertical,
};

struct ControlDesign {
    int number = 0;        // creation order, 1 to 60
    QString name;
    ControlKind kind = ControlKind::Canvas;
    QByteArray recordClass; // class name the record is read with
    fw::PropRecord record;
};

inline constexpr int kDesignWidth = 872;
inline constexpr int kDesignHeight = 529;
inline constexpr int kControlCount = 60;

// The window's own record (21 entries).
const fw::PropRecord& WindowDesignRecord();

// The 60 controls, in creation order.
const std::vector<ControlDesign>& ControlDesigns();

// Shortcut for tests and construction: the design of the control of that name, or nullptr.
const ControlDesign* FindDesign(const QString& name);

} // namespace mainwindow

// Building the main window: menu bar and own record, then the 60 controls in
// creation order, each made, named, given its picture and record, and bound.

#include "mainwindow/windowprincipale.h"

#include "app/menubar1.h"
#include "app/resources.h"
#include "controls/canvasavecimage.h"
#include "controls/classseparateurvertical.h"
#include "framework/gui.h"
#include "framework/records.h"
#include "mainwindow/design.h"

using namespace fw;
using mainwindow::ControlDesign;
using mainwindow::ControlKind;

// Binds the window's four own events to their member handlers. Nothing else happens here: Build
// runs Layout and CreateControls later. Each lambda captures this, and the window owns it, so the
// bindings end with the window.
WindowPrincipale::WindowPrincipale() : Window(QStringLiteral("WindowPrincipale"))
{
    Open = [this] { Event_Open(); };
    EnableMenuItems = [this] { Event_EnableMenuItems(); };
    Resizing = [this] { Event_Resizing(); };
    Resized = [this] { Event_Resized(); };
}

WindowPrincipale::~WindowPrincipale() = default;

// Goes through fw::Shared, so a call after the window has closed builds and opens a fresh
// WindowPrincipale rather than returning the old one. Use SharedIfOpen to test for an open window
// without building one.
WindowPrincipale& WindowPrincipale::Instance()
{
    return Shared<WindowPrincipale>();
}

void WindowPrincipale::Layout()
{
    // The menu bar is shared and not owned by the window. main releases MenuBar1's shared instance
    // only after the event loop has ended, so it outlives every window that points at it.
    SetMenuBar(&MenuBar1::Shared());
    // The design record is encoded to bytes and applied as the window's own record (class
    // "Window"), before any control exists.
    ApplyRecord(EncodeRecord(mainwindow::WindowDesignRecord()));
}

// Controls are made strictly in design order. The framework later raises their Open events in that
// same creation order, and Controls() lists them that way.
void WindowPrincipale::CreateControls()
{
    const auto& designs = mainwindow::ControlDesigns();
    for (int i = 0; i < int(designs.size()); ++i)
        CreateOneControl(i);
    // Return runs the command line from the command line alone: a line left
    // there (a delete answered "NON") never runs from a Return meant for
    // another field or list.
    Ctl<PushButton>("PushButton2").SetDefaultKeyFrom({&Ctl<EditField>("EditFieldELigneDeCommande")});
    // Menu handlers are registered only after every control exists and is bound.
    AddMenuHandlers(*this);
}

// The index must lie within ControlDesigns(); it is not checked here. Steps in order: make the
// control by kind, give it its picture, apply its record, set the byte-view flags, then bind its
// events.
void WindowPrincipale::CreateOneControl(int index)
{
    const ControlDesign& d = mainwindow::ControlDesigns()[size_t(index)];
    switch (d.kind) {
    case ControlKind::TabPanel: AddControl<TabPanel>(d.name); break;
    case ControlKind::EditField: AddControl<EditField>(d.name); break;
    case ControlKind::BevelButton: AddControl<BevelButton>(d.name); break;
    case ControlKind::PushButton: AddControl<PushButton>(d.name); break;
    case ControlKind::StaticText: AddControl<StaticText>(d.name); break;
    case ControlKind::Rectangle: AddControl<fw::Rectangle>(d.name); break;
    case ControlKind::Listbox: AddControl<Listbox>(d.name); break;
    case ControlKind::PopupMenu: AddControl<PopupMenu>(d.name); break;
    case ControlKind::CheckBox: AddControl<CheckBox>(d.name); break;
    case ControlKind::RadioButton: AddControl<RadioButton>(d.name); break;
    case ControlKind::ScrollBar: AddControl<ScrollBar>(d.name); break;
    case ControlKind::Canvas: AddControl<Canvas>(d.name); break;
    case ControlKind::CanvasAvecImage: AddControl<CanvasAvecImage>(d.name); break;
    case ControlKind::ClassSeparateurVertical: AddControl<ClassSeparateurVertical>(d.name); break;
    }

    // Pictures go on before the record. A picture that did not load arrives
    // as none: no icon, no backdrop.
    if (d.name == QLatin1String("BevelButton3"))
        Ctl<BevelButton>(d.name).SetIcon(Resources::BoutonRotationGauche());
    else if (d.name == QLatin1String("BevelButton4"))
        Ctl<BevelButton>(d.name).SetIcon(Resources::BoutonRotationDroite());
    else if (d.name == QLatin1String("BevelButton5"))
        Ctl<BevelButton>(d.name).SetIcon(Resources::BoutonFlipAxeH());
    else if (d.name == QLatin1String("BevelButton6"))
        Ctl<BevelButton>(d.name).SetIcon(Resources::BoutonFlipAxeV());
    else if (d.kind == ControlKind::ClassSeparateurVertical)
        Ctl<Canvas>(d.name).SetBackdrop(Resources::ControleurV());

    // Looks the new control back up by name as its base Control, whatever class the switch made.
    // Record and binding then work the same way for every kind.
    Control& control = *NotNil(FindControl(d.name));
    control.ApplyRecord(EncodeRecord(d.record));
    // The byte views hold texts of many megabytes: only the lines in sight are laid out.
    if (d.name == QLatin1String("EditFieldHexadecimal") || d.name == QLatin1String("EditFieldTexte")) {
        // These two settings come after the record, so they are what the field keeps whatever its
        // record says.
        Ctl<EditField>(d.name).SetReadOnly(true);
        Ctl<EditField>(d.name).SetLargeText(true);
    }
    // Binding comes last, once the control has its picture and record.
    BindEvents(control);
}

// Every event the window handles, control by control, in binding order.
void WindowPrincipale::BindEvents(Control& control)
{
    // The name is copied into a local. The helper lambdas below capture it by reference only while
    // BindEvents runs. The handlers they store capture just this and a member pointer, so nothing
    // dangles after return.
    const QString n = control.Name();
    auto is = [&n](const char* name) { return n == QLatin1String(name); };
    // Each helper assumes the control's class. Ctl throws NilObjectException when the name and
    // class do not match. For example, action() on "PushButton2" would fail at Ctl<BevelButton>.
    auto action = [&](void (WindowPrincipale::*h)()) {
        Ctl<BevelButton>(n).Action = [this, h] { (this->*h)(); };
    };
    auto push = [&](void (WindowPrincipale::*h)()) {
        Ctl<PushButton>(n).Action = [this, h] { (this->*h)(); };
    };
    // Sets the base Control's Open, which the framework raises after every control has been
    // created.
    auto open = [&](void (WindowPrincipale::*h)()) { control.Open = [this, h] { (this->*h)(); }; };
    // A rectangle gets both an Open handler and a MouseDown handler; MouseDown's bool result is
    // passed straight back to the control.
    auto rectangle = [&](void (WindowPrincipale::*o)(), bool (WindowPrincipale::*m)(int, int)) {
        open(o);
        Ctl<fw::Rectangle>(n).MouseDown = [this, m](int x, int y) { return (this->*m)(x, y); };
    };
    // A null drag handler leaves MouseDragPersonnel unset, so only the Open handler is bound.
    auto splitter = [&](void (WindowPrincipale::*o)(), void (WindowPrincipale::*drag)()) {
        open(o);
        if (drag)
            Ctl<ClassSeparateurVertical>(n).MouseDragPersonnel = [this, drag] { (this->*drag)(); };
    };
    // A popup gets an Open handler and a Change handler.
    auto popup = [&](void (WindowPrincipale::*o)(), void (WindowPrincipale::*c)()) {
        open(o);
        Ctl<PopupMenu>(n).Change = [this, c] { (this->*c)(); };
    };
    using Paint = bool (WindowPrincipale::*)(Graphics&, int, int, int, int);
    using Background = bool (WindowPrincipale::*)(Graphics&, int, int);
    // Binds seven Listbox events from one argument list, so argument order matters: expand, click,
    // text paint, double-click, open, background paint, collapse. Both paint handlers are raised
    // at once, always, so they must never run a command.
    auto list = [&](void (WindowPrincipale::*expand)(int), bool (WindowPrincipale::*click)(int, int, int, int),
                    Paint paint, void (WindowPrincipale::*dbl)(), void (WindowPrincipale::*o)(),
                    Background background, void (WindowPrincipale::*collapse)(int)) {
        Listbox& l = Ctl<Listbox>(n);
        l.ExpandRow = [this, expand](int row) { (this->*expand)(row); };
        l.CellClick = [this, click](int row, int column, int x, int y) { return (this->*click)(row, column, x, y); };
        l.CellTextPaint = [this, paint](Graphics& g, int row, int column, int x, int y) {
            return (this->*paint)(g, row, column, x, y);
        };
        l.DoubleClick = [this, dbl] { (this->*dbl)(); };
        open(o);
        l.CellBackgroundPaint = [this, background](Graphics& g, int row, int column) {
            return (this->*background)(g, row, column);
        };
        l.CollapseRow = [this, collapse](int row) { (this->*collapse)(row); };
    };
    using W = WindowPrincipale;

    // Only the names tested below get handlers. Any other control, such as BevelButton2 or
    // BevelButton9, keeps none.
    if (is("TabPanel1")) {
        Ctl<TabPanel>(n).Change = [this] { TabPanel1_Change(); };
    } else if (is("BevelButton1")) {
        action(&W::BevelButton1_Action);
        // BevelButton1 is the only bevel button with an Open handler as well as an Action.
        open(&W::BevelButton1_Open);
    } else if (is("BevelButton3")) {
        action(&W::BevelButton3_Action);
    } else if (is("BevelButton4")) {
        action(&W::BevelButton4_Action);
    } else if (is("BevelButton5")) {
        action(&W::BevelButton5_Action);
    } else if (is("BevelButton6")) {
        action(&W::BevelButton6_Action);
    } else if (is("ScrollBarVPlancheContact")) {
        // The scroll bar gets two handlers: ValueChanged for value changes and MouseDown, whose
        // bool result is passed back.
        ScrollBar& bar = Ctl<ScrollBar>(n);
        bar.ValueChanged = [this] { ScrollBarVPlancheContact_ValueChanged(); };
        bar.MouseDown = [this](int x, int y) { return ScrollBarVPlancheContact_MouseDown(x, y); };
    } else if (is("BevelButton7")) {
        action(&W::BevelButton7_Action);
    } else if (is("BevelButton8")) {
        action(&W::BevelButton8_Action);
    } else if (is("BevelButton10")) {
        action(&W::BevelButton10_Action);
    } else if (is("BevelButton11")) {
        action(&W::BevelButton11_Action);
    } else if (is("BevelButton12")) {
        action(&W::BevelButton12_Action);
    } else if (is("BevelButton13")) {
        action(&W::BevelButton13_Action);
    } else if (is("BevelButton14")) {
        action(&W::BevelButton14_Action);
    } else if (is("BevelButton15")) {
        action(&W::BevelButton15_Action);
    } else if (is("BevelButton16")) {
        action(&W::BevelButton16_Action);
    } else if (is("RectangleCouleurPoliceTerminal")) {
        rectangle(&W::RectangleCouleurPoliceTerminal_Open, &W::RectangleCouleurPoliceTerminal_MouseDown);
    } else if (is("RectangleCouleurFondTerminal")) {
        rectangle(&W::RectangleCouleurFondTerminal_Open, &W::RectangleCouleurFondTerminal_MouseDown);
    } else if (is("PushButton2")) {
        push(&W::PushButton2_Action);
    } else if (is("RectangleCouleurMotif")) {
        rectangle(&W::RectangleCouleurMotif_Open, &W::RectangleCouleurMotif_MouseDown);
    } else if (is("CanvasSeparateur2")) {
        // Its drag needs nothing more of the window.
        splitter(&W::CanvasSeparateur2_Open, nullptr);
    } else if (is("BevelButton17")) {
        action(&W::BevelButton17_Action);
    } else if (is("BevelButton18")) {
        action(&W::BevelButton18_Action);
    } else if (is("BevelButtonTestEspace")) {
        action(&W::BevelButtonTestEspace_Action);
    } else if (is("TabPanel2")) {
        Ctl<TabPanel>(n).Change = [this] { TabPanel2_Change(); };
    } else if (is("ListBoxListingDossier")) {
        // The three listing lists share one binding shape, each with its own set of handlers.
        list(&W::ListBoxListingDossier_ExpandRow, &W::ListBoxListingDossier_CellClick,
             &W::ListBoxListingDossier_CellTextPaint, &W::ListBoxListingDossier_DoubleClick,
             &W::ListBoxListingDossier_Open, &W::ListBoxListingDossier_CellBackgroundPaint,
             &W::ListBoxListingDossier_CollapseRow);
    } else if (is("ListBoxListingDossier1")) {
        list(&W::ListBoxListingDossier1_ExpandRow, &W::ListBoxListingDossier1_CellClick,
             &W::ListBoxListingDossier1_CellTextPaint, &W::ListBoxListingDossier1_DoubleClick,
             &W::ListBoxListingDossier1_Open, &W::ListBoxListingDossier1_CellBackgroundPaint,
             &W::ListBoxListingDossier1_CollapseRow);
    } else if (is("ListBoxListingDossier2")) {
        list(&W::ListBoxListingDossier2_ExpandRow, &W::ListBoxListingDossier2_CellClick,
             &W::ListBoxListingDossier2_CellTextPaint, &W::ListBoxListingDossier2_DoubleClick,
             &W::ListBoxListingDossier2_Open, &W::ListBoxListingDossier2_CellBackgroundPaint,
             &W::ListBoxListingDossier2_CollapseRow);
    } else if (is("CanvasSeparateur3")) {
        // Unlike CanvasSeparateur2, this separator also binds its own drag handler.
        splitter(&W::CanvasSeparateur3_Open, &W::CanvasSeparateur3_MouseDragPersonnel);
    } else if (is("PushButtonChoixDossierSource")) {
        push(&W::PushButtonChoixDossierSource_Action);
    } else if (is("PushButtonChoixDossierDestination")) {
        push(&W::PushButtonChoixDossierDestination_Action);
    } else if (is("PushButtonCreerArchive")) {
        push(&W::PushButtonCreerArchive_Action);
    } else if (is("PopupMenuRechercher")) {
        popup(&W::PopupMenuRechercher_Open, &W::PopupMenuRechercher_Change);
    } else if (is("PopupMenuOptions")) {
        popup(&W::PopupMenuOptions_Open, &W::PopupMenuOptions_Change);
    } else if (is("PushButtonLancerRecherche")) {
        push(&W::PushButtonLancerRecherche_Action);
    } else if (is("EditFieldMotifFind")) {
        Ctl<EditField>(n).TextChange = [this] { EditFieldMotifFind_TextChange(); };
    } else if (is("CheckBoxFichiersInvisibles")) {
        // The checkbox gets three handlers: MouseDown with a bool result, Open through the shared
        // helper, and Action.
        CheckBox& box = Ctl<CheckBox>(n);
        box.MouseDown = [this](int x, int y) { return CheckBoxFichiersInvisibles_MouseDown(x, y); };
        open(&W::CheckBoxFichiersInvisibles_Open);
        box.Action = [this] { CheckBoxFichiersInvisibles_Action(); };
    } else if (is("CanvasSeparateur1")) {
        splitter(&W::CanvasSeparateur1_Open, &W::CanvasSeparateur1_MouseDragPersonnel);
    } else if (is("PopupMenu2")) {
        popup(&W::PopupMenu2_Open, &W::PopupMenu2_Change);
    } else if (is("EditFieldMotifFindGrep")) {
        Ctl<EditField>(n).TextChange = [this] { EditFieldMotifFindGrep_TextChange(); };
    } else if (is("RadioButtonDestination")) {
        // Each radio button binds only Action; the two are handled separately.
        Ctl<RadioButton>(n).Action = [this] { RadioButtonDestination_Action(); };
    } else if (is("RadioButtonSource")) {
        Ctl<RadioButton>(n).Action = [this] { RadioButtonSource_Action(); };
    }
}

/*
 * Builds the preferences window: a two-tab panel holding a language popup on one page and a
 * font-size field with its label on another, plus an OK button on the window. Changes act on the
 * globals at once. The popup sets Globals::LangueCompilation and retranslates the captions, and
 * the field sets Globals::TaillePolice as the user types. In this window only OK calls
 * EnregistrerPreferences, and then it closes.
 */
#include "dialogs/wpreferences.h"

#include "app/app.h"
#include "app/globals.h"
#include "app/numbers.h"
#include "app/traduction.h"
#include "dialogs/designrecords.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "framework/text.h"

using namespace fw;
using design::Bounds;
using design::Locks;

namespace {
const Locks kNoLocks{false, false, false, false};
// Used both as the panel's control name and as the InitialParent of the controls on its pages, so
// the two must stay equal.
const QString kPanel = QStringLiteral("TabPanelPrefs");
}

WPreferences::WPreferences() : Window(QStringLiteral("WPreferences")) {}

void WPreferences::Layout()
{
    ApplyRecord(RecordBuilder("Window")
                    .Int("Placement", 1).Int("Width", 443).Int("Height", 181)
                    .Int("MinWidth", 64).Int("MinHeight", 64).Int("MaxWidth", 32000).Int("MaxHeight", 32000)
                    .Int("Frame", 0).Bool("Composite", true).Bool("HasBackColor", false).Col("BackColor", Color(0xFFFFFF))
                    .Str("Title", QStringLiteral("Preferences")).Bool("Visible", true)
                    .Bool("FullScreen", false).Bool("MenuBarVisible", true).Bool("CloseButton", true)
                    .Bool("Resizeable", false).Bool("LiveResize", false).Bool("MaximizeButton", false)
                    .Bool("MinimizeButton", true).Int("MacProcID", 0));
    // The window's Open handler is set here in Layout rather than in CreateControls; it translates
    // the captions when the window opens.
    Open = [this] { Event_Open(); };
}

void WPreferences::CreateControls()
{
    TabPanelPrefs = AddControl<TabPanel>(kPanel);
    {
        RecordBuilder r = design::ControlRecord("TabPanel", kPanel, Bounds{20, 5, 403, 137}, kNoLocks, 0);
        // Two tabs come from a CR-separated definition, and LocalisationWPreferences replaces
        // their captions at index 0 and 1.
        design::WithText(r, 0).Bool("TabStop", true).Str("TabDefinition", QStringLiteral("Langue\rPolice"))
            .Bool("SmallTabs", false).Int("Value", 0);
        TabPanelPrefs->ApplyRecord(r);
    }

    EditFieldTaillePolice = AddControl<EditField>(QStringLiteral("EditFieldTaillePolice"));
    {
        // Page 2 of the panel, shared with its label; the popup is on page 1.
        RecordBuilder r = design::ControlRecord("EditField", QStringLiteral("EditFieldTaillePolice"),
                                                Bounds{253, 72, 40, 22}, kNoLocks, 1, kPanel, 2);
        design::WithText(r, 0).Bool("TabStop", true).Bool("Border", true).Bool("Multiline", false)
            .Bool("ScrollbarHorizontal", false).Bool("ScrollbarVertical", false).Bool("Styled", false)
            .Bool("Password", false).Bool("UseFocusRing", true).Col("TextColor", Color(0x000000))
            .Col("BackColor", Color(0xFFFFFF)).Str("Format", QString()).Str("Text", QString())
            .Str("Mask", QStringLiteral("##")).Bool("ReadOnly", false).Int("LimitText", 0).Bool("AcceptTabs", false)
            .Int("Alignment", 0).Str("DataSource", QString()).Str("DataField", QString());
        EditFieldTaillePolice->ApplyRecord(r);
    }
    EditFieldTaillePolice->Open = [this] { EditFieldTaillePolice_Open(); };
    EditFieldTaillePolice->TextChange = [this] { EditFieldTaillePolice_TextChange(); };

    StaticTextTaillePolice = AddControl<StaticText>(QStringLiteral("StaticTextTaillePolice"));
    {
        RecordBuilder r = design::ControlRecord("StaticText", QStringLiteral("StaticTextTaillePolice"),
                                                Bounds{166, 74, 75, 20}, kNoLocks, 2, kPanel, 2);
        design::WithText(r, 12).Str("Text", QStringLiteral("TaillePolice :")).Int("TextAlign", 0)
            .Col("TextColor", Color(0x000000)).Bool("Multiline", false);
        StaticTextTaillePolice->ApplyRecord(r);
    }

    PopupMenu1 = AddControl<PopupMenu>(QStringLiteral("PopupMenu1"));
    {
        RecordBuilder r = design::ControlRecord("PopupMenu", QStringLiteral("PopupMenu1"), Bounds{146, 69, 150, 20},
                                                kNoLocks, 3, kPanel, 1);
        design::WithText(r, 0).Bool("TabStop", true).Str("InitialValue", QString()).Int("ListIndex", 0);
        PopupMenu1->ApplyRecord(r);
    }
    PopupMenu1->Open = [this] { PopupMenu1_Open(); };
    PopupMenu1->Change = [this] { PopupMenu1_Change(); };

    PushButton1 = AddControl<PushButton>(QStringLiteral("PushButton1"));
    {
        RecordBuilder r = design::ControlRecord("PushButton", QStringLiteral("PushButton1"), Bounds{343, 151, 80, 20},
                                                kNoLocks, 4);
        design::WithText(r, 0).Bool("TabStop", true).Str("Caption", QStringLiteral("OK")).Bool("Default", true)
            .Bool("Cancel", false);
        PushButton1->ApplyRecord(r);
    }
    PushButton1->Action = [this] { PushButton1_Action(); };
}

void WPreferences::EditFieldTaillePolice_Open()
{
    // Str turns the stored size into the field's text when the field opens.
    EditFieldTaillePolice->SetText(Str(Globals::TaillePolice));
}

void WPreferences::EditFieldTaillePolice_TextChange()
{
    // For example, typing "14" while TaillePolice is 12 gives v = 14.0, which differs, so
    // TaillePolice becomes 14; an equal value writes nothing.
    const double v = Val(EditFieldTaillePolice->Text());
    if (v != double(Globals::TaillePolice))
        Globals::TaillePolice = DoubleToInt32(v);
}

void WPreferences::PopupMenu1_Open()
{
    PopupMenu1->AddRow(QStringLiteral("English"));
    PopupMenu1->AddRow(QStringLiteral("Fran\u00E7ais"));
}

void WPreferences::PopupMenu1_Change()
{
    // Maps each row label to the language key stored in Globals::LangueCompilation; a label with
    // no entry here changes nothing.
    static const std::pair<QString, QString> kLanguages[] = {
        {QStringLiteral("English"), QStringLiteral("english")},
        {QStringLiteral("Fran\u00E7ais"), QStringLiteral("french")},
        {QStringLiteral("Espa\u00F1ol"), QStringLiteral("spanish")},
        {QStringLiteral("Cymraeg"), QStringLiteral("cymraeg")},
        {QStringLiteral("Russian"), QStringLiteral("russian")},
        {QStringLiteral("Deutsch"), QStringLiteral("german")},
        {QStringLiteral("\u010Cesk\u00FD"), QStringLiteral("\u010Desky")},
    };
    // The match uses the piece NthField returns for field 1 of the row text, with a space as the
    // separator.
    const QString word = NthField(PopupMenu1->Text(), QStringLiteral(" "), 1);
    for (const auto& [name, key] : kLanguages) {
        if (word == name) {
            // Stored first, because LocalisationWPreferences reads LangueCompilation to choose the
            // captions.
            Globals::LangueCompilation = key;
            LocalisationWPreferences();
            return;
        }
    }
}

void WPreferences::PushButton1_Action()
{
    // Saves the preferences before the window closes.
    TheApp().EnregistrerPreferences();
    Close();
}

void WPreferences::Event_Open()
{
    LocalisationWPreferences();
}

void WPreferences::LocalisationWPreferences()
{
    // n comes from the language just stored; each list below is semicolon-separated, and
    // LiteralField is given n to choose from it.
    const int n = Traduction::FiveKeyField(Globals::LangueCompilation);
    // TraductionFenetre runs before the captions in this window are set.
    Traduction::TraductionFenetre();
    TabPanelPrefs->SetCaption(0, Traduction::LiteralField(QStringLiteral("Langues;Languages;Linguas;Leithoedd;\u042F\u0437\u044B\u043A"), n));
    TabPanelPrefs->SetCaption(1, Traduction::LiteralField(QStringLiteral("Police;Font;Fonte;Ffont;\u0428\u0440\u0438\u0444\u0442"), n));
    StaticTextTaillePolice->SetText(
        Traduction::LiteralField(QStringLiteral("Taille;Size;Tama\u00F1o;Maint;\u0420\u0430\u0437\u043C\u0435\u0440"), n));
}

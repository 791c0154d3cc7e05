/*
 * Builds the yes/no confirmation window and turns a click into the shared flag
 * Globals::ConfirmationEffacement. CreateControls adds two buttons and the message label and wires
 * their handlers. Each button writes the flag and then closes the window, so the caller reads the
 * answer once the modal window returns. The title set in Layout is replaced with the current
 * language's title when the message label opens.
 */
#include "dialogs/windowconfirmation.h"

#include "app/globals.h"
#include "app/traduction.h"
#include "framework/controls.h"
#include "framework/records.h"

using namespace fw;

WindowConfirmation::WindowConfirmation() : Window(QStringLiteral("WindowConfirmation")) {}

void WindowConfirmation::Layout()
{
    ApplyRecord(RecordBuilder("Window")
                    .Int("Placement", 1).Int("Width", 612).Int("Height", 193)
                    .Int("MinWidth", 64).Int("MinHeight", 64).Int("MaxWidth", 32000).Int("MaxHeight", 32000)
                    .Int("Frame", 9).Bool("Composite", true).Bool("HasBackColor", false).Col("BackColor", Color(0xFFFFFF))
                    .Str("Title", QStringLiteral("Confirmation/Annulation")).Bool("Visible", true)
                    .Bool("FullScreen", false).Bool("MenuBarVisible", true).Bool("CloseButton", true)
                    .Bool("Resizeable", false).Bool("LiveResize", false).Bool("MaximizeButton", false)
                    .Bool("MinimizeButton", true).Int("MacProcID", 0));
}

namespace {

// An 80 by 20 push button at top 165, locked to the right and bottom edges; only name, left,
// caption, default flag and tab index differ. Its Index is the same value as
// design::kNoControlArray.
RecordBuilder Button(const char* name, int left, const char* caption, bool isDefault, int tabIndex)
{
    RecordBuilder r("PushButton");
    r.Str("Name", QString::fromLatin1(name)).Int("Index", -2147483647 - 1)
        .Int("Left", left).Int("Top", 165).Int("Width", 80).Int("Height", 20)
        .Bool("LockLeft", false).Bool("LockTop", false).Bool("LockRight", true).Bool("LockBottom", true)
        .Int("TabPanelIndex", 0).Bool("Visible", true).Str("HelpTag", QString()).Bool("AutoDeactivate", true)
        .Bool("Enabled", true).Str("InitialParent", QString()).Int("TabIndex", tabIndex).Bool("TabStop", true)
        .Str("TextFont", QStringLiteral("System")).Int("TextSize", 0).Bool("Bold", false).Bool("Italic", false)
        .Bool("Underline", false).Str("Caption", QString::fromLatin1(caption)).Bool("Default", isDefault)
        .Bool("Cancel", false);
    return r;
}

} // namespace

void WindowConfirmation::CreateControls()
{
    PushButton1 = AddControl<PushButton>(QStringLiteral("PushButton1"));
    // NON is the default button, and its handler writes false.
    PushButton1->ApplyRecord(Button("PushButton1", 368, "NON", true, 0));
    PushButton1->Action = [this] { PushButton1_Action(); };

    PushButton2 = AddControl<PushButton>(QStringLiteral("PushButton2"));
    PushButton2->ApplyRecord(Button("PushButton2", 486, "OUI", false, 1));
    PushButton2->Action = [this] { PushButton2_Action(); };

    StaticTextMessage = AddControl<StaticText>(QStringLiteral("StaticTextMessage"));
    // The multiline message label fills the area above the buttons: top 16 plus height 128 ends at
    // 144, before the buttons at 165. Callers replace its design text with the question.
    StaticTextMessage->ApplyRecord(
        RecordBuilder("StaticText")
            .Str("Name", QStringLiteral("StaticTextMessage")).Int("Index", -2147483647 - 1)
            .Int("Left", 17).Int("Top", 16).Int("Width", 579).Int("Height", 128)
            .Bool("LockLeft", true).Bool("LockTop", true).Bool("LockRight", true).Bool("LockBottom", true)
            .Int("TabPanelIndex", 0).Bool("Visible", true).Str("HelpTag", QString()).Bool("AutoDeactivate", true)
            .Bool("Enabled", true).Str("InitialParent", QString()).Int("TabIndex", 2)
            .Str("TextFont", QStringLiteral("System")).Int("TextSize", 12).Bool("Bold", false).Bool("Italic", false)
            .Bool("Underline", false).Str("Text", QStringLiteral("Untitled")).Int("TextAlign", 1)
            .Col("TextColor", Color(0x000000)).Bool("Multiline", true).Str("DataSource", QString())
            .Str("DataField", QString()));
    // The translation of the window title is triggered by the label's Open event, not by the
    // window's.
    StaticTextMessage->Open = [this] { StaticTextMessage_Open(); };
}

void WindowConfirmation::PushButton1_Action()
{
    // Written on every click, so the flag reflects this answer whatever value it held before.
    Globals::ConfirmationEffacement = false;
    Close();
}

void WindowConfirmation::PushButton2_Action()
{
    Globals::ConfirmationEffacement = true;
    Close();
}

void WindowConfirmation::StaticTextMessage_Open()
{
    LocalisationWindowConfirmation();
}

void WindowConfirmation::LocalisationWindowConfirmation()
{
    // n is the index FiveKeyField gives for the current language, and LiteralField is given n
    // together with the semicolon-separated list of titles.
    const int n = Traduction::FiveKeyField(Globals::LangueCompilation);
    SetTitle(Traduction::LiteralField(
        QStringLiteral("Confirmation / Annulation;Confirmation / Cancelation;spanish;cymraeg;;Russian"), n));
}

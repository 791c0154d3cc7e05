/*
 * Builds and fills the About window. Layout applies the window's own record, and CreateControls
 * adds six controls with tab indices 0 to 5 and wires the icon canvas's paint handler. Show stores
 * whether credits are wanted, then SetupWindow replaces the design texts of the name, version and
 * author labels and either fills or hides the credits field, and only then is the window shown.
 * When credits are wanted, SetCreditsFieldText turns the credits' tags into bold, italic and size
 * runs inside the edit field.
 */
#include "dialogs/wabout.h"

#include "app/globals.h"
#include "app/resources.h"
#include "dialogs/creditsmarkup.h"
#include "dialogs/designrecords.h"
#include "framework/canvas.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "framework/nilobject.h"
#include "framework/picture.h"

using namespace fw;
using design::Bounds;
using design::Locks;

WAbout::WAbout() : Window(QStringLiteral("WAbout")) {}

QString WAbout::CreditsText()
{
    return QStringLiteral("<b>Engineering</b>\rThe Pellucine developers\r\r"
                          "<b>Artwork:</b>\rThe Pellucine artwork team\r\r"
                          "<b>WebSite:</b>\rhttps://www.example.org/pellucine/\r\r"
                          "<b>email:</b>\rpellucine@example.org");
}

QString WAbout::AuthorLine()
{
    return QStringLiteral("The Pellucine team");
}

void WAbout::Layout()
{
    ApplyRecord(RecordBuilder("Window")
                    .Int("Placement", 2).Int("Width", 300).Int("Height", 450)
                    .Int("MinWidth", 64).Int("MinHeight", 64).Int("MaxWidth", 32000).Int("MaxHeight", 32000)
                    .Int("Frame", 9).Bool("Composite", true).Bool("HasBackColor", false).Col("BackColor", Color(0xFFFFFF))
                    .Str("Title", QString()).Bool("Visible", true)
                    .Bool("FullScreen", false).Bool("MenuBarVisible", true).Bool("CloseButton", true)
                    .Bool("Resizeable", false).Bool("LiveResize", false).Bool("MaximizeButton", false)
                    .Bool("MinimizeButton", true).Int("MacProcID", 0));
}

namespace {

// A canvas on the window itself with left, top and right unlocked; lockBottom sets only the bottom
// lock.
RecordBuilder CanvasRecord(const QString& name, Bounds b, bool lockBottom, int tabIndex)
{
    RecordBuilder r = design::ControlRecord("Canvas", name, b, Locks{false, false, false, lockBottom}, tabIndex);
    r.Bool("TabStop", true).Bool("EraseBackground", true).Bool("AcceptTabs", false).Bool("AcceptFocus", false)
        .Bool("UseFocusRing", true);
    return r;
}

// Static text on the window in black with TextAlign 1; size, bold and italic go to WithText in
// that order, and multiline and text come from the caller.
RecordBuilder LabelRecord(const QString& name, Bounds b, bool lockBottom, int tabIndex, int size, bool bold,
                          bool italic, bool multiline, const QString& text)
{
    RecordBuilder r = design::ControlRecord("StaticText", name, b, Locks{false, false, false, lockBottom}, tabIndex);
    design::WithText(r, size, bold, italic).Bool("TabStop", true).Bool("Multiline", multiline)
        .Col("TextColor", Color(0x000000)).Int("TextAlign", 1).Str("Text", text)
        .Str("DataSource", QString()).Str("DataField", QString());
    return r;
}

} // namespace

void WAbout::CreateControls()
{
    AppIconCanvas = AddControl<Canvas>(QStringLiteral("AppIconCanvas"));
    // A 64-pixel square at left 118, which centres it in the 300-wide window: 118 + 64 + 118 =
    // 300.
    AppIconCanvas->ApplyRecord(CanvasRecord(QStringLiteral("AppIconCanvas"), Bounds{118, 10, 64, 64}, false, 0));
    AppIconCanvas->Paint = [this](Graphics& g) { AppIconCanvas_Paint(g); };

    StatAppName = AddControl<StaticText>(QStringLiteral("StatAppName"));
    StatAppName->ApplyRecord(LabelRecord(QStringLiteral("StatAppName"), Bounds{28, 86, 244, 16}, false, 1, 14, true,
                                         false, false, QStringLiteral("Pellucine\r")));

    StatAppVersion = AddControl<StaticText>(QStringLiteral("StatAppVersion"));
    StatAppVersion->ApplyRecord(LabelRecord(QStringLiteral("StatAppVersion"), Bounds{19, 108, 244, 12}, false, 2, 10,
                                            false, false, false, QStringLiteral("Version")));

    EditAppCredits = AddControl<EditField>(QStringLiteral("EditAppCredits"));
    {
        // Full width (0 to 300) and locked on all four sides; it is read-only and styled so
        // SetCreditsFieldText can set bold, italic and size per run, and its design text is
        // replaced or the field hidden in SetupWindow.
        RecordBuilder r = design::ControlRecord("EditField", QStringLiteral("EditAppCredits"), Bounds{0, 132, 300, 186},
                                                Locks{true, true, true, true}, 3);
        design::WithText(r, 12).Bool("TabStop", true).Int("Alignment", 0).Bool("AcceptTabs", false)
            .Int("LimitText", 0).Bool("ReadOnly", true).Str("Mask", QString())
            .Str("Text", QStringLiteral("Plain Text: kAppCredits\rHTML Text: kAppCreditsHTML"))
            .Str("Format", QString()).Col("BackColor", Color(0xFFFFFF)).Col("TextColor", Color(0x000000))
            .Bool("UseFocusRing", true).Bool("Password", false).Bool("Styled", true).Bool("ScrollbarVertical", true)
            .Bool("ScrollbarHorizontal", false).Bool("Multiline", true).Bool("Border", true);
        EditAppCredits->ApplyRecord(r);
    }

    StatAppCopyright = AddControl<StaticText>(QStringLiteral("StatAppCopyright"));
    // The author line is bold italic and multiline, and it is the only label locked to the bottom
    // edge.
    StatAppCopyright->ApplyRecord(LabelRecord(QStringLiteral("StatAppCopyright"), Bounds{28, 326, 244, 14}, true, 4,
                                              10, true, true, true, QStringLiteral("kAppCopyright")));

    Canvas1 = AddControl<Canvas>(QStringLiteral("Canvas1"));
    Canvas1->SetBackdrop(Resources::Logo_made_Quarnel());
    Canvas1->ApplyRecord(CanvasRecord(QStringLiteral("Canvas1"), Bounds{82, 352, 136, 87}, true, 5));
}

void WAbout::AppIconCanvas_Paint(Graphics& g)
{
    const PicturePtr icon = NotNil(Resources::IconeApplication());
    // The mask goes into the cached icon itself, so every later user sees it too.
    NotNil(icon->Mask(true))->Graphics().DrawPicture(Resources::IconeApplicationMasque(), 0, 0);
    // Draws the whole source picture, from 0,0 to its own width and height, scaled into 64 by 64
    // at the canvas origin whatever the icon's real size.
    g.DrawPicture(icon, 0, 0, 64, 64, 0, 0, icon->Width(), icon->Height());
}

void WAbout::Show(bool withCredits)
{
    // Stored before SetupWindow, which reads UseCredits to choose between filling and hiding the
    // credits field.
    UseCredits = withCredits;
    SetupWindow();
    Window::Show();
}

void WAbout::SetupWindow()
{
    // The window manager draws the frame and title bar, as for any window:
    // the window fills in its texts and credits only.
    Ctl<StaticText>(QStringLiteral("StatAppName")).SetText(QStringLiteral("Pellucine"));
    // Read on every SetupWindow call, so each Show displays the value the global holds at that
    // moment.
    Ctl<StaticText>(QStringLiteral("StatAppVersion")).SetText(Globals::VersionLogiciel);
    Ctl<StaticText>(QStringLiteral("StatAppCopyright")).SetText(AuthorLine());
    EditField& credits = Ctl<EditField>(QStringLiteral("EditAppCredits"));
    // Without credits the field is only hidden and keeps whatever text it already had.
    if (UseCredits) {
        SetCreditsFieldText(CreditsText(), true);
        credits.SetVisible(true);
    } else {
        credits.SetVisible(false);
    }
}

void WAbout::SetCreditsFieldText(const QString& text, bool styled)
{
    EditField& field = Ctl<EditField>(QStringLiteral("EditAppCredits"));
    // When unstyled, the text is shown exactly as given, tags included.
    field.SetText(text);
    if (!styled)
        return;

    // The base carries the field's current size, so runs outside size tags get that size instead
    // of 0; bold and italic start off.
    const CharStyle base{false, false, field.TextSize()};
    // For the credits, "<b>Engineering</b>\r..." loses both tags: "Engineering" (indexes 0 to 10)
    // is bold and everything after "</b>" is plain, so the first run is start 0, length 11, bold.
    const StyledText result = ApplyCreditsMarkup(text, base);
    // The tag-free text replaces the raw one before styling, because run indexes count characters
    // of result.text, not of the tagged input.
    field.SetText(result.text);
    // Each run is applied by selecting its start and length and then setting bold, italic and size
    // on that selection.
    for (const StyleRun& run : result.runs()) {
        field.SetSelStart(run.start);
        field.SetSelLength(run.length);
        field.SetSelBold(run.style.bold);
        field.SetSelItalic(run.style.italic);
        field.SetSelTextSize(run.style.size);
    }
    // Scrolls back to the top, since styling moved the selection through the whole text.
    field.SetScrollPosition(0);
    // No selection: the insertion point before the first character.
    field.SetSelStart(0);
    field.SetSelLength(0);
}

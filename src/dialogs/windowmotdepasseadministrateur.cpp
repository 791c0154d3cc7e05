/*
 * Runs the start window, which checks whether the user can write into the admin folder before the
 * main window opens. OK runs M_TestAdministrateur: it makes a private folder inside the shared
 * probe folder, creates a file there, copies it into the admin folder through a Shell, then
 * removes what it made. Cancel quits the application and the web button opens WebPageAddress. A
 * passed copy opens the main window through OpenMainWindow and closes this one; a failed one shows
 * a message and quits. TestCommandLines is static and depends only on its two folder arguments.
 */
#include "dialogs/windowmotdepasseadministrateur.h"

#include "app/app.h"
#include "app/resources.h"
#include "app/traduction.h"
#include "controls/classbouton.h"
#include "dialogs/designrecords.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/editfield.h"
#include "framework/folderitem.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "platform/dialect.h"

#if __has_include("mainwindow/windowprincipale.h")
#include "mainwindow/windowprincipale.h"
// Defined only when the main window's header is present; without it OpenMainWindow does nothing
// unless an opener has been set.
#define PELLUCINE_HAS_MAIN_WINDOW 1
#endif

using namespace fw;
using design::Bounds;
using design::Locks;

namespace {

// A function-local static that starts empty and lives for the rest of the program.
std::function<void()>& MainWindowOpener()
{
    static std::function<void()> opener;
    return opener;
}

void OpenMainWindow()
{
    // An opener set through SetMainWindowOpenerForTesting is used in place of the main window.
    if (MainWindowOpener()) {
        MainWindowOpener()();
        return;
    }
#ifdef PELLUCINE_HAS_MAIN_WINDOW
    Shared<WindowPrincipale>().Show();
#endif
}

// A folder as one shell word: as it stands when it holds only characters the
// shell takes literally (so "/tmp" gives the lines exactly as designed), else
// quoted as a literal name.
QString ShellWord(const QString& path)
{
    // For example, "/tmp/admin" and "/opt/app-1.0" pass unchanged, while "/tmp/my folder" contains
    // a space and goes through ShellQuote as a whole. An empty path has no characters to check and
    // comes back empty.
    for (QChar c : path) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('/') || c == QLatin1Char('.')
            || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!plain)
            return ShellQuote(path);
    }
    return path;
}

QString JoinPath(const QString& folder, const char* name)
{
    QString f = folder;
    // Trailing slashes are removed, so "/tmp/" and "/tmp//" both give
    // "/tmp/Test_Administrateur.txt", and "/" becomes "" and gives "/Test_Administrateur.txt".
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f + QLatin1Char('/') + QLatin1String(name);
}

RecordBuilder ButtonRecord(const QString& name, int left, int tabIndex)
{
    // The picture buttons' records begin with TabStop and TabIndex.
    RecordBuilder r("Canvas");
    // A 32 by 32 button at top 361, locked to the bottom only; the three buttons differ by left
    // (564, 533 and 502) and by tab index.
    r.Bool("TabStop", true).Int("TabIndex", tabIndex).Str("Name", name).Int("Index", design::kNoControlArray)
        .Int("Left", left).Int("Top", 361).Int("Width", 32).Int("Height", 32)
        .Bool("LockLeft", false).Bool("LockTop", false).Bool("LockRight", false).Bool("LockBottom", true)
        .Int("TabPanelIndex", 0).Bool("Visible", true).Str("HelpTag", QString()).Bool("AutoDeactivate", true)
        .Bool("Enabled", true).Bool("UseFocusRing", true).Bool("AcceptFocus", false).Bool("AcceptTabs", false)
        .Bool("EraseBackground", true).Str("InitialParent", QString());
    return r;
}

} // namespace

WindowMotDePasseAdministrateur::WindowMotDePasseAdministrateur() : Window(QStringLiteral("WindowMotDePasseAdministrateur")) {}

void WindowMotDePasseAdministrateur::SetMainWindowOpenerForTesting(std::function<void()> opener)
{
    // Replaces any earlier opener; an empty function brings back the main window.
    MainWindowOpener() = std::move(opener);
}

QString WindowMotDePasseAdministrateur::WebPageAddress()
{
    return QStringLiteral("https://www.example.org/pellucine/");
}

QString WindowMotDePasseAdministrateur::ProbeFolderPrefix()
{
    return QStringLiteral("Test_Administrateur.");
}

QStringList WindowMotDePasseAdministrateur::TestCommandLines(const QString& probeFolder, const QString& adminFolder)
{
    // The probe path is always quoted, while the admin copy keeps its plain form whenever
    // ShellWord allows it.
    const QString probe = ShellQuote(JoinPath(probeFolder, "Test_Administrateur.txt"));
    const QString copy = ShellWord(JoinPath(adminFolder, "Test_Administrateur.txt"));
    return {
        QLatin1Char('>') + probe + QLatin1Char(' '),
        QStringLiteral("cp ") + probe + QLatin1Char(' ') + copy,
        QStringLiteral("rm ") + probe,
        QStringLiteral("rm ") + copy,
    };
}

void WindowMotDePasseAdministrateur::Layout()
{
    // A dark window (HasBackColor true, BackColor 0x202020) that cannot be resized.
    ApplyRecord(RecordBuilder("Window")
                    .Int("Placement", 2).Int("Width", 621).Int("Height", 400)
                    .Int("MinWidth", 64).Int("MinHeight", 64).Int("MaxWidth", 32000).Int("MaxHeight", 32000)
                    .Int("Frame", 2).Bool("Composite", true).Bool("HasBackColor", true).Col("BackColor", Color(0x202020))
                    .Str("Title", QStringLiteral("Pellucine")).Bool("Visible", true)
                    .Bool("FullScreen", false).Bool("MenuBarVisible", true).Bool("CloseButton", true)
                    .Bool("Resizeable", false).Bool("LiveResize", true).Bool("MaximizeButton", false)
                    .Bool("MinimizeButton", true).Int("MacProcID", 0));
}

void WindowMotDePasseAdministrateur::CreateControls()
{
    StaticText1 = AddControl<StaticText>(QStringLiteral("StaticText1"));
    {
        RecordBuilder r = design::ControlRecord("StaticText", QStringLiteral("StaticText1"), Bounds{20, 366, 470, 20},
                                                Locks{true, false, true, true}, 0);
        // White text, so it can be read on the window's dark background.
        r.Str("Text", Traduction::CreditLineEnglish()).Int("TextAlign", 1).Col("TextColor", Color(0xFFFFFF))
            .Bool("Multiline", false);
        design::WithText(r, 0).Str("DataSource", QString()).Str("DataField", QString());
        StaticText1->ApplyRecord(r);
    }

    EditFieldMessageIntro = AddControl<EditField>(QStringLiteral("EditFieldMessageIntro"));
    {
        RecordBuilder r = design::ControlRecord("EditField", QStringLiteral("EditFieldMessageIntro"),
                                                Bounds{20, 20, 574, 328}, Locks{true, true, true, true}, 1);
        r.Bool("TabStop", true).Bool("Border", true).Bool("Multiline", true).Bool("ScrollbarHorizontal", false)
            .Bool("ScrollbarVertical", true).Bool("Styled", false).Bool("Password", false).Bool("UseFocusRing", true)
            .Col("TextColor", Color(0x000000)).Col("BackColor", Color(0xFFFFFF)).Str("Format", QString());
        design::WithText(r, 0).Str("Text", QString()).Str("Mask", QString()).Bool("ReadOnly", false)
            .Int("LimitText", 0).Bool("AcceptTabs", false).Int("Alignment", 0).Str("DataSource", QString())
            .Str("DataField", QString());
        EditFieldMessageIntro->ApplyRecord(r);
    }
    // On Open, the introduction is filled from the translated words.
    EditFieldMessageIntro->Open = [this] { EditFieldMessageIntro_Open(); };

    CanvasCadreSelectionOK = AddControl<ClassBouton>(QStringLiteral("CanvasCadreSelectionOK"));
    CanvasCadreSelectionOK->ApplyRecord(ButtonRecord(QStringLiteral("CanvasCadreSelectionOK"), 564, 0));
    // Each picture button gets its picture from its Open handler and performs its action from its
    // MouseDown handler.
    CanvasCadreSelectionOK->Open_Individuel = [this] { CanvasCadreSelectionOK_Open_Individuel(); };
    CanvasCadreSelectionOK->MouseDown_Individuel = [this] { CanvasCadreSelectionOK_MouseDown_Individuel(); };

    CanvasCadreSelectionCancel = AddControl<ClassBouton>(QStringLiteral("CanvasCadreSelectionCancel"));
    CanvasCadreSelectionCancel->ApplyRecord(ButtonRecord(QStringLiteral("CanvasCadreSelectionCancel"), 533, 0));
    CanvasCadreSelectionCancel->Open_Individuel = [this] { CanvasCadreSelectionCancel_Open_Individuel(); };
    CanvasCadreSelectionCancel->MouseDown_Individuel = [this] { CanvasCadreSelectionCancel_MouseDown_Individuel(); };

    CanvasCadreSelectionCancel1 = AddControl<ClassBouton>(QStringLiteral("CanvasCadreSelectionCancel1"));
    CanvasCadreSelectionCancel1->ApplyRecord(ButtonRecord(QStringLiteral("CanvasCadreSelectionCancel1"), 502, 5));
    CanvasCadreSelectionCancel1->Open_Individuel = [this] { CanvasCadreSelectionCancel1_Open_Individuel(); };
    CanvasCadreSelectionCancel1->MouseDown_Individuel = [this] { CanvasCadreSelectionCancel1_MouseDown_Individuel(); };
}

void WindowMotDePasseAdministrateur::EditFieldMessageIntro_Open()
{
    // Reads the preferences, then translates the window, then puts entry 31 of the translated
    // words into the field; the list must hold an entry at index 31.
    TheApp().LecturePreferences();
    Traduction::TraductionFenetre();
    EditFieldMessageIntro->SetText(Traduction::WordsLocalisazion.at(31));
}

void WindowMotDePasseAdministrateur::CanvasCadreSelectionOK_Open_Individuel()
{
    CanvasCadreSelectionOK->ImageFond = Resources::BoutonOK();
}

void WindowMotDePasseAdministrateur::CanvasCadreSelectionOK_MouseDown_Individuel()
{
    M_TestAdministrateur();
}

void WindowMotDePasseAdministrateur::CanvasCadreSelectionCancel_Open_Individuel()
{
    CanvasCadreSelectionCancel->ImageFond = Resources::BoutonCancel();
}

void WindowMotDePasseAdministrateur::CanvasCadreSelectionCancel_MouseDown_Individuel()
{
    // Cancel ends the application with code 0 straight away, without closing this window first.
    Application::Quit(0);
}

void WindowMotDePasseAdministrateur::CanvasCadreSelectionCancel1_Open_Individuel()
{
    CanvasCadreSelectionCancel1->ImageFond = Resources::BoutonWeb();
}

void WindowMotDePasseAdministrateur::CanvasCadreSelectionCancel1_MouseDown_Individuel()
{
    // The web button opens WebPageAddress and leaves this window open.
    ShowURL(WebPageAddress());
}

void WindowMotDePasseAdministrateur::M_TestAdministrateur()
{
    // The probe lies in a folder of its own, made fresh in the shared folder:
    // whatever another user left at a fixed name there (a link to some file,
    // their own file, a FIFO) is never written, removed or waited on.
    bool passed = false;
    // If the shared folder is null or the private folder can't be made, the whole test is skipped
    // and passed stays false, so the user gets the message and the application quits.
    const FolderItemPtr shared = FolderItem::FromUnixPath(platform::ProbeFolder());
    if (const FolderItemPtr folder = shared ? shared->CreatePrivateFolder(ProbeFolderPrefix()) : nullptr) {
        // The probe folder comes as a shell path from the folder item, while the admin folder is a
        // plain path that ShellWord turns into a shell word.
        const QStringList lines = TestCommandLines(folder->ShellPath(), platform::AdminFolder());
        Shell shell;
        shell.Execute(lines.at(0));
        shell.Execute(lines.at(1));
        // Read right after the copy and before the removals run, so only the copy's result decides
        // the outcome.
        passed = shell.ErrorCode() == 0;
        shell.Execute(lines.at(2));
        // The copy exists only when cp succeeded, so it is removed only in that case.
        if (passed)
            shell.Execute(lines.at(3));
        // The probe is looked up again and deleted if rm left it behind, then the private folder
        // itself is deleted.
        if (const FolderItemPtr probe = folder->Child(QStringLiteral("Test_Administrateur.txt")))
            probe->Delete();
        folder->Delete();
    }
    if (passed) {
        // The main window first, so the application never sees itself without a window.
        OpenMainWindow();
        Close();
    } else {
        // "\r" serves as the line break in this message, as it does in the credits text.
        MsgBox(QStringLiteral("Sorry, but you don't have administrator rights.\rPellucine will quit !"));
        Application::Quit(0);
    }
}

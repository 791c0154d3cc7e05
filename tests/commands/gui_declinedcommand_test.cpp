// A command the user declined stays in the command line, and only Return in
// the command line itself (or a click on Execute) runs it: Return pressed in
// another field or list of the window never does. Offscreen through the
// window's keys, and under a real X server with a window manager through keys
// and clicks typed there.

#include "mainwindow/windowtest.h"

#include "dialogs/windowconfirmation.h"
#include "framework/quote.h"
#include "support/hangbound.h"
#include "support/virtualdisplay.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace windowtest;

namespace {

constexpr int kDeleteFile = 3;
constexpr int kMove = 5;

// Where the user's Return lands: a control's own widget that takes the focus.
QWidget* FocusTarget(fw::Control& control)
{
    return control.focusProxy() ? control.focusProxy() : &control;
}

} // namespace

class DeclinedCommandTest : public MainWindowTest {
protected:
    WindowPrincipale& OpenActive()
    {
        Globals::LangueCompilation = QStringLiteral("english");
        WindowPrincipale& w = Open();
        w.LocalisationWindowPrincipale(); // the command menu's rows
        return w;
    }
    fw::EditField& Field(const char* name) { return C<fw::EditField>(name); }
    QString CommandLine() { return Field("EditFieldELigneDeCommande").Text(); }

    // Chooses the row with `source` and `destination`, and answers "NON".
    void Decline(int row, const QString& source, const QString& destination)
    {
        Field("EditFieldElementChoisiSource").SetText(source);
        Field("EditFieldElementChoisidestination").SetText(destination);
        fw::testing::ModalAnswerer answer(QStringLiteral("NON"));
        C<fw::BevelButton>("BevelButton1").ChooseRow(row);
        ASSERT_TRUE(answer.answered());
        ASSERT_EQ(answer.windowName(), QStringLiteral("WindowConfirmation"));
    }

    // Return pressed with the focus in `control`, as the window system
    // delivers it (to the window, which hands it to the focused widget).
    void ReturnIn(WindowPrincipale& w, fw::Control& control)
    {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, testsupport::kHangMs));
        QWidget* target = FocusTarget(control);
        target->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), target) << control.Name().toStdString();
        // Later than the last release, as a hand types: a press at that very
        // instant counts as a repeat, which never presses a default button.
        QTest::qWait(5);
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    }
};

// The declined delete and move, then Return in each of the window's fields
// and lists: the file stays where it is and the composed line stays shown.
TEST_F(DeclinedCommandTest, ReturnElsewhereThanTheCommandLineNeverRunsIt)
{
    testsupport::TempDir dir;
    const QString victim = dir.writeFile("victim.txt", "x");
    const QString dest = dir.makeDir("dest") + "/";
    WindowPrincipale& w = OpenActive();
    const char* elsewhere[] = {"EditFieldElementChoisiSource", "EditFieldElementChoisidestination",
                               "EditFieldterminal", "ListBoxListingDossier", "ListBoxListingDossier2"};
    for (int row : {kDeleteFile, kMove}) {
        Decline(row, victim, dest);
        const QString composed = CommandLine();
        ASSERT_TRUE(composed.startsWith(row == kDeleteFile ? "rm " : "mv ")) << composed.toStdString();
        for (const char* name : elsewhere) {
            SCOPED_TRACE(std::string(name) + ", row " + std::to_string(row));
            // Each case starts from the file in place, whatever the last did.
            QFile::remove(dest + "victim.txt");
            dir.writeFile("victim.txt", "x");
            ReturnIn(w, *w.FindControl(QLatin1String(name)));
            EXPECT_TRUE(QFile::exists(victim));
            EXPECT_FALSE(QFile::exists(dest + "victim.txt"));
            EXPECT_EQ(CommandLine(), composed);
        }
    }
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// Return in the command line runs whatever it holds, as does a click on
// Execute: each user's own act on the line.
TEST_F(DeclinedCommandTest, ReturnInTheCommandLineAndExecuteStillRunIt)
{
    testsupport::TempDir dir;
    const QString first = dir.writeFile("first.txt", "x");
    const QString second = dir.writeFile("second.txt", "x");
    WindowPrincipale& w = OpenActive();

    Decline(kDeleteFile, first, QString());
    ReturnIn(w, Field("EditFieldELigneDeCommande"));
    EXPECT_FALSE(QFile::exists(first));

    Decline(kDeleteFile, second, QString());
    QTest::mouseClick(FocusTarget(C<fw::PushButton>("PushButton2")), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(second));
}

// --- under a real X server with a window manager -------------------------

namespace {

constexpr const char* kChildVariable = "PELLUCINE_DECLINED_COMMAND_X11";

using testsupport::kXStepMs;
using testsupport::RunXTool;

QString CenterOf(QWidget& widget)
{
    const QPoint p = widget.mapToGlobal(widget.rect().center());
    return QString::number(p.x()) + QLatin1Char(' ') + QString::number(p.y());
}

// Clicks into a field through the X server.
QString ClickInto(fw::EditField& field)
{
    QLineEdit* line = field.lineEdit();
    const QStringList at = CenterOf(*line).split(QLatin1Char(' '));
    if (!RunXTool("xdotool", {"mousemove", "--sync", at[0], at[1], "click", "1"}))
        return QStringLiteral("xdotool could not click");
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == line; }, kXStepMs))
        return QStringLiteral("the click gave the field no focus");
    return QString();
}

// Clicks into a field, types `text` over what it holds, presses Return and
// types a last "." after it: once the "." shows, the program has taken the
// Return before it.
QString ClickTypeReturn(fw::EditField& field, const QString& text)
{
    if (const QString failure = ClickInto(field); !failure.isEmpty())
        return failure;
    for (const QStringList& args : {QStringList{"key", "ctrl+a"}, QStringList{"type", "--delay", "10", text},
                                    QStringList{"key", "Return"}, QStringList{"type", "."}}) {
        if (!RunXTool("xdotool", args))
            return QStringLiteral("xdotool could not type");
    }
    if (!QTest::qWaitFor([&] { return field.Text() == text + "."; }, kXStepMs))
        return QStringLiteral("the keys never reached the field: ") + field.Text();
    return QString();
}

void DeclineOnTheXServer(WindowPrincipale& w, int row)
{
    QString failure;
    // Return answers "NON", the confirmation's default button.
    QTimer::singleShot(0, [&] {
        failure = testsupport::DriveWindowByKey(fw::SharedIfOpen<WindowConfirmation>(), "Return");
    });
    w.Ctl<fw::BevelButton>("BevelButton1").ChooseRow(row);
    ASSERT_EQ(failure.toStdString(), "");
    EXPECT_FALSE(Globals::ConfirmationEffacement);
}

void DeclinedCommandsOnTheXServer()
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TheTestApp();
    testsupport::TempDir appFolder;
    fw::SetApplicationFolderForTesting(appFolder.path());
    Globals::ResetToDefaults();
    Globals::LangueCompilation = QStringLiteral("english");
    fw::testing::ScopedScriptedDialogs dialogs;
    testsupport::TempDir dir;
    const QString victim = dir.writeFile("victim.txt", "x");
    const QString dest = dir.makeDir("dest") + "/";

    WindowPrincipale& w = fw::Shared<WindowPrincipale>();
    w.Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return testsupport::XViewable(w.winId()); }, kXStepMs));
    w.LocalisationWindowPrincipale();
    const auto field = [&w](const char* name) -> fw::EditField& { return w.Ctl<fw::EditField>(QLatin1String(name)); };

    for (int row : {kDeleteFile, kMove}) {
        SCOPED_TRACE(row);
        field("EditFieldElementChoisiSource").SetText(victim);
        field("EditFieldElementChoisidestination").SetText(dest);
        DeclineOnTheXServer(w, row);
        const QString composed = field("EditFieldELigneDeCommande").Text();
        ASSERT_TRUE(QFile::exists(victim));
        // The user goes on: another path typed into Source, then into
        // Destination, each ended with Return.
        for (const char* name : {"EditFieldElementChoisiSource", "EditFieldElementChoisidestination"}) {
            SCOPED_TRACE(name);
            const QString failure = ClickTypeReturn(field(name), dir.filePath(QStringLiteral("other")));
            QTest::qWait(200);
            EXPECT_TRUE(QFile::exists(victim)) << "a Return typed in " << name << " ran: " << composed.toStdString();
            EXPECT_FALSE(QFile::exists(dest + "victim.txt"));
            EXPECT_EQ(field("EditFieldELigneDeCommande").Text(), composed);
            ASSERT_EQ(failure.toStdString(), "");
        }
    }
    // Return in the command line runs the line it holds.
    field("EditFieldELigneDeCommande").SetText("rm " + fw::ShellQuote(victim));
    ASSERT_EQ(ClickInto(field("EditFieldELigneDeCommande")).toStdString(), "");
    ASSERT_TRUE(RunXTool("xdotool", {"key", "Return"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(victim); }, kXStepMs))
        << "Return in the command line ran nothing";
    w.Close();
    fw::SetApplicationFolderForTesting(QString());
    std::printf("declined commands on the X server: checked\n");
}

} // namespace

// The declined delete and move under Xvfb with openbox, keys and clicks going
// through the X server: Return typed in Source and in Destination leaves the
// file in place; typed in the command line, it runs the line. Skipped
// without an X server and window manager to start.
TEST(DeclinedCommandUnderAWindowManager, ReturnInTheFieldsLeavesTheFileInPlace)
{
    if (testsupport::OnVirtualDisplay(kChildVariable)) {
        DeclinedCommandsOnTheXServer();
        return;
    }
    if (const QString missing = testsupport::MissingXTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    testsupport::ExpectRunOnVirtualDisplay(kChildVariable, QStringLiteral("DeclinedCommandUnderAWindowManager.*"),
                                           QStringLiteral("declined commands on the X server: checked"));
}

// The modal windows come up once, modal from their first appearance: offscreen
// by the events the windows get, and under a real X server with a window
// manager by what the X server says of them.

#include "app/testapp.h"
#include "dialogs/wabout.h"
#include "dialogs/windowconfirmation.h"
#include "dialogs/windowmotdepasseadministrateur.h"
#include "dialogs/wpreferences.h"
#include "framework/controls.h"
#include "framework/testing.h"
#include "support/hangbound.h"
#include "support/virtualdisplay.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What one window (found by its class name) goes through: each show, with
// the modality it had then, and each hide.
class ShowRecorder : public QObject {
public:
    explicit ShowRecorder(QString windowName) : name_(std::move(windowName)) { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }
    QStringList seen;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow() && watched->objectName() == name_) {
            const bool modal = static_cast<QWidget*>(watched)->windowModality() != Qt::NonModal;
            seen << (event->type() == QEvent::Hide ? QStringLiteral("hidden")
                                                   : modal ? QStringLiteral("shown modal") : QStringLiteral("shown"));
        }
        return false;
    }

private:
    QString name_;
};

void AskConfirmation()
{
    Globals::ConfirmationEffacement = false;
    WindowConfirmation& w = fw::Shared<WindowConfirmation>();
    w.StaticTextMessage->SetText(QStringLiteral("Effacer le fichier ?"));
    w.ShowModal();
}

} // namespace

// A window the window system saw shown, hidden and shown again in a moment
// could stay unmapped under a window manager while it held the application
// modal: each modal window is shown exactly once, already modal.
TEST(ModalWindows, ShownOnceAndModalFromTheStart)
{
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();
    struct Case {
        const char* window;
        const char* button;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"WPreferences", "OK", [&app] { app.RunMenuHandler(QStringLiteral("EditPreferences")); }},
        {"WindowConfirmation", "NON", AskConfirmation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ShowRecorder recorder(QString::fromLatin1(c.window));
        fw::testing::ModalAnswerer answer(QString::fromLatin1(c.button));
        c.open();
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(answer.windowName(), QString::fromLatin1(c.window));
        EXPECT_EQ(recorder.seen, (QStringList{"shown modal", "hidden"}));
    }
}

// The start window and About are not modal: built visible, each shows once.
TEST(ModalWindows, WindowsBuiltVisibleShowOnceTheEventLoopRuns)
{
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();
    {
        ShowRecorder recorder(QStringLiteral("WindowMotDePasseAdministrateur"));
        auto& start = fw::Shared<WindowMotDePasseAdministrateur>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return start.isVisible(); }, testsupport::kHangMs));
        QTest::qWait(20);
        EXPECT_EQ(recorder.seen, QStringList{"shown"});
        start.Close();
    }
    {
        ShowRecorder recorder(QStringLiteral("WAbout"));
        app.RunMenuHandler(QStringLiteral("AppleAboutApplication"));
        WAbout* about = fw::SharedIfOpen<WAbout>();
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isVisible()); // shown by the handler itself
        QTest::qWait(20);
        EXPECT_EQ(recorder.seen, QStringList{"shown"});
        about->Close();
    }
    // Closed before the event loop ran, a window never shows.
    {
        ShowRecorder recorder(QStringLiteral("WindowConfirmation"));
        QPointer<WindowConfirmation> w = &fw::Shared<WindowConfirmation>();
        w->Close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, testsupport::kHangMs));
        EXPECT_FALSE(recorder.seen.contains("shown"));
    }
}

// --- under a real X server with a window manager -------------------------

namespace {

constexpr const char* kChildVariable = "PELLUCINE_MODAL_X11_ROUNDS";
constexpr int kRounds = 50;

using testsupport::DriveWindowByKey;
using testsupport::kXStepMs;

// The rounds themselves, run in a child process whose application is on
// the X server.
void RunRoundsOnTheXServer()
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    testapp::AppFolder folder;
    App& app = testapp::TheTestApp();
    // The start window stands behind, as when the user opens them.
    auto& start = fw::Shared<WindowMotDePasseAdministrateur>();
    const WId startId = start.winId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return testsupport::XViewable(startId); }, kXStepMs));

    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        QString failure;
        // Modal: the menu handler returns once the window has closed.
        QTimer::singleShot(0, [&] { failure = DriveWindowByKey(fw::SharedIfOpen<WPreferences>(), "Return"); });
        app.RunMenuHandler(QStringLiteral("EditPreferences"));
        ASSERT_EQ(failure.toStdString(), "") << "Preferences";

        app.RunMenuHandler(QStringLiteral("AppleAboutApplication"));
        failure = DriveWindowByKey(fw::SharedIfOpen<WAbout>(), "alt+F4");
        ASSERT_EQ(failure.toStdString(), "") << "About";

        Globals::ConfirmationEffacement = true;
        QTimer::singleShot(0, [&] { failure = DriveWindowByKey(fw::SharedIfOpen<WindowConfirmation>(), "Return"); });
        AskConfirmation();
        ASSERT_EQ(failure.toStdString(), "") << "confirmation";
        EXPECT_FALSE(Globals::ConfirmationEffacement); // Return answered NON
        ASSERT_EQ(fw::SharedIfOpen<WindowConfirmation>(), nullptr);
    }
    start.Close();
    std::printf("rounds on the X server: %d\n", kRounds);
}

} // namespace

// 50 rounds of Preferences, About and the confirmation window under Xvfb with
// openbox: each time the window is mapped and viewable, has the keyboard,
// takes a key typed through the X server and closes. The test starts its own
// X server and window manager; without them it is skipped.
TEST(ModalWindowsUnderAWindowManager, EachMappedTakesAKeyAndClosesFiftyTimes)
{
    if (testsupport::OnVirtualDisplay(kChildVariable)) {
        RunRoundsOnTheXServer();
        return;
    }
    if (const QString missing = testsupport::MissingXTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    testsupport::ExpectRunOnVirtualDisplay(kChildVariable, QStringLiteral("ModalWindowsUnderAWindowManager.*"),
                                           QStringLiteral("rounds on the X server: %1").arg(kRounds));
}

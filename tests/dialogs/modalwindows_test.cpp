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

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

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
        ASSERT_TRUE(QTest::qWaitFor([&] { return start.isVisible(); }));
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
        EXPECT_FALSE(recorder.seen.contains("shown"));
    }
}

// --- under a real X server with a window manager -------------------------

namespace {

constexpr const char* kChildVariable = "PELLUCINE_MODAL_X11_ROUNDS";
constexpr int kRounds = 50;
// Generous: a loaded machine may take long to map a window; only a failure waits it out.
constexpr int kStepMs = 15000;

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Runs a small X tool to its end and gives its output, nothing when it failed.
std::optional<QString> RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString HexId(WId id)
{
    return QStringLiteral("0x") + QString::number(quint64(id), 16);
}

// What the X server says of a top-level window: mapped and viewable, and
// whether it has the keyboard focus.
bool Viewable(WId id)
{
    return RunTool(Tool("xwininfo"), {QStringLiteral("-id"), HexId(id)})
        .value_or(QString())
        .contains(QLatin1String("IsViewable"));
}

bool Focused(WId id)
{
    return RunTool(Tool("xdotool"), {QStringLiteral("getwindowfocus")}).value_or(QString()).trimmed()
        == QString::number(quint64(id));
}

// One round on a window that is coming up: it must become viewable, take the
// keyboard focus, take `key` (typed through the X server) and close. Returns
// what went wrong, or "" when all did. Closes the window itself when
// something fails, so no modal loop is left waiting.
QString DriveWindow(fw::Window* w, const char* key)
{
    if (!w)
        return QStringLiteral("the window did not open");
    QPointer<fw::Window> window(w);
    const WId id = w->winId();
    const auto failed = [&](const char* what) {
        if (window)
            window->Close();
        return QString::fromLatin1(what);
    };
    if (!QTest::qWaitFor([&] { return window && Viewable(id); }, kStepMs))
        return failed("never mapped and viewable");
    if (!QTest::qWaitFor([&] { return window && Focused(id); }, kStepMs))
        return failed("mapped but never focused");
    if (!RunTool(Tool("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)}))
        return failed("xdotool could not type");
    if (!QTest::qWaitFor([&] { return !window || window->IsClosed(); }, kStepMs))
        return failed("took no key: still open");
    return QString();
}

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return Viewable(startId); }, kStepMs));

    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        QString failure;
        // Modal: the menu handler returns once the window has closed.
        QTimer::singleShot(0, [&] { failure = DriveWindow(fw::SharedIfOpen<WPreferences>(), "Return"); });
        app.RunMenuHandler(QStringLiteral("EditPreferences"));
        ASSERT_EQ(failure.toStdString(), "") << "Preferences";

        app.RunMenuHandler(QStringLiteral("AppleAboutApplication"));
        failure = DriveWindow(fw::SharedIfOpen<WAbout>(), "alt+F4");
        ASSERT_EQ(failure.toStdString(), "") << "About";

        Globals::ConfirmationEffacement = true;
        QTimer::singleShot(0, [&] { failure = DriveWindow(fw::SharedIfOpen<WindowConfirmation>(), "Return"); });
        AskConfirmation();
        ASSERT_EQ(failure.toStdString(), "") << "confirmation";
        EXPECT_FALSE(Globals::ConfirmationEffacement); // Return answered NON
        ASSERT_EQ(fw::SharedIfOpen<WindowConfirmation>(), nullptr);
    }
    start.Close();
    std::printf("rounds on the X server: %d\n", kRounds);
}

// A virtual X server with openbox in a folder of its own, stopped (and its
// lock and socket removed by itself) at the end.
class VirtualDisplay {
public:
    // On a loaded machine of two cores, under the sanitizers, the server and
    // its manager have taken more than 10 s to start.
    static constexpr int kStartMs = 30000;

    VirtualDisplay()
    {
        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"})
            env_.insert(QString::fromLatin1(v), home_.path());
        QFile::setPermissions(home_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        server_.setProcessEnvironment(env_);
        // -displayfd: the server takes a free display and says which.
        server_.start(Tool("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                     QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                     QStringLiteral("tcp")});
        QByteArray said;
        QElapsedTimer t;
        t.start();
        while (!said.contains('\n') && t.elapsed() < kStartMs && server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(200);
            said += server_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = said.trimmed().toInt(&ok);
        if (!ok) {
            why_ = "Xvfb gave no display: " + QString::fromLocal8Bit(server_.readAllStandardError()).right(400);
            return;
        }
        env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::number(number));
        wm_.setProcessEnvironment(env_);
        wm_.start(Tool("openbox"), {QStringLiteral("--sm-disable")});
        // Ready once the manager has announced itself on the root window.
        ready_ = QTest::qWaitFor(
            [&] {
                return RunTool(Tool("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                               env_)
                    .value_or(QString())
                    .contains(QLatin1String("window id"));
            },
            kStartMs);
        if (!ready_)
            why_ = QStringLiteral("openbox did not announce itself on display :%1 (openbox %2): ")
                       .arg(number)
                       .arg(wm_.state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("running"))
                + QString::fromLocal8Bit(wm_.readAllStandardError()).right(400);
    }
    ~VirtualDisplay()
    {
        for (QProcess* p : {&wm_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ready() const { return ready_; }
    const QString& why() const { return why_; }
    const QProcessEnvironment& environment() const { return env_; }

private:
    testsupport::TempDir home_;
    QProcessEnvironment env_;
    QProcess server_;
    QProcess wm_;
    bool ready_ = false;
    QString why_;
};

} // namespace

// 50 rounds of Preferences, About and the confirmation window under Xvfb with
// openbox: each time the window is mapped and viewable, has the keyboard,
// takes a key typed through the X server and closes. The test starts its own
// X server and window manager; without them it is skipped.
TEST(ModalWindowsUnderAWindowManager, EachMappedTakesAKeyAndClosesFiftyTimes)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        RunRoundsOnTheXServer();
        return;
    }
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (Tool(tool).isEmpty())
            missing << QString::fromLatin1(tool);
    if (!missing.isEmpty())
        GTEST_SKIP() << "needs an X server with a window manager: " << missing.join(", ").toStdString()
                     << " not installed (scripts/install-deps.sh installs them)";

    // A server that failed to start on a loaded machine is given one more try:
    // the rounds test the program's windows, not the server's start.
    auto display = std::make_unique<VirtualDisplay>();
    if (!display->ready()) {
        std::printf("first X server did not start: %s\n", qPrintable(display->why()));
        display = std::make_unique<VirtualDisplay>();
    }
    ASSERT_TRUE(display->ready()) << "Xvfb with openbox did not start: " << display->why().toStdString();
    QProcessEnvironment env = display->environment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ModalWindowsUnderAWindowManager.*")});
    const bool finished = child.waitForFinished(270000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(finished) << "the rounds hung\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("rounds on the X server: %1").arg(kRounds))) << output.toStdString();
}

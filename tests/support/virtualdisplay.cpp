/*
 * Runs a test's windowed part as a child of the test executable, on a private Xvfb with openbox,
 * and gives the child X tools to check and type into its windows. VirtualDisplay starts the
 * server, reads the display number it picks, starts openbox with DISPLAY set, and waits for
 * openbox to announce itself; its environment then goes to the child. RunOnVirtualDisplay treats a
 * child that stays silent for kHangMs as hung, so DriveWindowByKey prints a dot after each window.
 * Every X tool runs under a kHangMs bound and is killed past it.
 */
#include "support/virtualdisplay.h"

#include "framework/window.h"
#include "support/tempdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace testsupport {
namespace {

// xwininfo takes the id in hex: 4194307 gives "0x400003".
QString HexId(WId id)
{
    return QStringLiteral("0x") + QString::number(quint64(id), 16);
}

// A virtual X server with openbox in a folder of its own, stopped (and its
// lock and socket removed by itself) at the end.
class VirtualDisplay {
public:
    // On a loaded machine of two cores, under the sanitizers, the server and
    // its manager have taken more than 10 s to start.
    static constexpr int kStartMs = kHangMs;

    VirtualDisplay()
    {
        // Every config, cache, data and runtime folder, and HOME, point at a private folder, so
        // the server and openbox neither read nor write the user's own. The folder is made
        // owner-only, as a runtime folder must be.
        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"})
            env_.insert(QString::fromLatin1(v), home_.path());
        QFile::setPermissions(home_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        server_.setProcessEnvironment(env_);
        // -displayfd: the server takes a free display and says which.
        server_.start(XTool("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                      QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp")});
        QByteArray said;
        QElapsedTimer t;
        t.start();
        // Reads until the server has written a whole line, kStartMs has passed, or the server has
        // ended. Each wait lasts at most 200 ms.
        while (!said.contains('\n') && t.elapsed() < kStartMs && server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(200);
            said += server_.readAllStandardOutput();
        }
        bool ok = false;
        // The line is the display number: "99\n" gives 99 and DISPLAY ":99". Anything else,
        // including nothing, leaves ready_ false, with the server's last error output in why_.
        const int number = said.trimmed().toInt(&ok);
        if (!ok) {
            why_ = "Xvfb gave no display: " + QString::fromLocal8Bit(server_.readAllStandardError()).right(400);
            return;
        }
        env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::number(number));
        wm_.setProcessEnvironment(env_);
        wm_.start(XTool("openbox"), {QStringLiteral("--sm-disable")});
        // Ready once the manager has announced itself on the root window.
        ready_ = QTest::qWaitFor(
            [&] {
                // The query needs DISPLAY, so it runs with env_. A failed or hung xprop counts as
                // not ready yet.
                return RunXTool("xprop", {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, env_)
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
        // Stops openbox before the server it runs on. Each is asked to end, then killed after
        // kHangMs.
        for (QProcess* p : {&wm_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(kHangMs)) {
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
    TempDir home_;
    QProcessEnvironment env_;
    QProcess server_;
    QProcess wm_;
    bool ready_ = false;
    QString why_;
};

} // namespace

QString XTool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QString MissingXTools()
{
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (XTool(tool).isEmpty())
            missing << QString::fromLatin1(tool);
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("needs an X server with a window manager: ") + missing.join(QStringLiteral(", "))
        + QStringLiteral(" not installed (scripts/install-deps.sh installs them)");
}

std::optional<QString> RunXTool(const char* tool, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    // An empty environment means the tool inherits this process's own, which in the child already
    // carries the display's DISPLAY.
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(XTool(tool), args);
    if (!p.waitForFinished(kHangMs)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    // A crash or a non-zero exit gives nothing, as the timeout above does, so callers read every
    // failure as "not yet" or "no".
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool XViewable(WId id)
{
    return RunXTool("xwininfo", {QStringLiteral("-id"), HexId(id)}).value_or(QString()).contains(QLatin1String("IsViewable"));
}

bool XFocused(WId id)
{
    // xdotool prints the focused window's id in decimal, so the id is compared as a decimal
    // string.
    return RunXTool("xdotool", {QStringLiteral("getwindowfocus")}).value_or(QString()).trimmed()
        == QString::number(quint64(id));
}

QString DriveWindowByKey(fw::Window* w, const char* key)
{
    if (!w)
        return QStringLiteral("the window did not open");
    // The QPointer turns null when the window is deleted, so each wait checks it. The id is read
    // first, so the X queries need no live window.
    QPointer<fw::Window> window(w);
    const WId id = w->winId();
    const auto failed = [&](const char* what) {
        if (window)
            window->Close();
        return QString::fromLatin1(what);
    };
    // The steps go in order: a key typed before the window has the focus would go to another
    // window.
    if (!QTest::qWaitFor([&] { return window && XViewable(id); }, kXStepMs))
        return failed("never mapped and viewable");
    if (!QTest::qWaitFor([&] { return window && XFocused(id); }, kXStepMs))
        return failed("mapped but never focused");
    if (!RunXTool("xdotool", {QStringLiteral("key"), QString::fromLatin1(key)}))
        return failed("xdotool could not type");
    // A window deleted during the wait counts as closed.
    if (!QTest::qWaitFor([&] { return !window || window->IsClosed(); }, kXStepMs))
        return failed("took no key: still open");
    // Progress, for the parent that watches for a hang.
    std::printf(".");
    std::fflush(stdout);
    return QString();
}

bool OnVirtualDisplay(const char* childVariable)
{
    return qEnvironmentVariableIsSet(childVariable);
}

ChildRun RunOnVirtualDisplay(const char* childVariable, const QString& gtestFilter)
{
    ChildRun run;
    // A server that failed to start on a loaded machine is given one more
    // try: the test is about the program's windows, not the server's start.
    auto display = std::make_unique<VirtualDisplay>();
    if (!display->ready()) {
        std::printf("first X server did not start: %s\n", qPrintable(display->why()));
        display = std::make_unique<VirtualDisplay>();
    }
    if (!display->ready()) {
        run.output = QStringLiteral("Xvfb with openbox did not start: ") + display->why();
        return run;
    }
    QProcessEnvironment env = display->environment();
    // The variable makes the child take the OnVirtualDisplay branch. xcb makes Qt draw on the X
    // server that DISPLAY names.
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs the same executable on only the tests the filter names. Its channels are merged, so the
    // output shows what the child said last before any hang.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    QByteArray said;
    QElapsedTimer quiet;
    quiet.start();
    // finished starts true and turns false only when the child is killed for silence.
    run.finished = true;
    // Each output restarts the quiet timer, so a child that keeps printing may run for any length
    // of time. Silence past kHangMs kills it, and the loop ends once the kill is reaped.
    while (child.state() != QProcess::NotRunning) {
        if (child.waitForReadyRead(200)) {
            said += child.readAll();
            quiet.restart();
        } else if (quiet.elapsed() > kHangMs) {
            run.finished = false;
            child.kill();
            child.waitForFinished();
        }
    }
    // Output written just before the child ended is still read here.
    said += child.readAll();
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(said);
    return run;
}

void ExpectRunOnVirtualDisplay(const char* childVariable, const QString& gtestFilter, const QString& lastWords)
{
    const ChildRun run = RunOnVirtualDisplay(childVariable, gtestFilter);
    EXPECT_TRUE(run.finished) << "the run on the X server hung\n" << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Checking lastWords keeps a child that exited 0 without doing its rounds, such as one whose
    // filter matched no tests, from passing.
    EXPECT_TRUE(run.output.contains(lastWords)) << run.output.toStdString();
}

} // namespace testsupport

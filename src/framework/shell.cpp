#include "framework/shell.h"

#include "framework/encoding.h"
#include "platform/dialect.h"

#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fw {

void Shell::Execute(const QString& line)
{
    output_.clear();
    errors_.clear();

    // QProcess would turn its arguments into UTF-8 and so alter a name that is
    // not valid UTF-8; the child therefore starts the shell itself, with the
    // line's exact bytes. Everything the child uses is prepared beforehand:
    // between fork and exec only async-signal-safe calls are allowed.
    const QByteArray shellPath = QByteArrayLiteral("/bin/sh");
    const QByteArray bytes = EncodeBytes(line);
    if (bytes.contains('\0')) {
        // The shell would see only the part before the NUL: run nothing.
        errors_ = "sh: the command line holds a NUL character\n";
        errorCode_ = 2;
        return;
    }
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                          const_cast<char*>(bytes.constData()), nullptr};
    const char* shellFile = shellPath.constData();

    QProcess process;
    process.setProgram(QString::fromLatin1(shellPath));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([shellFile, &argv]() {
        ::execv(shellFile, argv);
        ::_exit(127);
    });

    QEventLoop loop;
    bool done = false;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            done = true;
            loop.quit();
        }
    });
    // Keep the pipes drained while the command runs, so a large output never
    // stalls it.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                     [&] { output_ += process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop,
                     [&] { errors_ += process.readAllStandardError(); });

    process.start(QIODevice::ReadOnly);
    if (!done && process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    else if (!done && process.state() == QProcess::NotRunning)
        failedToStart = process.error() == QProcess::FailedToStart;

    output_ += process.readAllStandardOutput();
    errors_ += process.readAllStandardError();

    if (failedToStart)
        errorCode_ = 127;
    else if (process.exitStatus() == QProcess::CrashExit)
        errorCode_ = -1;
    else
        errorCode_ = process.exitCode();
}

void Shell::ExecuteOpener(const QString& line, const QString& item)
{
    if (!platform::OpenerMayWaitForApplication()) {
        Execute(line);
        return;
    }
    output_.clear();
    errors_.clear();
    const QByteArray bytes = EncodeBytes(line);
    if (bytes.contains('\0')) {
        errors_ = "sh: the command line holds a NUL character\n";
        errorCode_ = 2;
        return;
    }
    // The shell first tells its own number, then the opener's status, on
    // descriptor 3, which the opener and its application do not get.
    const QByteArray script = "echo $$ >&3; { " + bytes + "\n} 3>&-; echo $? >&3";
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script.constData()),
                          nullptr};
    int report[2];
    if (::pipe(report) != 0) {
        errorCode_ = 127;
        return;
    }
    ::fcntl(report[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
    // Started twice removed, in a session of its own: the application may
    // outlive this call and the program, and leaves no child of ours behind.
    // Between fork and exec only async-signal-safe calls.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (report[1] == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(report[1], 3);
        ::execv("/bin/sh", argv);
        ::_exit(127);
    }
    ::close(report[1]);
    if (middle < 0) {
        ::close(report[0]);
        errorCode_ = 127;
        return;
    }
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }

    const QByteArray itemBytes = EncodeBytes(item);
    QByteArray told;
    qint64 openerPid = 0;
    bool started = false;
    bool ended = false;
    QEventLoop loop;
    QSocketNotifier notifier(report[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        char buffer[64];
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n > 0) {
            told.append(buffer, n);
            if (openerPid == 0 && told.contains('\n'))
                openerPid = told.left(told.indexOf('\n')).toLongLong();
            return;
        }
        if (n < 0 && errno == EINTR)
            return;
        ended = true;
        loop.quit();
    });
    // The application has no way to say it has started: watch for it.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (openerPid > 0 && platform::OpenerHasStartedApplication(openerPid, itemBytes)) {
            started = true;
            loop.quit();
        }
    });
    watch.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    ::close(report[0]);

    const QList<QByteArray> lines = told.split('\n');
    if (started)
        errorCode_ = 0;
    else if (ended && lines.size() >= 3)
        errorCode_ = lines.at(1).toInt();
    else
        errorCode_ = 127; // the shell never ran the line
}

QString Shell::Result() const
{
    return DecodeBytes(output_);
}

QString Shell::ErrorText() const
{
    return DecodeBytes(errors_);
}

} // namespace fw

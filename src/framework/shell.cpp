#include "framework/shell.h"

#include "framework/encoding.h"

#include <QEventLoop>
#include <QProcess>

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

QString Shell::Result() const
{
    return DecodeBytes(output_);
}

QString Shell::ErrorText() const
{
    return DecodeBytes(errors_);
}

} // namespace fw

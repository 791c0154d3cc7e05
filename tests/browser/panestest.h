#pragma once

// Helpers of the folder panes' GUI tests: real clicks on list rows, and a
// stand-in for the system's opener that records what it was given.

#include "framework/gui_testwindow.h"
#include "framework/quote.h"
#include "framework/shell.h"
#include "mainwindow/windowtest.h"
#include "platform/dialect.h"
#include "support/tempdir.h"

#include <QFile>
#include <QTest>

#include <vector>

#include <signal.h>

namespace panestest {

inline int FindRow(fw::Listbox& list, const QString& text)
{
    for (int row = 0; row < list.ListCount(); ++row) {
        if (list.Cell(row, 0) == text)
            return row;
    }
    return -1;
}

inline QStringList Column0(fw::Listbox& list)
{
    QStringList out;
    for (int row = 0; row < list.ListCount(); ++row)
        out << list.Cell(row, 0);
    return out;
}

// A point on the row's text, past its indent and disclosure triangle.
inline QPoint OnRowText(fw::Listbox& list, int row)
{
    const int h = list.DefaultRowHeight();
    return QPoint(list.RowDepth(row) * 16 + 12 + 40, row * h + h / 2);
}

// A point on a folder row's disclosure triangle.
inline QPoint OnTriangle(fw::Listbox& list, int row)
{
    const int h = list.DefaultRowHeight();
    return QPoint(list.RowDepth(row) * 16 + 6, row * h + h / 2);
}

inline QWidget* Viewport(fw::Listbox& list)
{
    return list.view()->viewport();
}

inline void ClickRow(fw::Listbox& list, int row)
{
    QTest::mouseClick(Viewport(list), Qt::LeftButton, Qt::NoModifier, OnRowText(list, row));
}

inline void DoubleClickRow(fw::Listbox& list, int row)
{
    guitest::DoubleClick(Viewport(list), OnRowText(list, row));
}

inline void ClickTriangle(fw::Listbox& list, int row)
{
    QTest::mouseClick(Viewport(list), Qt::LeftButton, Qt::NoModifier, OnTriangle(list, row));
}

// Puts a script named as the system's opener first on PATH for the object's
// lifetime; it records each argument it receives, NUL-terminated.
class FakeOpener {
public:
    FakeOpener() : oldPath_(qgetenv("PATH"))
    {
        const QString bin = dir_.makeDir("bin");
        const QString script = dir_.writeFile(
            "bin/" + platform::OpenCommand(),
            "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" + QFile::encodeName(dir_.filePath("record")) + "'\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath_);
    }
    ~FakeOpener() { qputenv("PATH", oldPath_); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The arguments of every call so far, in order.
    QList<QByteArray> Arguments() const
    {
        QFile f(dir_.filePath("record"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> args = f.readAll().split('\0');
        args.removeLast(); // after the last NUL
        return args;
    }

private:
    testsupport::TempDir dir_;
    QByteArray oldPath_;
};

// An application registered, in temporary XDG folders, as the one that opens
// files of `item`'s type, with no desktop environment: xdg-open then runs it
// itself and waits for it to end. It notes each start, with the descriptors
// it was given, and sleeps long. The environment is restored and every start
// ended when the object goes; the user's own XDG configuration is never read
// or written.
class SleepingApplication {
public:
    explicit SleepingApplication(const QString& item)
    {
        const char* names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                               "XDG_CURRENT_DESKTOP", "DISPLAY", "BROWSER", "XDG_RUNTIME_DIR"};
        for (const char* name : names)
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        const QByteArray config = QFile::encodeName(dir_.makeDir("config"));
        const QByteArray data = QFile::encodeName(dir_.makeDir("data"));
        qputenv("XDG_CONFIG_HOME", config);
        qputenv("XDG_CONFIG_DIRS", config);
        qputenv("XDG_DATA_HOME", data);
        qputenv("XDG_DATA_DIRS", data);
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        qputenv("DISPLAY", ":4242"); // a display is named; the application needs none
        qunsetenv("BROWSER");
        qunsetenv("XDG_RUNTIME_DIR");

        fw::Shell type;
        type.Execute("xdg-mime query filetype " + fw::ShellQuote(item));
        const QString mime = type.Result().trimmed();
        const QByteArray fds = QFile::encodeName(dir_.filePath("fds"));
        const QString program = dir_.writeFile(
            "bin/viewer", "#!/bin/sh\n(ls -l /proc/$$/fd; echo end) >> '" + fds
                              + "'\nsleep 120 &\necho $! >> '" + QFile::encodeName(dir_.filePath("started"))
                              + "'\nwait\n");
        program_ = QFile::encodeName(program);
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        dir_.writeFile("data/applications/pellucine-test-viewer.desktop",
                       "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" + QFile::encodeName(program)
                           + " %f\nMimeType=" + mime.toUtf8() + ";\n");
        dir_.writeFile("config/mimeapps.list",
                       "[Default Applications]\n" + mime.toUtf8() + "=pellucine-test-viewer.desktop\n");
    }
    ~SleepingApplication()
    {
        for (const QByteArray& pid : Starts())
            ::kill(pid_t(pid.toLongLong()), SIGTERM);
        for (const Saved& v : saved_) {
            if (v.set)
                qputenv(v.name, v.value);
            else
                qunsetenv(v.name);
        }
    }
    SleepingApplication(const SleepingApplication&) = delete;
    SleepingApplication& operator=(const SleepingApplication&) = delete;

    // One entry per start of the application (its sleep's process number).
    QList<QByteArray> Starts() const
    {
        QFile f(dir_.filePath("started"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> pids;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (!line.isEmpty())
                pids << line;
        }
        return pids;
    }

    // For each start, the descriptors the application was given, apart from
    // the one its shell reads the application's script through.
    QList<QList<int>> StartDescriptors() const
    {
        QFile f(dir_.filePath("fds"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QList<int>> starts{{}};
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line == "end") {
                starts.append(QList<int>());
                continue;
            }
            // "lr-x------ 1 root root 64 Dec 14 19:38 0 -> /dev/null"
            const qsizetype arrow = line.indexOf(" -> ");
            if (arrow < 0 || line.mid(arrow + 4) == program_)
                continue;
            starts.last().append(line.left(arrow).split(' ').last().toInt());
        }
        starts.removeLast(); // after the last "end"
        return starts;
    }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    testsupport::TempDir dir_;
    std::vector<Saved> saved_;
    QByteArray program_;
};

} // namespace panestest

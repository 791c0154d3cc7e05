#pragma once

// Helpers of the folder panes' GUI tests: real clicks on list rows, and a
// stand-in for the system's opener that records what it was given.

#include "framework/gui_testwindow.h"
#include "mainwindow/windowtest.h"
#include "platform/dialect.h"
#include "support/tempdir.h"

#include <QFile>
#include <QTest>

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

} // namespace panestest

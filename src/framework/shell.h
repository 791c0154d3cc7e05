#pragma once

// One shell process facility: a new object per action, which may run several
// command lines in turn.

#include <QByteArray>
#include <QString>

namespace fw {

class Shell {
public:
    Shell() = default;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs /bin/sh -c line to its end, standard input from /dev/null. The line
    // reaches the shell as its exact bytes (see EncodeBytes). While it runs,
    // windows repaint but take no user input. A line holding a NUL character
    // would reach the shell cut short, so it is not run (ErrorCode 2).
    void Execute(const QString& line);

    // Runs the line of the system's opener handing `item` to its application,
    // as Execute does, but returns as soon as that application has started
    // (ErrorCode 0), or when the line has ended first (its status: a missing
    // item, no application for its type). Where the opener waits for the
    // application to end (xdg-open without a desktop environment), the
    // application goes on in a session of its own, its output discarded, and
    // never holds the program. Result and ErrorText stay empty.
    void ExecuteOpener(const QString& line, const QString& item);

    // Standard output of the last line, decoded without losing a byte.
    QString Result() const;
    QByteArray ResultBytes() const { return output_; }
    // Standard error of the last line, kept apart from Result.
    QString ErrorText() const;
    // Exit status of the last line (of its last command); 0 before any line
    // ran, 127 when the shell could not start, -1 when it crashed.
    int ErrorCode() const { return errorCode_; }

private:
    QByteArray output_;
    QByteArray errors_;
    int errorCode_ = 0;
};

} // namespace fw

#pragma once

// What a terminal pane shows of a command: its output, then its error output
// on a line of its own, then, when the output was cut at its bound
// (outputbound.h), the line that says so.

#include <QString>

namespace fw {

// The output is taken by value: a command's output of many megabytes is
// extended where it lies rather than copied.
QString TerminalText(QString output, const QString& errors, const QString& cutLine = QString());

} // namespace fw

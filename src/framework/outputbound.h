#pragma once

// How much output a command, or a report, may keep: enough to read and to
// search in, small enough for the terminal pane to show at once. Past it the
// command is stopped and the pane says where the text was cut.

#include <QString>
#include <QtGlobal>

namespace fw {

constexpr qint64 kOutputBound = qint64(16) * 1024 * 1024;

// The line that follows a text cut after `keptBytes` bytes, in the language
// whose field number is given (1 French; any other English, so the cut is
// never silent).
QString OutputCutLine(qint64 keptBytes, int languageField);

} // namespace fw

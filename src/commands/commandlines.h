#pragma once

// The command lines and texts of the commands button's menu and of the
// search composers, as plain functions of plain values.
//
// Every path and every motif goes into a line through fw::ShellQuote, so the
// shell receives it as one literal word whatever characters it holds; a path
// without '"', '$', '`' or '\' gives the plain double-quoted form.

#include <QString>
#include <QStringList>

namespace commands {

// The rows of MenuCommandes, by the button's MenuValue.
enum class MenuRow { Open = 0, ShowContents = 1, List = 2, DeleteFile = 3, DeleteFolder = 4, Move = 5, Copy = 6 };

// What one activation of the commands menu does, before any answer or run.
struct MenuPlan {
    bool known = false;            // MenuValue names one of the seven rows
    QString shownLine;             // put into the command line first
    QString question;              // asked in the confirmation window; empty: no question
    QString runLine;               // runs (after "OUI" when asked); empty for the folder delete
    bool outputToTerminal = false; // the output replaces the terminal's text, whatever the status
    QString successReport;         // replaces the terminal's text once the command succeeded
    bool removesSourceRow = false; // the deleted file's row leaves the source list
    bool deletesFolder = false;    // the recursive folder delete does the work
    bool opensItem = false;        // the system's opener hands the source to its application
    QStringList absolutePaths;     // paths that must be absolute for the row to run
    QStringList streamedPaths;     // paths the command reads or writes through to their end
};

// The status a refused command reports, as rm gives for what it refuses.
constexpr int kRefusedStatus = 1;

// Whether the plan must be refused rather than run: a relative path would
// name an item of the program's working folder, and a FIFO, socket or device
// (a link followed) among the streamed paths would keep the command waiting,
// or reading, without end.
bool Refused(const MenuPlan& plan);

// The plan of row `menuValue` for source S and destination D, in the language
// whose field number is `languageField` (the five-key rule; 0 gives empty texts).
MenuPlan PlanMenuCommand(int menuValue, const QString& source, const QString& destination, int languageField);

// The menu's message for a command that ended with a non-zero status.
QString FailureMessage(int status, int languageField);

// Field `languageField` of a multilingual literal ("" for 0).
QString Localised(const QString& literal, int languageField);

// The find line for match row 0 (contains), 1 (begins with) or 2 (ends with);
// empty for any other row. The motif stays one pattern word for find, its
// "*", "?" and "[" keeping their meaning there.
QString FindLine(int matchRow, const QString& source, const QString& motif);

// The grep line of the hidden grep composer, rows 0 to 2; empty otherwise.
QString GrepLine(int matchRow, const QString& source, const QString& motif);

// What the terminal pane shows of a command: its output, then its error
// output on a line of its own, then, when the output was cut, the line that
// says so.
QString TerminalText(const QString& output, const QString& errors, const QString& cutLine = QString());

} // namespace commands

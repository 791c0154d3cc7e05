#pragma once

// The command lines and texts of the commands button's menu and of the
// search composers, as plain functions of plain values.
//
// Every path and every motif goes into a line through fw::ShellQuote, so the
// shell receives it as one literal word whatever characters it holds; a path
// without '"', '$', '`' or '\' gives the plain double-quoted form.
//
// Other users may write in the folders a command acts on: the items the
// confirmation question names are held from the moment the user chose them
// (browser::ChosenItem), and what runs reaches them only through what is held
// (commandacts.h), never through a path looked up again.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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
    QStringList linkFreePaths;     // names where no symbolic link may stand (the copy's landing name)
    MenuRow row = MenuRow::Open;
    // The move and the copy also name the destination.
    bool namesDestination = false;
    // The run line as its command words and its operand after the source.
    QString command;
    QString target;
    // The name a copy takes in the destination: the file's, or the folder's.
    QString copiedName;
};

// The status a refused command reports, as rm gives for what it refuses.
constexpr int kRefusedStatus = 1;

// Whether the plan must be refused rather than run: a relative path would
// name an item of the program's working folder, a FIFO, socket or device (a
// link followed) among the streamed paths would keep the command waiting, or
// reading, without end, and a copy onto a link planted at its landing name
// would write through it into whatever it points to.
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
// The motif goes after -e, so one that begins with "-" is still a motif.
QString GrepLine(int matchRow, const QString& source, const QString& motif);

} // namespace commands

#pragma once

// One shell process facility: a new object per action, which may run several
// command lines in turn, all in one shell process of its own.

#include "platform/process.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fw {

class Shell {
public:
    // No bound on the output kept (see SetOutputBound).
    static constexpr qint64 kUnbounded = -1;

    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs the line to its end. The object's shell process (/bin/sh, started
    // with posix_spawn at the first line, in a process group of its own, with
    // every signal at its default) runs its lines one after the other, as
    // lines of one script, each given as its exact bytes (see EncodeBytes),
    // with standard input from /dev/null, and each starting in the folder the
    // shell started in: the program's working folder, unless StartIn says
    // otherwise. A line that ends the shell (exit) has a new one for the next
    // line. A line holding a NUL character would reach the shell cut short,
    // so it is not run (ErrorCode 2).
    //
    // While it runs, windows repaint but take no user input; Ctrl+C or
    // closing a window stops it (see runningcommand.h).
    void Execute(const QString& line);

    // Lends the object's shell, and so every command of its lines, what these
    // descriptors stand for, at the places platform::LentPath names: a line
    // then reaches an item through them, whatever has become of its path. The
    // object lends copies of its own, kept until the next Lend or its end, so
    // the caller may close its descriptors at once. A shell already started
    // is replaced at the next line, so it never holds descriptors lent before.
    void Lend(const std::vector<int>& descriptors);

    // Starts the object's shell, from its next line on, in `folder` (held)
    // rather than in the program's working folder. With no folder held, no
    // shell starts (ErrorCode 127).
    void StartIn(platform::UniqueFd folder);

    // Runs the line of the system's opener handing `item` to its application,
    // and returns when the opener has ended (its status: a missing item, no
    // application for its type), when that application is seen to have
    // started, or after 2 s (ErrorCode 0 for both). Where the opener waits
    // for the application to end (xdg-open without a desktop environment),
    // it goes on in a session of its own, its output discarded, and never
    // holds the program. The application gets descriptors 0, 1 and 2 only.
    // Result and ErrorText stay empty.
    void ExecuteOpener(const QString& line, const QString& item);

    // Standard output of the last line, decoded without losing a byte.
    QString Result() const;
    QByteArray ResultBytes() const { return output_; }
    // Standard error of the last line, kept apart from Result.
    QString ErrorText() const;
    // Exit status of the last line (of its last command); 0 before any line
    // ran, 127 when the shell could not start, 128 + n when the shell was
    // ended by signal n (130 once stopped by the user).
    int ErrorCode() const { return errorCode_; }

    // How many bytes of a line's output and error output together are kept,
    // kOutputBound (outputbound.h) unless set: past it the line is stopped as
    // by the user, and the rest is dropped.
    void SetOutputBound(qint64 bytes) { bound_ = bytes; }
    // Whether the last line reached the bound; KeptBytes is then the bound,
    // or a few bytes less so as not to cut a character in two.
    bool OutputCut() const { return cut_; }
    qint64 KeptBytes() const { return output_.size() + errors_.size(); }
    // The line that says where the last line's output was cut, in the
    // language of that field number (outputbound.h); empty when it was not.
    QString CutLine(int languageField) const;
    // Whether the user stopped the last line.
    bool Stopped() const { return stopped_; }

    // Takes each later line's standard output piece by piece as it is read,
    // in place of keeping it for Result: such output counts for no bound.
    // The sink returns false when it can take no more; the line is then
    // stopped as at the bound, and the rest dropped. Standard error is kept
    // as without a sink. An empty function keeps the output again.
    using OutputSink = std::function<bool(const char* data, qsizetype size)>;
    void SetOutputSink(OutputSink sink) { sink_ = std::move(sink); }

private:
    class Session;
    // Clears the last line's results and encodes `line`; false, with
    // ErrorCode 2, for a line holding a NUL character.
    bool Begin(const QString& line, QByteArray& bytes);
    std::unique_ptr<Session> session_;
    std::vector<platform::UniqueFd> lent_;
    std::optional<platform::UniqueFd> startFolder_;
    bool restart_ = false; // the running shell holds other descriptors, or started elsewhere
    QByteArray output_;
    QByteArray errors_;
    int errorCode_ = 0;
    qint64 bound_;
    OutputSink sink_;
    bool cut_ = false;
    bool stopped_ = false;
};

} // namespace fw

#pragma once

// The framework's Nil-object error. Code that meets an empty object where it
// needs one (a control not found by name, a picture that did not load, a file
// item that was not given) throws NilObjectException. Every event the framework
// raises runs under Guarded(): an escaped NilObjectException shows
// UnhandledNilObjectMessage() through the message seam and ends the program
// with exit code 1 instead of crashing.

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

namespace fw {

class NilObjectException : public std::exception {
public:
    const char* what() const noexcept override { return "NilObjectException"; }
};

// "An exception of class NilObjectException was not handled. The application must shut down."
QString UnhandledNilObjectMessage();

// Shows the message (MsgBox seam, and standard error), then ends the process
// with exit code 1. Never returns.
[[noreturn]] void ShutDownOnUnhandledNilObject();

// Runs an event handler; a NilObjectException escaping from it ends the program
// as an unhandled error. Returns what the handler returns.
template <class Fn>
auto Guarded(Fn&& fn) -> decltype(fn())
{
    try {
        return std::forward<Fn>(fn)();
    } catch (const NilObjectException&) {
        ShutDownOnUnhandledNilObject();
    }
}

// Throws NilObjectException for a null pointer, else gives it back:
//   NotNil(picture)->Width()
template <class P>
P&& NotNil(P&& p)
{
    if (!p)
        throw NilObjectException();
    return std::forward<P>(p);
}

} // namespace fw

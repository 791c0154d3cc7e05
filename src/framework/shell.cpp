#include "framework/shell.h"

#include "framework/encoding.h"
#include "framework/outputbound.h"
#include "framework/runningcommand.h"
#include "platform/dialect.h"
#include "platform/process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fw {

using platform::ChildFd;
using platform::CloseOnExec;
using platform::MakePipe;
using platform::NonBlocking;
using platform::ReapLater;
using platform::SpawnShell;
using platform::StatusOf;
using platform::WaitFor;
using Fd = platform::UniqueFd;

namespace {

constexpr int kOpenerWaitMs = 2000;
constexpr int kOpenerPollMs = 20;
constexpr qsizetype kReadChunk = 64 * 1024;
// Read at most this much at a time, so the windows keep painting under a
// flood of output.
constexpr qint64 kReadSlice = 1024 * 1024;

QByteArray SingleQuoted(QByteArray bytes)
{
    return '\'' + bytes.replace('\'', "'\\''") + '\'';
}

// What the object's shell is given for one line: the line as text handed to
// eval, so that no line, however malformed, reaches past its own end, with
// standard input from /dev/null and without descriptor 3, on which its status
// follows; then back to the folder the shell started in. (A sub-shell would
// keep each line's variables to itself too, but would start each command
// with a fork of the shell and an exec rather than the shell's quicker
// vfork.)
QByteArray LineScript(const QByteArray& line)
{
    return "eval " + SingleQuoted(line) + " </dev/null 3>&-; echo $? >&3; cd -P -- \"$pellucine_start\" 2>/dev/null\n";
}

// Said once to a new shell: where it starts, and what a stop does. On SIGINT
// it waits for the line's command, which takes SIGINT itself, and then ends,
// so the rest of the line does not run; a command that ignores SIGINT holds
// it until SIGKILL ends both.
const QByteArray kSessionStart = "pellucine_start=$PWD; trap 'exit 130' INT\n";

// The length of `bytes` without an incomplete UTF-8 sequence at its end.
qsizetype WholeCharacters(const char* bytes, qsizetype n)
{
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

// Output kept under one bound for standard output and error together, or
// standard output handed to a sink as it comes.
class Kept {
public:
    Kept(QByteArray& out, QByteArray& err, qint64 bound, const Shell::OutputSink* sink = nullptr)
        : out_(out), err_(err), bound_(bound), sink_(sink && *sink ? sink : nullptr)
    {
    }

    // Keeps what there is room for; false once the bound is reached or the
    // sink has refused a piece.
    bool Add(QByteArray& into, const char* data, qsizetype n)
    {
        if (cut_ || refused_)
            return false;
        if (sink_ && &into == &out_) {
            refused_ = !(*sink_)(data, n);
            return !refused_;
        }
        const qint64 room = bound_ < 0 ? n : bound_ - out_.size() - err_.size();
        if (n <= room) {
            into.append(data, n);
            return true;
        }
        into.append(data, WholeCharacters(data, qsizetype(std::max<qint64>(room, 0))));
        cut_ = true;
        return false;
    }
    bool Cut() const { return cut_; }
    // Whether the line was stopped for its output: at the bound, or by the sink.
    bool Full() const { return cut_ || refused_; }

private:
    QByteArray& out_;
    QByteArray& err_;
    qint64 bound_;
    const Shell::OutputSink* sink_;
    bool cut_ = false;
    bool refused_ = false;
};

enum class ReadEnd { Open, Ended, Full };

// Reads what `fd` holds now, at most `limit` bytes, into `into`.
ReadEnd ReadAvailable(int fd, QByteArray& into, Kept& kept, qint64 limit)
{
    char buffer[kReadChunk];
    for (qint64 total = 0; total < limit;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            total += n;
            if (!kept.Add(into, buffer, n))
                return ReadEnd::Full;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return ReadEnd::Open;
        return ReadEnd::Ended;
    }
    return ReadEnd::Open;
}

} // namespace

// The object's shell process: it reads its lines on a socket (its standard
// input) and tells each line's status on descriptor 3; every line's output
// comes on its own pipes, drained between lines so that each line's output
// stays apart.
class Shell::Session {
public:
    static std::unique_ptr<Session> Start(const std::vector<Fd>& lent, const std::optional<Fd>& startFolder)
    {
        // A copy that could not be made lends nothing in its place, and a
        // folder that could not be held is not replaced by the working folder.
        if (std::any_of(lent.begin(), lent.end(), [](const Fd& fd) { return !fd.valid(); })
            || (startFolder && !startFolder->valid()))
            return nullptr;
        auto s = std::make_unique<Session>();
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
            return nullptr;
        s->input_ = Fd(pair[0]);
        Fd theirInput(pair[1]);
        Fd outW, errW, statusW;
        if (!CloseOnExec(pair[0]) || !CloseOnExec(pair[1]) || !MakePipe(s->out_, outW) || !MakePipe(s->err_, errW)
            || !MakePipe(s->status_, statusW) || !NonBlocking(s->out_.get()) || !NonBlocking(s->err_.get())
            || !NonBlocking(s->status_.get()))
            return nullptr;
#ifdef SO_NOSIGPIPE
        const int on = 1;
        ::setsockopt(pair[0], SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
        std::vector<ChildFd> fds{{0, theirInput.get(), 0}, {1, outW.get(), 0}, {2, errW.get(), 0}, {3, statusW.get(), 0}};
        for (size_t i = 0; i < lent.size(); ++i)
            fds.push_back({platform::kFirstLentDescriptor + int(i), lent[i].get(), 0});
        s->pid_ = SpawnShell({QByteArrayLiteral("sh"), QByteArrayLiteral("-s")}, fds, false,
                             startFolder ? startFolder->get() : -1);
        if (s->pid_ <= 0)
            return nullptr;
        if (!s->Send(kSessionStart))
            return nullptr;
        return s;
    }

    ~Session()
    {
        // At the end of its input the shell ends by itself; it holds nothing
        // of value between lines, so it is not waited for.
        input_.reset();
        int status = 0;
        if (pid_ > 0 && WaitFor(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            WaitFor(pid_, &status, 0);
        }
    }

    bool Send(const QByteArray& script)
    {
        qsizetype done = 0;
        while (done < script.size()) {
#ifdef MSG_NOSIGNAL
            const ssize_t n = ::send(input_.get(), script.constData() + done, size_t(script.size() - done), MSG_NOSIGNAL);
#else
            const ssize_t n = ::send(input_.get(), script.constData() + done, size_t(script.size() - done), 0);
#endif
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Drops what earlier lines' background jobs wrote since.
    void DropPendingOutput()
    {
        QByteArray dropped;
        for (const Fd* fd : {&out_, &err_}) {
            Kept nothing(dropped, dropped, kUnbounded);
            ReadAvailable(fd->get(), dropped, nothing, kReadSlice);
            dropped.clear();
        }
    }

    struct Outcome {
        int status = 0;
        bool stopped = false; // by the user
        bool cut = false;
        bool ended = false; // the shell takes no further line
    };

    // Waits for the line sent to end, keeping its output (or handing it to
    // the sink).
    Outcome Wait(QByteArray& output, QByteArray& errors, qint64 bound, const OutputSink& sink)
    {
        Outcome outcome;
        Kept kept(output, errors, bound, &sink);
        QByteArray told;
        int ended = -1; // the shell's wait status once it has ended
        const quint64 stopsBefore = UserStopCount();
        {
            RunningCommand running(pid_);
            QEventLoop loop;
            QSocketNotifier outReady(out_.get(), QSocketNotifier::Read);
            QSocketNotifier errReady(err_.get(), QSocketNotifier::Read);
            QSocketNotifier statusReady(status_.get(), QSocketNotifier::Read);
            // Once the shell has closed descriptor 3 it has ended, or has
            // handed its process to a command (exec): waited for in the loop.
            QTimer reap;
            reap.setInterval(10);
            const auto stopReading = [&] {
                // The line is stopped (the shell first, so that it reports
                // the stop rather than what the closed pipes do), and closed
                // pipes end whatever still writes.
                running.Stop();
                outReady.setEnabled(false);
                errReady.setEnabled(false);
                out_.reset();
                err_.reset();
            };
            const auto onReady = [&](QSocketNotifier& notifier, const Fd& fd, QByteArray& into) {
                const ReadEnd end = ReadAvailable(fd.get(), into, kept, kReadSlice);
                if (end == ReadEnd::Full)
                    stopReading();
                else if (end == ReadEnd::Ended)
                    notifier.setEnabled(false);
            };
            QObject::connect(&outReady, &QSocketNotifier::activated, &loop,
                             [&] { onReady(outReady, out_, output); });
            QObject::connect(&errReady, &QSocketNotifier::activated, &loop,
                             [&] { onReady(errReady, err_, errors); });
            QObject::connect(&statusReady, &QSocketNotifier::activated, &loop, [&] {
                char buffer[64];
                const ssize_t n = ::read(status_.get(), buffer, sizeof buffer);
                if (n > 0) {
                    told.append(buffer, n);
                    if (told.contains('\n'))
                        loop.quit();
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    statusReady.setEnabled(false);
                    reap.start();
                }
            });
            QObject::connect(&reap, &QTimer::timeout, &loop, [&] {
                int status = 0;
                if (WaitFor(pid_, &status, WNOHANG) == pid_) {
                    ended = status;
                    pid_ = -1;
                    loop.quit();
                }
            });
            loop.exec();
            if (!told.contains('\n') && ended < 0) {
                // Ended from outside (the program quits): the line goes with it.
                ::kill(-pid_, SIGKILL);
                int status = 0;
                ended = WaitFor(pid_, &status, 0) == pid_ ? status : 0;
                pid_ = -1;
            }
            outReady.setEnabled(false);
            errReady.setEnabled(false);
            // Everything the line wrote before it ended is in the pipes by now.
            for (auto [fd, into] : {std::pair<Fd*, QByteArray*>(&out_, &output), {&err_, &errors}}) {
                if (fd->get() >= 0 && ReadAvailable(fd->get(), *into, kept, kReadSlice * 4) == ReadEnd::Full)
                    fd->reset();
            }
            // A shell sent SIGINT ends as soon as it has taken it, whether or
            // not the line was over by then: it is given no further line.
            outcome.ended = pid_ < 0 || running.StopRequested() || kept.Full();
        }
        outcome.cut = kept.Cut();
        outcome.stopped = UserStopCount() != stopsBefore;
        // Stopped at the bound or by the sink, the shell may take the closed
        // pipe (SIGPIPE) before the SIGINT it was sent: either way it was
        // stopped as by the user.
        if (told.contains('\n'))
            outcome.status = told.left(told.indexOf('\n')).toInt();
        else
            outcome.status = kept.Full() ? 130 : StatusOf(ended);
        return outcome;
    }

private:
    pid_t pid_ = -1;
    Fd input_;
    Fd out_;
    Fd err_;
    Fd status_;
};

Shell::Shell() : bound_(kOutputBound) {}

Shell::~Shell() = default;

bool Shell::Begin(const QString& line, QByteArray& bytes)
{
    output_.clear();
    errors_.clear();
    cut_ = false;
    stopped_ = false;
    bytes = EncodeBytes(line);
    if (!bytes.contains('\0'))
        return true;
    // The shell would see only the part before the NUL: run nothing.
    errors_ = "sh: the command line holds a NUL character\n";
    errorCode_ = 2;
    return false;
}

void Shell::Execute(const QString& line)
{
    QByteArray bytes;
    if (!Begin(line, bytes))
        return;
    const QByteArray script = LineScript(bytes);
    if (restart_) {
        session_.reset();
        restart_ = false;
    }
    // A shell that has gone since its last line is replaced once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!session_)
            session_ = Session::Start(lent_, startFolder_);
        if (!session_)
            break;
        session_->DropPendingOutput();
        if (!session_->Send(script)) {
            session_.reset();
            continue;
        }
        const Session::Outcome outcome = session_->Wait(output_, errors_, bound_, sink_);
        errorCode_ = outcome.status;
        cut_ = outcome.cut;
        stopped_ = outcome.stopped;
        if (outcome.ended)
            session_.reset();
        return;
    }
    errors_ = "sh: the shell could not be started\n";
    errorCode_ = 127;
}

void Shell::ExecuteOpener(const QString& line, const QString& item)
{
    if (!platform::OpenerMayWaitForApplication()) {
        Execute(line);
        return;
    }
    QByteArray bytes;
    if (!Begin(line, bytes))
        return;
    // In a session of its own: the application may outlive the program.
    const pid_t opener = SpawnShell({QByteArrayLiteral("sh"), QByteArrayLiteral("-c"), bytes},
                                    {{0, -1, O_RDONLY}, {1, -1, O_WRONLY}, {2, -1, O_WRONLY}}, true);
    if (opener <= 0) {
        errorCode_ = 127;
        return;
    }
    const QByteArray itemBytes = EncodeBytes(item);
    const quint64 stopsBefore = UserStopCount();
    int status = 0;
    bool ended = false;
    {
        RunningCommand running(opener);
        QElapsedTimer since;
        since.start();
        QEventLoop loop;
        QTimer watch;
        watch.setInterval(kOpenerPollMs);
        // The application has no way to say it has started: watch for it. The
        // opener may also have changed its name on the way (xdg-open reads
        // escapes in it), so the wait has an end of its own.
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (WaitFor(opener, &status, WNOHANG) == opener) {
                ended = true;
                loop.quit();
            } else if (running.StopRequested()) {
                return; // until it has ended
            } else if (since.elapsed() >= kOpenerWaitMs
                       || platform::OpenerHasStartedApplication(opener, itemBytes)) {
                loop.quit();
            }
        });
        watch.start();
        loop.exec();
    }
    stopped_ = UserStopCount() != stopsBefore;
    if (ended) {
        errorCode_ = StatusOf(status);
        return;
    }
    errorCode_ = 0;
    ReapLater(opener);
}

void Shell::Lend(const std::vector<int>& descriptors)
{
    std::vector<Fd> copies;
    for (const int fd : descriptors)
        copies.emplace_back(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    lent_ = std::move(copies);
    restart_ = true;
}

void Shell::StartIn(platform::UniqueFd folder)
{
    startFolder_ = std::move(folder);
    restart_ = true;
}

QString Shell::Result() const
{
    return DecodeBytes(output_);
}

QString Shell::ErrorText() const
{
    return DecodeBytes(errors_);
}

QString Shell::CutLine(int languageField) const
{
    return cut_ ? OutputCutLine(KeptBytes(), languageField) : QString();
}

} // namespace fw

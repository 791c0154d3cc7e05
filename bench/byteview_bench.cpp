// Byte views of a 16 MB file against the tools a user would run on the same
// file in the same run, interleaved (one warm-up, then 5 rounds, medians),
// and of a 4 GiB sparse file on their own:
//   - "ASCII" and "HEXA" pressed on the real main window, the view filled
//     and painted, against `xxd` (and `cat -v`) to /dev/null;
//   - the hexadecimal formatter alone, a chunk at a time through one reused
//     buffer, against `xxd`;
//   - the longest pause of the window once the text shows (focus, a click,
//     scrolling to the middle, Ctrl+End, Select All), each with its repaint;
//   - the memory the shown text takes, against the text's own size;
//   - a 4 GiB file: the press until the first screen shows, Ctrl+End until
//     the last line shows, and the memory both take.
// Prints one table. Google Benchmark is not used: each row is a whole
// user-visible step, timed a few times.

#include "app/app.h"
#include "app/globals.h"
#include "framework/appfolder.h"
#include "framework/gui.h"
#include "framework/quote.h"
#include "framework/streams.h"
#include "framework/testing.h"
#include "framework/textview.h"
#include "mainwindow/windowprincipale.h"
#include "tools/byteview.h"

// Header only, shared with the tests.
#include "../tests/support/peakmemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype kFileSize = 16 * 1024 * 1024;
constexpr int kRounds = 5;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// A tool started as a user would: its own process, output to /dev/null.
double ToolMs(const QString& line)
{
    return TimeMs([&] {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        p.waitForFinished(-1);
    });
}

long RssKb()
{
    return testsupport::StatusKb("VmRSS:");
}

struct Row {
    QString workload;
    double ours = 0;
    double peer = 0;
    QString peerName;
    QString goal;
    double goalRatio = 0;
};

void PrintTable(const std::vector<Row>& rows)
{
    std::printf("\n| workload | file size | Pellucine (ms) | peer | peer (ms) | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        const double ratio = r.ours / r.peer;
        std::printf("| %s | %lld MB | %.1f | %s | %.1f | %.2f | %s | %s |\n", qPrintable(r.workload),
                    static_cast<long long>(kFileSize / (1024 * 1024)), r.ours, qPrintable(r.peerName), r.peer, ratio,
                    qPrintable(r.goal), ratio <= r.goalRatio ? "yes" : "no");
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    App app;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.bin"));
    {
        QByteArray bytes(kFileSize, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (char& b : bytes)
            b = char(gen.bounded(256));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    const QString quoted = fw::ShellQuote(path);

    QTemporaryDir appFolder;
    fw::SetApplicationFolderForTesting(appFolder.path());
    fw::testing::ScopedScriptedDialogs dialogs;
    Globals::ResetToDefaults();
    Globals::TestEspace = 32;
    WindowPrincipale& w = fw::Shared<WindowPrincipale>();
    w.Ctl<fw::TabPanel>(QStringLiteral("TabPanel1")).SetValue(3);
    w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(path);
    QCoreApplication::processEvents();

    // The press as the user sees it: file read, text formatted, view filled
    // and its visible part painted.
    const auto press = [&](void (WindowPrincipale::*handler)(), const char* field) {
        fw::EditField& view = w.Ctl<fw::EditField>(QLatin1String(field));
        view.SetText(QString());
        QCoreApplication::processEvents();
        return TimeMs([&] {
            (w.*handler)();
            view.textView()->viewport()->repaint();
        });
    };
    // One reused buffer of a chunk's text; the formatter alone.
    const auto formatOnly = [&] {
        return TimeMs([&] {
            fw::BinaryStreamPtr s = fw::BinaryStream::Open(fw::EncodeBytes(path));
            constexpr qint64 chunk = 256 * 1024;
            std::vector<char16_t> out(size_t(byteview::HexLength(chunk, 1).value()));
            const QString sep(QChar(' '));
            while (!s->Eof()) {
                const QByteArray bytes = s->Read(chunk);
                byteview::WriteHexText(bytes.constData(), bytes.size(), sep, out.data());
            }
        });
    };

    struct Work {
        Row row;
        std::function<double()> ours;
        std::function<double()> peer;
    };
    std::vector<Work> work = {
        {{"ASCII pressed, view shown", 0, 0, "xxd", "<= 2", 2.0},
         [&] { return press(&WindowPrincipale::BevelButton17_Action, "EditFieldTexte"); },
         [&] { return ToolMs("xxd " + quoted + " > /dev/null"); }},
        {{"ASCII pressed, view shown", 0, 0, "cat -v", "-", 1e9},
         [&] { return press(&WindowPrincipale::BevelButton17_Action, "EditFieldTexte"); },
         [&] { return ToolMs("cat -v " + quoted + " > /dev/null"); }},
        {{"HEXA pressed, view shown", 0, 0, "xxd", "<= 2", 2.0},
         [&] { return press(&WindowPrincipale::BevelButton18_Action, "EditFieldHexadecimal"); },
         [&] { return ToolMs("xxd " + quoted + " > /dev/null"); }},
        {{"hexadecimal formatter alone", 0, 0, "xxd", "<= 0.5", 0.5}, formatOnly,
         [&] { return ToolMs("xxd " + quoted + " > /dev/null"); }},
    };
    std::vector<Row> rows;
    for (Work& job : work) {
        job.ours();
        job.peer(); // warm-up
        std::vector<double> ours, peer;
        for (int r = 0; r < kRounds; ++r) {
            ours.push_back(job.ours());
            peer.push_back(job.peer());
        }
        job.row.ours = Median(ours);
        job.row.peer = Median(peer);
        rows.push_back(job.row);
    }
    PrintTable(rows);

    // Pauses once the text shows, and memory, for each view.
    for (const auto& [handler, field] :
         {std::pair{&WindowPrincipale::BevelButton17_Action, "EditFieldTexte"},
          std::pair{&WindowPrincipale::BevelButton18_Action, "EditFieldHexadecimal"}}) {
        fw::EditField& view = w.Ctl<fw::EditField>(QLatin1String(field));
        view.SetText(QString());
        QCoreApplication::processEvents();
        const long before = RssKb();
        (w.*handler)();
        fw::TextView* tv = view.textView();
        tv->viewport()->repaint();
        const long after = RssKb();
        const double textMb = double(tv->length()) * 2 / (1024 * 1024);
        std::vector<std::pair<const char*, double>> pauses;
        const auto step = [&](const char* what, const std::function<void()>& f) {
            pauses.push_back({what, TimeMs([&] {
                                  f();
                                  tv->viewport()->repaint();
                                  QCoreApplication::processEvents();
                              })});
        };
        step("focus", [&] { tv->setFocus(); });
        step("click", [&] {
            const QPointF at(30, 30);
            QMouseEvent down(QEvent::MouseButtonPress, at, tv->viewport()->mapToGlobal(at), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
            QMouseEvent up(QEvent::MouseButtonRelease, at, tv->viewport()->mapToGlobal(at), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tv->viewport(), &down);
            QCoreApplication::sendEvent(tv->viewport(), &up);
        });
        step("scroll to the middle", [&] { tv->verticalScrollBar()->setValue(tv->verticalScrollBar()->maximum() / 2); });
        const auto key = [&](int k, Qt::KeyboardModifiers m) {
            QKeyEvent e(QEvent::KeyPress, k, m);
            QCoreApplication::sendEvent(tv, &e);
        };
        step("Ctrl+End", [&] { key(Qt::Key_End, Qt::ControlModifier); });
        step("Page Up", [&] { key(Qt::Key_PageUp, Qt::NoModifier); });
        step("Select All", [&] { tv->selectAll(); });
        step("narrower view (wrap again)", [&] { view.SetWidth(view.Width() - 20); QCoreApplication::processEvents(); });
        view.SetWidth(view.Width() + 20);
        std::printf("\n%s: %lld characters in %lld lines; text %.1f MB (UTF-16), memory taken %.1f MB (%.2f x the text)\n",
                    field, static_cast<long long>(tv->length()), static_cast<long long>(tv->lineCount()), textMb,
                    double(after - before) / 1024, (double(after - before) / 1024) / textMb);
        double longest = 0;
        for (const auto& [what, ms] : pauses) {
            std::printf("  %-28s %7.1f ms\n", what, ms);
            longest = std::max(longest, ms);
        }
        std::printf("  longest pause %.1f ms (goal <= 100 ms)\n", longest);
    }

    // A 4 GiB file, sparse: the press until the first screen shows, Ctrl+End
    // until the last line shows, and the most memory taken meanwhile.
    const QString huge = dir.filePath(QStringLiteral("huge.img"));
    {
        QFile f(huge);
        f.open(QIODevice::WriteOnly);
        f.resize(qint64(4) << 30);
    }
    w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(huge);
    std::printf("\n| 4 GiB file | first screen (ms) | Ctrl+End, last line shown (ms) | memory growth (MB) | goal |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const auto& pair :
         {std::pair{&WindowPrincipale::BevelButton17_Action, "EditFieldTexte"},
          std::pair{&WindowPrincipale::BevelButton18_Action, "EditFieldHexadecimal"}}) {
        // Named apart: lambdas below take the press, and a structured binding
        // cannot be captured before C++20.
        const auto handler = pair.first;
        const char* const field = pair.second;
        fw::EditField& view = w.Ctl<fw::EditField>(QLatin1String(field));
        std::vector<double> first, last;
        double growth = 0;
        for (int r = 0; r <= kRounds; ++r) {
            view.SetText(QString());
            QCoreApplication::processEvents();
            const long before = testsupport::MarkPeakKb();
            const double a = TimeMs([&] {
                (w.*handler)();
                view.textView()->viewport()->repaint();
            });
            const double b = TimeMs([&] {
                QKeyEvent e(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                QCoreApplication::sendEvent(view.textView(), &e);
                view.textView()->viewport()->repaint();
            });
            if (r == 0)
                continue;
            first.push_back(a);
            last.push_back(b);
            growth = std::max(growth, double(testsupport::StatusKb("VmHWM:") - before) / 1024);
        }
        std::printf("| %s | %.1f | %.1f | %.1f | 200 ms, 200 ms, 100 MB |\n", field, Median(first), Median(last), growth);
    }
    w.Close();
    fw::SetApplicationFolderForTesting(QString());
    return 0;
}

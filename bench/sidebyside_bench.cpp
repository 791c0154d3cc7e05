// Side by side: each workload as the user meets it in Pellucine (the real
// handler on the real main window, offscreen, with the rows shown, the text
// set or the sheet drawn) against the command-line tool that does the same
// work, started as a separate process as a user would start it, on the same
// data. The two run in turn, round after round (one warm-up round first), and
// the table gives each side's median, their ratio and the goal.
//
//   sidebyside_bench --data DIR [--rounds N] [--program PELLUCINE --display :N]
//                    [--only WORD[,WORD...]]
//
// DIR is an empty scratch folder: every file is made there, deterministically,
// and nothing outside it is written. --only keeps the workloads whose name
// holds one of the words: listing, search, archive, hex formatter, ascii,
// hexa, 4gib, sheet, abandoned, preview, delete, copy, start-up; the folder delete of
// 100,000 files runs only when "delete-large" is named. Start-up is timed only with
// --program and --display (an X server such as Xvfb): from the program's
// start to its start window showing its painted content.

#include "app/app.h"
#include "app/globals.h"
#include "commands/folderdelete.h"
#include "app/fitting.h"
#include "controls/canvasavecimage.h"
#include "dialogs/windowconfirmation.h"
#include "framework/appfolder.h"
#include "framework/canvas.h"
#include "framework/controls.h"
#include "framework/editfield.h"
#include "framework/gui.h"
#include "framework/listbox.h"
#include "framework/quote.h"
#include "framework/screen.h"
#include "framework/streams.h"
#include "framework/testing.h"
#include "framework/text.h"
#include "framework/textview.h"
#include "mainwindow/windowprincipale.h"
#include "platform/helditem.h"
#include "tools/byteview.h"
#include "tools/contactsheetdecode.h"
#include "tools/contactsheetrows.h"

// Header only, shared with the tests.
#include "../tests/support/interlacedpng.h"
#include "../tests/support/jpegfiles.h"
#include "../tests/support/peakmemory.h"

#include <QKeyEvent>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

struct WindowPrincipaleTestAccess {
    static void List(WindowPrincipale& w, const QString& path, fw::Listbox& list)
    {
        w.AffichageContenuDossier(path, list);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- options ------------------------------------------------------------

struct Options {
    QString data;
    int rounds = 5;
    QString program;
    QString display;
    QStringList only;
    // A file system of its own (a tmpfs bench.sh mounts) to move to.
    QString other;
};

bool Wanted(const Options& o, const QString& key)
{
    if (o.only.isEmpty())
        return true;
    for (const QString& w : o.only)
        if (key.contains(w))
            return true;
    return false;
}

// ---- a peer as a separate process --------------------------------------

enum class Output { Pipe, DevNull };

// This process's environment without the variables named in drop, plus add.
std::vector<QByteArray> Environment(const std::vector<QByteArray>& drop, const std::vector<QByteArray>& add)
{
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const bool dropped = std::any_of(drop.begin(), drop.end(),
                                         [&](const QByteArray& name) { return entry.startsWith(name + '='); });
        if (!dropped)
            env.push_back(entry);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

// Starts argv[0] (looked up in PATH) in cwd with the environment given,
// standard input from /dev/null, standard output to stdoutFd (or /dev/null
// when it is -1), standard error to /dev/null. The child's id, or -1.
pid_t Spawn(const QStringList& args, const QString& cwd, int stdoutFd, std::vector<QByteArray> env)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray dir = QFile::encodeName(cwd);
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Runs a peer as a user would, in cwd; its standard output goes into a pipe
// that is read to its end, as a terminal would, or to /dev/null. The seconds
// from start to exit, or nullopt when it could not start or exited with
// another status than 0.
std::optional<double> RunProcess(const QStringList& args, const QString& cwd, Output output,
                                 long* peakKb = nullptr)
{
    int pipeFds[2] = {-1, -1};
    if (output == Output::Pipe && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(args, cwd, pipeFds[1], Environment({}, {}));
    if (output == Output::Pipe) {
        ::close(pipeFds[1]);
        static char sink[1 << 16];
        ssize_t got;
        while (pid > 0 && (got = ::read(pipeFds[0], sink, sizeof sink)) != 0) {
            if (got < 0 && errno != EINTR)
                break;
        }
        ::close(pipeFds[0]);
    }
    if (pid < 0)
        return std::nullopt;
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double seconds = SecondsSince(start);
    if (peakKb)
        *peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return seconds;
}

// ---- the data -------------------------------------------------------------

// A small fast generator: the same numbers on every machine.
struct XorShift {
    quint64 s;
    explicit XorShift(quint64 seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    quint64 next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return int(next() % quint64(n)); }
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// A folder of n mixed entries: plain files of several types (some with two
// suffixes, some without any), executables, links and folders.
QString MakeListingFolder(const QString& root, int n)
{
    const QString dir = root + QStringLiteral("/listing-%1").arg(n);
    QDir().mkpath(dir);
    for (int i = 0; i < n; ++i) {
        const QString stem = QStringLiteral("entry-%1").arg(i, 6, 10, QChar('0'));
        const QString path = dir + '/' + stem;
        switch (i % 10) {
        case 0: WriteFile(path + ".txt", "x"); break;
        case 1: WriteFile(path + ".jpg", "x"); break;
        case 2: WriteFile(path + ".tar.gz", "x"); break;
        case 3: WriteFile(path, "x"); break; // no suffix
        case 4: WriteFile(path + ".c", "x"); break;
        case 5: WriteFile(path + ".pdf", "x"); break;
        case 6:
            WriteFile(path + ".sh", "#!/bin/sh\n");
            QFile::setPermissions(path + ".sh", QFile::permissions(path + ".sh") | QFile::ExeOwner | QFile::ExeGroup
                                                    | QFile::ExeOther);
            break;
        case 7: // a relative link to the ".txt" file made above
            QFile::link(QStringLiteral("entry-%1.txt").arg(i - 7, 6, 10, QChar('0')), path + ".lnk");
            break;
        case 8: WriteFile(path + ".png", "x"); break;
        case 9: QDir().mkdir(path); break;
        }
    }
    return dir + '/';
}

constexpr const char* kMotif = "rapport";

// An application folder whose "Pellucine Archives" holds four archives of
// `lines` lines in all, shaped as `ls -RF` writes them; about 1,000 file
// entries and a few folders hold the motif, whatever the size.
QString MakeArchives(const QString& root, const QString& name, int lines, const QString& resources)
{
    const QString app = root + '/' + name;
    const QString archives = app + QStringLiteral("/Pellucine Archives");
    QDir().mkpath(archives);
    QFile::link(resources, app + QStringLiteral("/Resources"));
    constexpr int kArchives = 4;
    constexpr int kBlock = 17; // blank line, header and 15 entries
    const int foldersPerArchive = lines / kArchives / kBlock;
    const int hitEvery = std::max(1, foldersPerArchive * kArchives / 1000);
    int folder = 0;
    for (int a = 0; a < kArchives; ++a) {
        QByteArray text;
        text.reserve(qsizetype(lines / kArchives) * 24);
        text += "/Volumes/Disque " + QByteArray::number(a) + ":\n";
        for (int f = 0; f < foldersPerArchive; ++f, ++folder) {
            const bool hit = folder % hitEvery == 0;
            const bool folderHit = folder % (hitEvery * 100) == 50;
            text += "\n/Volumes/Disque " + QByteArray::number(a) + "//" + (folderHit ? "rapports-" : "dossier-")
                + QByteArray::number(f) + ":\n";
            for (int i = 0; i < 11; ++i)
                text += "photo-" + QByteArray::number(f) + '-' + QByteArray::number(i) + (i % 3 ? ".jpg\n" : ".txt\n");
            text += "script*\nlien@\nsous-dossier/\n";
            text += hit ? "rapport annuel " + QByteArray::number(folder) + ".pdf\n" : QByteArray("notes.md\n");
        }
        WriteFile(archives + QStringLiteral("/Disque %1.txt").arg(a), text);
    }
    return app;
}

// Bytes of every kind, as a program file or a picture holds them.
QString MakeBinaryFile(const QString& root, qsizetype size)
{
    const QString path = root + QStringLiteral("/bytes-16MB.bin");
    QByteArray bytes(size, Qt::Uninitialized);
    XorShift r(16);
    for (qsizetype i = 0; i < size; i += 8) {
        const quint64 v = r.next();
        std::memcpy(bytes.data() + i, &v, size_t(std::min<qsizetype>(8, size - i)));
    }
    // A third of it text-like, as in most files.
    for (qsizetype i = 0; i < size / 3; ++i)
        bytes[i] = char(32 + (quint8(bytes[i]) % 95));
    WriteFile(path, bytes);
    return path;
}

// Photos made by a program: a smooth landscape of colours, shapes, lines and
// grain, different for each picture, so the codec has real work to do.
QString MakePhotos(const QString& root, int count)
{
    const QString dir = root + QStringLiteral("/photos");
    QDir().mkpath(dir);
    for (int n = 0; n < count; ++n) {
        XorShift r(1000 + quint64(n));
        // Colour fields: a coarse grid of colours blown up smoothly.
        QImage coarse(8 + r.below(8), 5 + r.below(5), QImage::Format_RGB32);
        for (int y = 0; y < coarse.height(); ++y)
            for (int x = 0; x < coarse.width(); ++x)
                coarse.setPixel(x, y, QColor::fromHsv(r.below(360), 80 + r.below(170), 60 + r.below(190)).rgb());
        QImage img = coarse.scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 40; ++k) {
            const QPointF c(r.below(1920), r.below(1080));
            const int radius = 20 + r.below(300);
            QRadialGradient g(c, radius);
            g.setColorAt(0, QColor::fromHsv(r.below(360), r.below(256), r.below(256), 200));
            g.setColorAt(1, QColor(0, 0, 0, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(c, radius, radius * (0.5 + r.below(100) / 100.0));
        }
        for (int k = 0; k < 60; ++k) {
            p.setPen(QPen(QColor::fromHsv(r.below(360), r.below(256), r.below(256), 160), 1 + r.below(6)));
            p.drawLine(r.below(1920), r.below(1080), r.below(1920), r.below(1080));
        }
        p.end();
        // Grain, as a sensor gives.
        for (int y = 0; y < img.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int d = int(r.next() & 15) - 8;
                const QRgb v = line[x];
                line[x] = qRgb(qBound(0, qRed(v) + d, 255), qBound(0, qGreen(v) + d, 255), qBound(0, qBlue(v) + d, 255));
            }
        }
        img.save(dir + QStringLiteral("/photo-%1.jpg").arg(n, 3, 10, QChar('0')), "JPG", 88);
    }
    return dir + '/';
}

// A folder of `count` photos: names for the photos made above, in turn
// (hard links, so the folder is made in seconds and takes no room).
QString MakeManyPhotos(const QString& root, const QString& photos, int count)
{
    const QString dir = root + QStringLiteral("/photos-%1").arg(count);
    QDir().mkpath(dir);
    const QStringList made = QDir(photos).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (int i = 0; i < count && !made.isEmpty(); ++i) {
        const QByteArray from = QFile::encodeName(photos + made[i % made.size()]);
        const QByteArray to = QFile::encodeName(dir + QStringLiteral("/photo-%1.jpg").arg(i, 6, 10, QChar('0')));
        if (::link(from.constData(), to.constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", to.constData());
            std::exit(1);
        }
    }
    return dir + '/';
}

// A photo of 45 megapixels, 8256 x 5504 as many cameras and phones make
// them, written a row at a time: smooth colour fields and grain.
constexpr int kLargePhotoWidth = 8256;
constexpr int kLargePhotoHeight = 5504;

QString MakeLargePhoto(const QString& root)
{
    const QString dir = root + QStringLiteral("/large-photo");
    QDir().mkpath(dir);
    XorShift r(4500);
    // A coarse grid of colours, blown up smoothly.
    constexpr int kColumns = 12;
    constexpr int kRows = 8;
    std::vector<QColor> grid;
    for (int i = 0; i < kColumns * kRows; ++i)
        grid.push_back(QColor::fromHsv(r.below(360), 80 + r.below(170), 60 + r.below(190)));
    const auto along = [](int at, int length, int cells, int* first, double* part) {
        const double p = double(at) * (cells - 1) / (length - 1);
        *first = std::min(int(p), cells - 2);
        *part = p - *first;
    };
    const QByteArray bytes = testsupport::WriteJpeg(
        {kLargePhotoWidth, kLargePhotoHeight, 3, false, 90}, [&](int y, unsigned char* line) {
            int gy = 0;
            double fy = 0;
            along(y, kLargePhotoHeight, kRows, &gy, &fy);
            for (int x = 0; x < kLargePhotoWidth; ++x) {
                int gx = 0;
                double fx = 0;
                along(x, kLargePhotoWidth, kColumns, &gx, &fx);
                const QColor& a = grid[size_t(gy * kColumns + gx)];
                const QColor& b = grid[size_t(gy * kColumns + gx + 1)];
                const QColor& c = grid[size_t((gy + 1) * kColumns + gx)];
                const QColor& d = grid[size_t((gy + 1) * kColumns + gx + 1)];
                const int grain = int(r.next() & 15) - 8;
                const auto mix = [&](int va, int vb, int vc, int vd) {
                    const double v = (va * (1 - fx) + vb * fx) * (1 - fy) + (vc * (1 - fx) + vd * fx) * fy;
                    return static_cast<unsigned char>(qBound(0, int(v) + grain, 255));
                };
                line[3 * x] = mix(a.red(), b.red(), c.red(), d.red());
                line[3 * x + 1] = mix(a.green(), b.green(), c.green(), d.green());
                line[3 * x + 2] = mix(a.blue(), b.blue(), c.blue(), d.blue());
            }
        });
    WriteFile(dir + QStringLiteral("/photo-45MP.jpg"), bytes);
    return dir + '/';
}

// `count` PNG pictures of 800 x 600 to 4000 x 3000 in the kinds a folder of
// ordinary pictures holds, in turn: 8-bit colour, 8-bit colour with
// transparency, a palette, grey, and 16-bit colour.
QString MakeLargePngs(const QString& root, int count)
{
    const QString dir = root + QStringLiteral("/large-pngs");
    QDir().mkpath(dir);
    static const QSize kSizes[] = {{800, 600},   {1024, 768},  {1600, 1200}, {2048, 1536},
                                   {2592, 1944}, {3264, 2448}, {4000, 3000}};
    for (int n = 0; n < count; ++n) {
        const QSize size = kSizes[n % 7];
        const int w = size.width(), h = size.height();
        const int hue = (n * 37) % 360;
        // Smooth ramps, written straight into each depth: quick to make and
        // to compress, and the decoder still reads every pixel.
        QImage img;
        switch (n % 5) {
        case 0:
        case 1:
            img = QImage(size, n % 5 == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < w; ++x)
                    line[x] = qRgba(x * 255 / w, y * 255 / h, hue * 255 / 360, n % 5 == 0 ? 255 : 128 + x * 127 / w);
            }
            break;
        case 2: {
            img = QImage(size, QImage::Format_Indexed8);
            QVector<QRgb> table;
            for (int i = 0; i < 256; ++i)
                table << QColor::fromHsv((hue + i) % 360, 200, 80 + i * 175 / 255).rgb();
            img.setColorTable(table);
            for (int y = 0; y < h; ++y) {
                uchar* line = img.scanLine(y);
                for (int x = 0; x < w; ++x)
                    line[x] = uchar((x + y) * 255 / (w + h));
            }
            break;
        }
        case 3:
            img = QImage(size, QImage::Format_Grayscale8);
            for (int y = 0; y < h; ++y) {
                uchar* line = img.scanLine(y);
                for (int x = 0; x < w; ++x)
                    line[x] = uchar((x * 255 / w + y * 255 / h) / 2);
            }
            break;
        default:
            img = QImage(size, QImage::Format_RGBX64);
            for (int y = 0; y < h; ++y) {
                QRgba64* line = reinterpret_cast<QRgba64*>(img.scanLine(y));
                for (int x = 0; x < w; ++x)
                    line[x] = QRgba64::fromRgba64(quint16(x * 65535ll / w), quint16(y * 65535ll / h),
                                                  quint16(hue * 182), 65535);
            }
            break;
        }
        img.save(dir + QStringLiteral("/picture-%1.png").arg(n, 3, 10, QChar('0')), "PNG");
    }
    return dir + '/';
}

// `count` interlaced PNG pictures of 5000 x 4000 (the image writer makes
// none): a decoder that reads each whole holds 80 MB for it; the sheet reads
// each from its first pass, 625 x 500 pixels.
QString MakeInterlacedPngs(const QString& root, int count)
{
    const QString dir = root + QStringLiteral("/interlaced-pngs");
    QDir().mkpath(dir);
    for (int n = 0; n < count; ++n) {
        QImage rgb(5000, 4000, QImage::Format_RGB888);
        const int hue = (n * 37) % 360;
        for (int y = 0; y < rgb.height(); ++y) {
            uchar* line = rgb.scanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                line[3 * x] = uchar(x * 255 / rgb.width());
                line[3 * x + 1] = uchar(y * 255 / rgb.height());
                line[3 * x + 2] = uchar(hue * 255 / 360);
            }
        }
        const QByteArray path = QFile::encodeName(dir + QStringLiteral("/interlaced-%1.png").arg(n, 2, 10, QChar('0')));
        if (!testsupport::WriteInterlacedPng(path, rgb)) {
            std::fprintf(stderr, "cannot write %s\n", path.constData());
            std::exit(1);
        }
    }
    return dir + '/';
}

// A top folder of `outer` folders of `inner` folders each, `files` files in
// every folder but the top one: 10, 9 and 20 make 2,000 files in 100 folders,
// 10, 99 and 100 make 100,000 files in 1,000 folders.
struct TreeShape {
    int outer;
    int inner;
    int files;
};

void MakeTree(const QString& top, const TreeShape& shape)
{
    QDir().mkpath(top);
    const auto fill = [&shape](const QString& folder) {
        QDir().mkdir(folder);
        for (int f = 0; f < shape.files; ++f)
            WriteFile(folder + QStringLiteral("/fichier %1.txt").arg(f), "x");
    };
    for (int a = 0; a < shape.outer; ++a) {
        const QString outer = top + QStringLiteral("/dossier %1").arg(a);
        fill(outer);
        for (int b = 0; b < shape.inner; ++b)
            fill(outer + QStringLiteral("/sous-dossier %1").arg(b));
    }
}

// A tree of `folders` folders of `perFolder` files each, every file a name
// for its folder's one small invisible file (hard links: made in seconds, no
// room taken), and the folders' own entries: 1,000 and 999 make 1,000,000
// entries.
QString MakeArchiveTree(const QString& root, int folders, int perFolder)
{
    const QString top = root + QStringLiteral("/volume");
    QDir().mkpath(top);
    for (int f = 0; f < folders; ++f) {
        const QString folder = top + QStringLiteral("/dossier %1").arg(f, 4, 10, QChar('0'));
        QDir().mkdir(folder);
        const QString original = folder + QStringLiteral("/.original");
        WriteFile(original, "x");
        const QByteArray from = QFile::encodeName(original);
        for (int i = 0; i < perFolder; ++i) {
            const QByteArray to = QFile::encodeName(folder + QStringLiteral("/photo %1.jpg").arg(i, 4, 10, QChar('0')));
            if (::link(from.constData(), to.constData()) != 0) {
                std::fprintf(stderr, "cannot link %s\n", to.constData());
                std::exit(1);
            }
        }
    }
    return top + '/';
}

// The delete's own lines for the tree above, one script per folder: its
// files' rm lines and its rmdir, the deepest folders first. Pellucine's shell
// enters each folder through a descriptor it is lent and checks the folder
// emptied against one the program holds; here each folder is entered by its
// path and the check is `true`.
QString ByPath(QString line, const QString& folder)
{
    return line.replace(fw::ShellQuote(platform::LentPath(0)), fw::ShellQuote(folder));
}

QStringList TreeDeleteScripts(const QString& top)
{
    QStringList scripts;
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        QStringList lines;
        const QDir d(folder);
        for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                   QDir::Name | QDir::Reversed)) {
            if (fi.isDir() && !fi.isSymLink())
                walk(fi.filePath() + '/');
            else
                lines << ByPath(commands::RemoveFileLine(fi.fileName()), folder);
        }
        const QString parent = folder.left(folder.lastIndexOf(u'/', -2) + 1);
        const QString name = folder.mid(parent.size(), folder.size() - parent.size() - 1);
        lines << ByPath(commands::RemoveFolderLine(QStringLiteral("true"), name), parent);
        scripts << lines.join(u'\n');
    };
    walk(top + '/');
    return scripts;
}

// ---- measuring --------------------------------------------------------------

struct Measured {
    std::vector<double> ours;
    std::vector<double> peer;
    QString error;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One round is prepare, our side, prepare, the peer; round 0 is the warm-up,
// unless there is none. Each side returns its seconds, or nullopt with the
// reason in error.
Measured Interleave(int rounds, const std::function<void(int round)>& prepare,
                    const std::function<std::optional<double>(QString& error)>& ours,
                    const std::function<std::optional<double>(QString& error)>& peer, bool warmUp = true)
{
    Measured m;
    for (int r = warmUp ? 0 : 1; r <= rounds && m.error.isEmpty(); ++r) {
        if (prepare)
            prepare(r);
        const std::optional<double> a = ours(m.error);
        if (!a)
            break;
        std::optional<double> b;
        if (peer) {
            if (prepare)
                prepare(r);
            b = peer(m.error);
            if (!b) {
                if (m.error.isEmpty())
                    m.error = QStringLiteral("the peer failed");
                break;
            }
        }
        if (r == 0)
            continue;
        m.ours.push_back(*a);
        if (b)
            m.peer.push_back(*b);
    }
    return m;
}

QString Duration(double s)
{
    if (s >= 10)
        return QString::number(s, 'f', 1) + " s";
    if (s >= 1)
        return QString::number(s, 'f', 2) + " s";
    if (s >= 0.01)
        return QString::number(s * 1000, 'f', 0) + " ms";
    return QString::number(s * 1000, 'f', 1) + " ms";
}

// How a row's goal reads: a ratio ours / peer (seconds without a peer),
// seconds beyond the peer's time, or megabytes of peak memory (ours holds
// megabytes then, not seconds).
enum class GoalKind { Ratio, SecondsOverPeer, Megabytes };

struct TableRow {
    QString workload;
    QString peerName;
    Measured m;
    // Ratio goal (ours / peer) or, without a peer, seconds.
    double goal = 0;
    QString goalText;
    GoalKind kind = GoalKind::Ratio;
};

std::vector<TableRow> gTable;

struct GrowthRow {
    QString workload;
    QString size;
    double units = 0;
    Measured m;
};
std::vector<GrowthRow> gGrowth;

QString Amount(const TableRow& row, double value)
{
    return row.kind == GoalKind::Megabytes ? QStringLiteral("%1 MB").arg(value, 0, 'f', 0) : Duration(value);
}

void Report(const TableRow& row)
{
    std::fprintf(stderr, "  %-58s", qPrintable(row.workload));
    if (!row.m.error.isEmpty()) {
        std::fprintf(stderr, " error: %s\n", qPrintable(row.m.error));
        return;
    }
    std::fprintf(stderr, " %s", qPrintable(Amount(row, Median(row.m.ours))));
    if (!row.m.peer.empty())
        std::fprintf(stderr, " vs %s", qPrintable(Duration(Median(row.m.peer))));
    std::fprintf(stderr, "\n");
}

void PrintTable()
{
    std::printf("| workload | Pellucine (median) | peer | peer (median) | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const TableRow& row : gTable) {
        if (!row.m.error.isEmpty()) {
            std::printf("| %s | error: %s | %s | | | %s | no |\n", qPrintable(row.workload), qPrintable(row.m.error),
                        qPrintable(row.peerName), qPrintable(row.goalText));
            continue;
        }
        const double ours = Median(row.m.ours);
        if (row.m.peer.empty()) {
            const QString met = row.goal > 0 ? (ours <= row.goal ? "yes" : "no") : "—";
            std::printf("| %s | %s | — | — | — | %s | %s |\n", qPrintable(row.workload),
                        qPrintable(Amount(row, ours)), qPrintable(row.goalText), qPrintable(met));
            continue;
        }
        const double peer = Median(row.m.peer);
        const double ratio = peer > 0 ? ours / peer : 0;
        const bool reached = row.kind == GoalKind::SecondsOverPeer ? ours - peer <= row.goal : ratio <= row.goal;
        const QString met = row.goal > 0 ? (reached ? "yes" : "no") : "—";
        std::printf("| %s | %s | %s | %s | %.2f | %s | %s |\n", qPrintable(row.workload), qPrintable(Duration(ours)),
                    qPrintable(row.peerName), qPrintable(Duration(peer)), ratio, qPrintable(row.goalText),
                    qPrintable(met));
    }
}

void PrintGrowth()
{
    std::printf("\nHow the cost grows with the size:\n\n");
    std::printf("| workload | size | Pellucine (median) | per 1,000 | peer (median) | per 1,000 | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const GrowthRow& g : gGrowth) {
        if (!g.m.error.isEmpty()) {
            std::printf("| %s | %s | error: %s | | | | |\n", qPrintable(g.workload), qPrintable(g.size),
                        qPrintable(g.m.error));
            continue;
        }
        const double ours = Median(g.m.ours), peer = Median(g.m.peer);
        std::printf("| %s | %s | %s | %.3f ms | %s | %.3f ms | %.2f |\n", qPrintable(g.workload), qPrintable(g.size),
                    qPrintable(Duration(ours)), ours * 1e6 / g.units, qPrintable(Duration(peer)),
                    peer * 1e6 / g.units, peer > 0 ? ours / peer : 0);
    }
    // From the smallest to the largest size of each workload.
    std::printf("\n");
    for (size_t i = 0; i < gGrowth.size(); ++i) {
        size_t last = i;
        while (last + 1 < gGrowth.size() && gGrowth[last + 1].workload == gGrowth[i].workload)
            ++last;
        const GrowthRow& a = gGrowth[i];
        const GrowthRow& b = gGrowth[last];
        if (last > i && a.m.error.isEmpty() && b.m.error.isEmpty()) {
            std::printf("%s: %.0f× the size costs Pellucine %.1f× and the peer %.1f×.\n", qPrintable(a.workload),
                        b.units / a.units, Median(b.m.ours) / Median(a.m.ours), Median(b.m.peer) / Median(a.m.peer));
        }
        i = last;
    }
}

// ---- Pellucine's side ---------------------------------------------------------

// Paints what the user would now see of a control: the control and every
// scrolling view inside it.
void Shown(QWidget& control)
{
    control.repaint();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&control))
        area->viewport()->repaint();
    for (QAbstractScrollArea* area : control.findChildren<QAbstractScrollArea*>())
        area->viewport()->repaint();
    QCoreApplication::processEvents();
}

template <class F>
std::optional<double> Timed(F&& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return SecondsSince(start);
}

WindowPrincipale& Window()
{
    return fw::Shared<WindowPrincipale>();
}

void UseAppFolder(const QString& path)
{
    fw::SetApplicationFolderForTesting(path);
}

// ---- the workloads ----------------------------------------------------------

void Listing(const Options& o, const QString& folder, int entries, const QString& label, bool inTable, double goal)
{
    const QStringList lsArgs{QStringLiteral("ls"), QStringLiteral("-F")};
    WindowPrincipale& w = Window();
    fw::Listbox& list = w.Ctl<fw::Listbox>(QStringLiteral("ListBoxListingDossier"));
    Measured m = Interleave(
        o.rounds, nullptr,
        [&](QString& error) -> std::optional<double> {
            const auto t = Timed([&] {
                WindowPrincipaleTestAccess::List(w, folder, list);
                Shown(list);
            });
            if (list.ListCount() != entries) {
                error = QStringLiteral("%1 rows for %2 entries").arg(list.ListCount()).arg(entries);
                return std::nullopt;
            }
            return t;
        },
        [&](QString&) { return RunProcess(lsArgs, folder, Output::Pipe); });
    if (inTable) {
        gTable.push_back({label, QStringLiteral("`ls -F`"), m, goal, QStringLiteral("≤ %1").arg(goal)});
        Report(gTable.back());
    }
    gGrowth.push_back({QStringLiteral("folder listing"), QStringLiteral("%L1 entries").arg(entries), double(entries), m});
}

void Search(const Options& o, const QString& app, int lines, const QString& label, bool inTable, double goal)
{
    WindowPrincipale& w = Window();
    fw::EditField& pane = w.Ctl<fw::EditField>(QStringLiteral("EditFieldterminal"));
    const QString archives = app + QStringLiteral("/Pellucine Archives");
    QStringList grepArgs{QStringLiteral("grep"), QStringLiteral("-c"), QString::fromLatin1(kMotif)};
    for (const QString& f : QDir(archives).entryList(QDir::Files, QDir::Name))
        grepArgs << f;
    Measured m = Interleave(
        o.rounds, [&](int) { UseAppFolder(app); },
        [&](QString& error) -> std::optional<double> {
            w.Ctl<fw::EditField>(QStringLiteral("EditFieldMotifFind")).SetText(QString::fromLatin1(kMotif));
            const auto t = Timed([&] {
                w.PushButtonLancerRecherche_Action();
                Shown(pane);
            });
            const int found = int(pane.Text().count(QLatin1String("rapport annuel")));
            if (found < 900 || found > 1100) {
                error = QStringLiteral("%1 entries found").arg(found);
                return std::nullopt;
            }
            return t;
        },
        [&](QString&) { return RunProcess(grepArgs, archives, Output::Pipe); });
    if (inTable) {
        gTable.push_back({label, QStringLiteral("`grep -c`"), m, goal, QStringLiteral("≤ %1").arg(goal)});
        Report(gTable.back());
    }
    gGrowth.push_back({QStringLiteral("archive search"), QStringLiteral("%L1 lines").arg(lines), double(lines), m});
}

// The search over one archive of 1 GiB, shaped as the others and as rich in
// hits: the time beside `grep -c`, and how much more memory the press takes
// than the program held before (the peak, VmHWM, started over from the size
// at the press).
void LargeArchiveSearch(const Options& o, const QString& root, const QString& resources)
{
    if (!Wanted(o, QStringLiteral("search")))
        return;
    constexpr qint64 kBytes = qint64(1) << 30;
    const QString app = root + QStringLiteral("/search-large");
    const QString archives = app + QStringLiteral("/Pellucine Archives");
    QDir().mkpath(archives);
    QFile::link(resources, app + QStringLiteral("/Resources"));
    qint64 lines = 0;
    {
        // Written a few megabytes at a time: the driver never holds the archive.
        QFile file(archives + QStringLiteral("/Disque.txt"));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
        const auto block = [](qint64 f, bool hit, bool folderHit) {
            QByteArray b = "\n/Volumes/Grand disque//" + QByteArray(folderHit ? "rapports-" : "dossier-")
                + QByteArray::number(f) + ":\n";
            for (int i = 0; i < 11; ++i)
                b += "photo-" + QByteArray::number(f) + '-' + QByteArray::number(i) + (i % 3 ? ".jpg\n" : ".txt\n");
            b += "script*\nlien@\nsous-dossier/\n";
            b += hit ? "rapport annuel " + QByteArray::number(f) + ".pdf\n" : QByteArray("notes.md\n");
            return b;
        };
        const qint64 folders = kBytes / block(5000000, false, false).size();
        const qint64 hitEvery = std::max<qint64>(1, folders / 1000);
        QByteArray chunk = "/Volumes/Grand disque:\n";
        lines = 1;
        for (qint64 f = 0; f < folders; ++f) {
            chunk += block(f, f % hitEvery == 0, f % (hitEvery * 100) == 50);
            lines += 17;
            if (chunk.size() >= (4 << 20) || f + 1 == folders) {
                file.write(chunk);
                chunk.clear();
            }
        }
    }
    const qint64 size = QFileInfo(archives + QStringLiteral("/Disque.txt")).size();

    WindowPrincipale& w = Window();
    fw::EditField& pane = w.Ctl<fw::EditField>(QStringLiteral("EditFieldterminal"));
    long growth = 0, peak = 0; // kB
    Measured m = Interleave(
        o.rounds, [&](int) { UseAppFolder(app); },
        [&](QString& error) -> std::optional<double> {
            w.Ctl<fw::EditField>(QStringLiteral("EditFieldMotifFind")).SetText(QString::fromLatin1(kMotif));
            pane.SetText(QString());
            const long before = testsupport::MarkPeakKb();
            const auto t = Timed([&] {
                w.PushButtonLancerRecherche_Action();
                Shown(pane);
            });
            peak = std::max(peak, testsupport::StatusKb("VmHWM:"));
            growth = std::max(growth, testsupport::StatusKb("VmHWM:") - before);
            const int found = int(pane.Text().count(QLatin1String("rapport annuel")));
            if (found < 900 || found > 1100) {
                error = QStringLiteral("%1 entries found").arg(found);
                return std::nullopt;
            }
            return t;
        },
        [&](QString&) {
            return RunProcess({QStringLiteral("grep"), QStringLiteral("-c"), QString::fromLatin1(kMotif),
                               QStringLiteral("Disque.txt")},
                              archives, Output::Pipe);
        });
    gTable.push_back({QStringLiteral("archive search, one archive of %1 MiB (%L2 lines), ~1,000 hits: program's peak "
                                     "memory %3 MiB, +%4 MiB at the press")
                          .arg(size >> 20)
                          .arg(lines)
                          .arg(peak / 1024)
                          .arg(double(growth) / 1024, 0, 'f', 1),
                      QStringLiteral("`grep -c`"), m, 3, QStringLiteral("≤ 3")});
    Report(gTable.back());
    QDir(app).removeRecursively();
}

void ByteViews(const Options& o, const QString& file, qsizetype size)
{
    WindowPrincipale& w = Window();
    w.Ctl<fw::TabPanel>(QStringLiteral("TabPanel1")).SetValue(3);
    w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(file);

    if (Wanted(o, QStringLiteral("hex formatter"))) {
        Measured m = Interleave(
            o.rounds, nullptr,
            [&](QString& error) -> std::optional<double> {
                qint64 length = 0;
                const auto t = Timed([&] {
                    // The whole text, read as the view reads it.
                    const byteview::HexSource source(
                        byteview::StreamReader(fw::BinaryStream::Open(QFile::encodeName(file))), fw::Chr(0));
                    length = source.length();
                    constexpr qint64 kPage = 64 * 1024;
                    std::vector<char16_t> page(static_cast<size_t>(kPage));
                    for (qint64 at = 0; at < length; at += kPage)
                        source.read(at, std::min(kPage, length - at), page.data());
                });
                if (length < size * 3) {
                    error = QStringLiteral("formatted text too short");
                    return std::nullopt;
                }
                return t;
            },
            [&](QString&) { return RunProcess({QStringLiteral("xxd"), file}, QString(), Output::DevNull); });
        gTable.push_back({QStringLiteral("hexadecimal formatter alone, 16 MB file"), QStringLiteral("`xxd` > /dev/null"),
                          m, 0.5, QStringLiteral("≤ 0.5")});
        Report(gTable.back());
    }

    const auto view = [&](const QString& label, const QString& key, void (WindowPrincipale::*press)(),
                          const QString& field, const QStringList& peerArgs, qsizetype minimum) {
        if (!Wanted(o, key))
            return;
        fw::EditField& edit = w.Ctl<fw::EditField>(field);
        Measured m = Interleave(
            o.rounds,
            [&](int) {
                edit.SetText(QString());
                QCoreApplication::processEvents();
            },
            [&](QString& error) -> std::optional<double> {
                const auto t = Timed([&] {
                    (w.*press)();
                    Shown(edit);
                });
                if (edit.textView()->length() < minimum) {
                    error = QStringLiteral("view not filled");
                    return std::nullopt;
                }
                return t;
            },
            [&](QString&) { return RunProcess(peerArgs, QString(), Output::Pipe); });
        gTable.push_back({label, QStringLiteral("`%1`").arg(peerArgs.join(' ').replace(file, QStringLiteral("file"))),
                          m, 2, QStringLiteral("≤ 2")});
        Report(gTable.back());
    };
    view(QStringLiteral("ASCII view of a 16 MB file (press, text set, shown)"), QStringLiteral("ascii"),
         &WindowPrincipale::BevelButton17_Action, QStringLiteral("EditFieldTexte"),
         {QStringLiteral("cat"), QStringLiteral("-v"), file}, size);
    view(QStringLiteral("HEXA view of a 16 MB file (press, text set, shown)"), QStringLiteral("hexa"),
         &WindowPrincipale::BevelButton18_Action, QStringLiteral("EditFieldHexadecimal"),
         {QStringLiteral("xxd"), file}, size * 3);
}

// Memory rows: the most a workload took beyond what the process held before.
struct MemoryRow {
    QString workload;
    double mb = 0;
    double goalMb = 0;
};
std::vector<MemoryRow> gMemory;

// A sparse file of 4 GiB in each view: the press until the first screen
// shows, Ctrl+End until the last line shows, and the memory both take.
void HugeByteViews(const Options& o, const QString& file)
{
    WindowPrincipale& w = Window();
    w.Ctl<fw::TabPanel>(QStringLiteral("TabPanel1")).SetValue(3);
    w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(file);
    const auto views = {std::tuple{QStringLiteral("ASCII"), &WindowPrincipale::BevelButton17_Action,
                                   QStringLiteral("EditFieldTexte"), qint64(4) << 30},
                        std::tuple{QStringLiteral("HEXA"), &WindowPrincipale::BevelButton18_Action,
                                   QStringLiteral("EditFieldHexadecimal"), (qint64(4) << 30) / 16 * 55}};
    for (const auto& row : views) {
        // Named apart: the lambdas below take them, and a structured binding
        // cannot be captured before C++20.
        const QString& name = std::get<0>(row);
        const auto press = std::get<1>(row);
        const QString& field = std::get<2>(row);
        const qint64 length = std::get<3>(row);
        if (!Wanted(o, name.toLower() + QStringLiteral(" 4gib")))
            continue;
        fw::EditField& edit = w.Ctl<fw::EditField>(field);
        fw::TextView* view = edit.textView();
        double growthMb = 0;
        long before = 0;
        const auto empty = [&](int) {
            edit.SetText(QString());
            QCoreApplication::processEvents();
        };
        Measured first = Interleave(
            o.rounds, empty,
            [&](QString& error) -> std::optional<double> {
                before = testsupport::MarkPeakKb();
                const auto t = Timed([&] {
                    (w.*press)();
                    Shown(edit);
                });
                growthMb = std::max(growthMb, double(testsupport::StatusKb("VmHWM:") - before) / 1024);
                if (view->length() != length) {
                    error = QStringLiteral("view not filled");
                    return std::nullopt;
                }
                return t;
            },
            nullptr);
        Measured last = Interleave(
            o.rounds,
            [&](int) {
                empty(0);
                before = testsupport::MarkPeakKb();
                (w.*press)();
                Shown(edit);
            },
            [&](QString& error) -> std::optional<double> {
                const auto t = Timed([&] {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                    QCoreApplication::sendEvent(view, &key);
                    Shown(edit);
                });
                growthMb = std::max(growthMb, double(testsupport::StatusKb("VmHWM:") - before) / 1024);
                if (view->position() != length) {
                    error = QStringLiteral("Ctrl+End did not reach the end");
                    return std::nullopt;
                }
                return t;
            },
            nullptr);
        gTable.push_back({QStringLiteral("%1 view of a 4 GiB file: first screen (press, shown)").arg(name), QString(),
                          first, 0.2, QStringLiteral("≤ 0.2 s")});
        Report(gTable.back());
        gTable.push_back({QStringLiteral("%1 view of a 4 GiB file: Ctrl+End, last line shown").arg(name), QString(),
                          last, 0.2, QStringLiteral("≤ 0.2 s")});
        Report(gTable.back());
        gMemory.push_back({QStringLiteral("%1 view of a 4 GiB file, first screen and Ctrl+End (the first press included)").arg(name),
                           growthMb, 100});
    }
}

// The archive button on a tree of 1,000,000 entries, until the archive is in
// place, beside `ls -RF` writing the same listing into a file; and how much
// the press raised the program's peak memory (VmHWM, started over at the
// press), which the writer keeps to a few windows whatever the listing.
void ArchiveWriter(const Options& o, const QString& root, const QString& resources, const QString& tree,
                   qint64 entries)
{
    const QString app = root + QStringLiteral("/archive-app");
    const QString archives = app + QStringLiteral("/Pellucine Archives");
    QDir().mkpath(archives);
    QFile::link(resources, app + QStringLiteral("/Resources"));
    const QString archive = archives + QStringLiteral("/volume.txt");
    const QString peerFile = root + QStringLiteral("/volume-ls.txt");

    WindowPrincipale& w = Window();
    long growth = 0, peak = 0; // kB
    qint64 size = 0;
    Measured m = Interleave(
        o.rounds,
        [&](int) {
            UseAppFolder(app);
            QFile::remove(archive);
            QFile::remove(peerFile);
        },
        [&](QString& error) -> std::optional<double> {
            w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(tree);
            const long before = testsupport::MarkPeakKb();
            const auto t = Timed([&] { w.PushButtonCreerArchive_Action(); });
            peak = std::max(peak, testsupport::StatusKb("VmHWM:"));
            growth = std::max(growth, testsupport::StatusKb("VmHWM:") - before);
            size = QFileInfo(archive).size();
            // Every entry has its line: the file holds at least the names.
            if (size < entries * 10) {
                error = QStringLiteral("archive of %1 bytes").arg(size);
                return std::nullopt;
            }
            return t;
        },
        [&](QString&) {
            return RunProcess({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("ls -RF \"$0\" > \"$1\""),
                               tree, peerFile},
                              QString(), Output::Pipe);
        });
    gTable.push_back({QStringLiteral("archive writer, %L1 entries in %L2 folders (archive of %3 MiB in place)")
                          .arg(entries)
                          .arg(entries / 1000)
                          .arg(size >> 20),
                      QStringLiteral("`ls -RF > file`"), m, 2, QStringLiteral("≤ 2")});
    Report(gTable.back());
    gMemory.push_back({QStringLiteral("archive writer, %L1 entries (program's peak %2 MiB)")
                           .arg(entries)
                           .arg(peak / 1024),
                       double(growth) / 1024, 64});
    QDir(app).removeRecursively();
    QFile::remove(peerFile);
}

void PrintMemory()
{
    if (gMemory.empty())
        return;
    std::printf("\n| workload | memory growth (largest of the rounds) | goal | met |\n|---|---|---|---|\n");
    for (const MemoryRow& m : gMemory)
        std::printf("| %s | %.1f MB | < %.0f MB | %s |\n", qPrintable(m.workload), m.mb, m.goalMb,
                    m.mb < m.goalMb ? "yes" : "no");
}

// Lets the event loop run until the contact sheet's rows in sight are drawn,
// then paints the canvas; false when that takes over a minute.
bool SheetShown(CanvasAvecImage& canvas)
{
    const Clock::time_point start = Clock::now();
    while (!canvas.ImageFond || !canvas.ImageFond->InSightDrawn()) {
        if (SecondsSince(start) > 60)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    Shown(canvas);
    return true;
}

// The sheet scrolled to `value` as the user sees it once drawn.
bool SheetShownAt(WindowPrincipale& w, CanvasAvecImage& canvas, int value)
{
    w.Ctl<fw::ScrollBar>(QStringLiteral("ScrollBarVPlancheContact")).SetValue(value);
    return SheetShown(canvas);
}

// The main window on its contact-sheet page, `folder` the source.
CanvasAvecImage& SheetPage(WindowPrincipale& w, const QString& folder)
{
    w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(folder);
    w.Ctl<fw::TabPanel>(QStringLiteral("TabPanel1")).SetValue(2);
    return w.Ctl<CanvasAvecImage>(QStringLiteral("CanvasPlancheContact"));
}

void ContactSheet(const Options& o, const QString& photos, int count)
{
    WindowPrincipale& w = Window();
    CanvasAvecImage& canvas = SheetPage(w, photos);
    auto& bar = w.Ctl<fw::ScrollBar>(QStringLiteral("ScrollBarVPlancheContact"));
    const QString out = QDir(photos).filePath(QStringLiteral("../thumbnails"));
    QDir().mkpath(out);
    QStringList vips{QStringLiteral("vipsthumbnail"), QStringLiteral("-s"), QStringLiteral("128"), QStringLiteral("-o"),
                     QDir::cleanPath(out) + QStringLiteral("/tn_%s.jpg")};
    for (const QString& f : QDir(photos).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        vips << f;
    Measured m = Interleave(
        o.rounds, nullptr,
        [&](QString& error) -> std::optional<double> {
            canvas.ImageFond.reset();
            // Every cell drawn: the sheet scrolled a screen at a time, as
            // the user looks through it, each screen waited for.
            const auto t = Timed([&] {
                w.BevelButton13_Action(); // the size button "128"
                for (int top = 0;; top = std::min(top + canvas.Height(), bar.Maximum())) {
                    if (!SheetShownAt(w, canvas, top)) {
                        error = QStringLiteral("the sheet was not drawn within a minute");
                        return;
                    }
                    if (top == bar.Maximum())
                        break;
                }
            });
            if (!error.isEmpty())
                return std::nullopt;
            if (!canvas.ImageFond || Globals::LargeurHauteurMiniatures != 128) {
                error = QStringLiteral("no sheet was drawn");
                return std::nullopt;
            }
            return t;
        },
        [&](QString&) { return RunProcess(vips, photos, Output::Pipe); });
    gTable.push_back(
        {QStringLiteral("contact sheet of %1 JPEG photos 1920 × 1080, size 128, every cell drawn").arg(count),
         QStringLiteral("`vipsthumbnail -s 128`"), m, 0.2, QStringLiteral("keep ≤ 0.2")});
    Report(gTable.back());
}

// A folder of 100,000 photos at size 384: the first screen after the button
// (the program's listing included) beside `ls -F` of the folder, and the
// peak memory of a look at the first screen, the middle and the end.
void HugeContactSheet(const Options& o, const QString& folder, int count)
{
    WindowPrincipale& w = Window();
    CanvasAvecImage& canvas = SheetPage(w, folder);
    auto& bar = w.Ctl<fw::ScrollBar>(QStringLiteral("ScrollBarVPlancheContact"));
    const QString label = QStringLiteral("contact sheet of %L1 JPEG photos, size 384").arg(count);
    // Each round starts with no sheet.
    const auto noSheet = [&](int) {
        canvas.ImageFond.reset();
        QCoreApplication::processEvents();
    };

    Measured first = Interleave(
        o.rounds, noSheet,
        [&](QString& error) -> std::optional<double> {
            bool shown = false;
            const auto t = Timed([&] {
                w.BevelButton16_Action(); // the size button "384"
                shown = SheetShown(canvas);
            });
            if (!shown || !canvas.ImageFond || canvas.ImageFond->entries() != count) {
                error = QStringLiteral("the first screen was not drawn");
                return std::nullopt;
            }
            return t;
        },
        [&](QString&) { return RunProcess({QStringLiteral("ls"), QStringLiteral("-F")}, folder, Output::Pipe); });
    gTable.push_back({label + QStringLiteral(": first screen"), QStringLiteral("`ls -F`"), first, 1,
                      QStringLiteral("≤ `ls -F` + 1 s"), GoalKind::SecondsOverPeer});
    Report(gTable.back());

    Measured memory = Interleave(
        o.rounds, noSheet,
        [&](QString& error) -> std::optional<double> {
            testsupport::MarkPeakKb();
            w.BevelButton16_Action();
            if (!SheetShown(canvas) || !SheetShownAt(w, canvas, bar.Maximum() / 2)
                || !SheetShownAt(w, canvas, bar.Maximum())) {
                error = QStringLiteral("the sheet was not drawn");
                return std::nullopt;
            }
            return double(testsupport::StatusKb("VmHWM:")) / 1024;
        },
        nullptr);
    gTable.push_back({label + QStringLiteral(": peak memory (top, middle, end shown)"), QString(), memory, 500,
                      QStringLiteral("≤ 500 MB"), GoalKind::Megabytes});
    Report(gTable.back());
    canvas.ImageFond.reset();
}

// A folder of large PNGs shown at 64, 128 and 384, each sheet scrolled a
// screen at a time until every cell is drawn, then an empty folder: the most
// memory the process took over it all (VmHWM, started over with the empty
// folder shown first), and how much more it holds once the empty folder
// shows again than it held before.
void LargePngSheet(const Options& o, const QString& pngs, const QString& empty, int count)
{
    WindowPrincipale& w = Window();
    auto& bar = w.Ctl<fw::ScrollBar>(QStringLiteral("ScrollBarVPlancheContact"));
    double keptMb = 0;
    Measured peak = Interleave(
        o.rounds, nullptr,
        [&](QString& error) -> std::optional<double> {
            CanvasAvecImage& canvas = SheetPage(w, empty);
            w.BevelButton11_Action();
            if (!SheetShown(canvas)) {
                error = QStringLiteral("the empty folder was not shown");
                return std::nullopt;
            }
            const long before = testsupport::MarkPeakKb();
            SheetPage(w, pngs);
            for (void (WindowPrincipale::*press)() : {&WindowPrincipale::BevelButton11_Action,
                                                      &WindowPrincipale::BevelButton13_Action,
                                                      &WindowPrincipale::BevelButton16_Action}) {
                (w.*press)();
                if (!canvas.ImageFond || canvas.ImageFond->entries() != count) {
                    error = QStringLiteral("no sheet of the pictures");
                    return std::nullopt;
                }
                for (int top = 0;; top = std::min(top + canvas.Height(), bar.Maximum())) {
                    if (!SheetShownAt(w, canvas, top)) {
                        error = QStringLiteral("the sheet was not drawn within a minute");
                        return std::nullopt;
                    }
                    if (top == bar.Maximum())
                        break;
                }
            }
            const double peakMb = double(testsupport::StatusKb("VmHWM:")) / 1024;
            SheetPage(w, empty);
            w.BevelButton11_Action();
            SheetShown(canvas);
            keptMb = std::max(keptMb, double(testsupport::StatusKb("VmRSS:") - before) / 1024);
            return peakMb;
        },
        nullptr);
    const QString label = QStringLiteral("contact sheet of %1 PNG pictures 800 × 600 to 4000 × 3000 (8-bit, "
                                         "see-through, palette, grey, 16-bit) at 64, 128 and 384")
                              .arg(count);
    gTable.push_back({label + QStringLiteral(", every cell drawn: peak memory"), QString(), peak, 250,
                      QStringLiteral("≤ 250 MB"), GoalKind::Megabytes});
    Report(gTable.back());
    gMemory.push_back({label + QStringLiteral(", then an empty folder: memory kept"), keptMb, 100});
}

// Lets the event loop run until no picture decoding holds or waits for the
// decoding budget, for a quarter of a second in a row: what an earlier sheet
// left running does not weigh on the next measure.
void DecodingsSettled()
{
    const contactsheet::DecodeBudget& budget = contactsheet::DecodeBudget::Shared();
    const Clock::time_point start = Clock::now();
    Clock::time_point quiet = Clock::now();
    while (SecondsSince(quiet) < 0.25 && SecondsSince(start) < 60) {
        if (budget.Held() > 0 || budget.Waiting() > 0)
            quiet = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The size button "128" on `folder`: the seconds from the press to the new
// sheet's first rows drawn and shown.
std::optional<double> FirstRowsAfterPress(WindowPrincipale& w, const QString& folder, QString& error)
{
    CanvasAvecImage& canvas = SheetPage(w, folder);
    bool drawn = false;
    const Clock::time_point start = Clock::now();
    w.BevelButton13_Action();
    contactsheet::Sheet* sheet = canvas.ImageFond.get();
    if (!sheet || sheet->entries() == 0) {
        error = QStringLiteral("no sheet of the photos");
        return std::nullopt;
    }
    // The window's own drawing of the rows, watched.
    sheet->RowsDrawn = [&drawn, show = sheet->RowsDrawn] {
        drawn = true;
        if (show)
            show();
    };
    while (!drawn) {
        if (SecondsSince(start) > 60) {
            error = QStringLiteral("no row was drawn within a minute");
            return std::nullopt;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    Shown(canvas);
    return SecondsSince(start);
}

// A folder of large interlaced PNGs shown at 128 and left after 30 ms for a
// folder of photos: the time from the press on the photos to their sheet's
// first rows drawn, beside the same press with no sheet left before it.
void AbandonedContactSheet(const Options& o, const QString& interlaced, int abandoned, const QString& photos,
                           int count)
{
    WindowPrincipale& w = Window();
    CanvasAvecImage& canvas = SheetPage(w, photos);
    const auto noSheet = [&](int) {
        canvas.ImageFond.reset();
        DecodingsSettled();
    };
    Measured m = Interleave(
        o.rounds, noSheet,
        [&](QString& error) -> std::optional<double> {
            SheetPage(w, interlaced);
            w.BevelButton13_Action();
            if (!canvas.ImageFond || canvas.ImageFond->entries() != abandoned) {
                error = QStringLiteral("no sheet of the interlaced pictures");
                return std::nullopt;
            }
            // Its decodings under way.
            const Clock::time_point shown = Clock::now();
            while (SecondsSince(shown) < 0.03)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return FirstRowsAfterPress(w, photos, error);
        },
        [&](QString& error) { return FirstRowsAfterPress(w, photos, error); });
    gTable.push_back({QStringLiteral("contact sheet of %1 JPEG photos at 128 after one of %2 interlaced PNGs "
                                     "5000 × 4000 left after 30 ms: first rows drawn")
                          .arg(count)
                          .arg(abandoned),
                      QStringLiteral("the same with no sheet left before it"), m, 1.2, QStringLiteral("≤ 1.2")});
    Report(gTable.back());
    canvas.ImageFond.reset();
    DecodingsSettled();
}

// A click on a photo of 45 megapixels in the source list while the pictures
// tab shows, until the preview canvas is painted (the long listing the click
// shows first included); and how much the click raised the program's peak
// memory (VmHWM, started over at the click).
void PhotoPreview(const Options& o, const QString& folder)
{
    WindowPrincipale& w = Window();
    fw::Listbox& list = w.Ctl<fw::Listbox>(QStringLiteral("ListBoxListingDossier"));
    WindowPrincipaleTestAccess::List(w, folder, list);
    w.Ctl<fw::TabPanel>(QStringLiteral("TabPanel1")).SetValue(1);
    fw::Canvas& canvas = w.Ctl<fw::Canvas>(QStringLiteral("Canvas1"));
    const int side = std::max(fw::Screen(0).Width, fw::Screen(0).Height);
    const QSize kept = FittedSize(QSize(kLargePhotoWidth, kLargePhotoHeight), side);
    double growthMb = 0;
    Measured m = Interleave(
        o.rounds,
        [&](int) {
            TheApp().ImageOuverte = nullptr;
            canvas.SetBackdrop(nullptr);
            QCoreApplication::processEvents();
        },
        [&](QString& error) -> std::optional<double> {
            const long before = testsupport::MarkPeakKb();
            const auto t = Timed([&] {
                w.ListBoxListingDossier_CellClick(0, 0, 0, 0);
                Shown(canvas);
            });
            growthMb = std::max(growthMb, double(testsupport::StatusKb("VmHWM:") - before) / 1024);
            const fw::PicturePtr& shown = TheApp().ImageOuverte;
            if (!shown || shown->image().size() != kept || !canvas.Backdrop()) {
                error = QStringLiteral("the photo was not shown at %1 x %2").arg(kept.width()).arg(kept.height());
                return std::nullopt;
            }
            return t;
        },
        nullptr);
    gTable.push_back({QStringLiteral("preview of a 45-megapixel photo 8256 × 5504 (click, kept at %1 × %2, shown)")
                          .arg(kept.width())
                          .arg(kept.height()),
                      QString(), m, 1, QStringLiteral("≤ 1 s")});
    Report(gTable.back());
    gMemory.push_back({QStringLiteral("preview of a 45-megapixel photo 8256 × 5504: peak above the program before the click"),
                       growthMb, 300});
    TheApp().ImageOuverte = nullptr;
    canvas.SetBackdrop(nullptr);
}

// Presses "OUI" as soon as the confirmation window shows, and then stops
// looking, so as not to wake the program a thousand times a second while it
// works.
class Confirmer : public QObject {
public:
    Confirmer()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            WindowConfirmation* c = fw::SharedIfOpen<WindowConfirmation>();
            if (c && c->isVisible()) {
                timer_.stop();
                c->PushButton2->Push();
            }
        });
        timer_.start(1);
    }

private:
    QTimer timer_;
};

// The command menu's "delete folder" on a tree, confirmation answered "OUI",
// beside the same lines run by one `sh -c` per folder (as the program runs
// each folder's lines in one shell of its own), and beside `rm -rf` of the
// same tree. Each round makes the tree afresh for each side.
void FolderDelete(const Options& o, const QString& root, const QString& label, const TreeShape& shape,
                  const TreeShape& warmUp, int rounds, double goal)
{
    const QString top = root + QStringLiteral("/tree");
    WindowPrincipale& w = Window();
    w.LocalisationWindowPrincipale(); // the command menu's rows
    QStringList scripts;
    const auto make = [&](int round) {
        QDir(top).removeRecursively();
        MakeTree(top, round == 0 ? warmUp : shape);
        scripts = TreeDeleteScripts(top);
    };
    const auto gone = [&](QString& error, const QString& side) {
        if (!QFileInfo::exists(top))
            return true;
        error = side + QStringLiteral(" left the folder");
        return false;
    };
    Measured bySh;
    Measured byRm;
    for (int r = 0; r <= rounds && bySh.error.isEmpty() && byRm.error.isEmpty(); ++r) {
        make(r);
        w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(top + '/');
        std::optional<double> ours;
        {
            Confirmer yes;
            ours = Timed([&] {
                w.Ctl<fw::BevelButton>(QStringLiteral("BevelButton1")).ChooseRow(4); // delete folder
                Shown(w.Ctl<fw::EditField>(QStringLiteral("EditFieldterminal")));
            });
        }
        if (!gone(bySh.error, QStringLiteral("Pellucine")))
            break;
        make(r);
        const Clock::time_point start = Clock::now();
        for (const QString& script : scripts) {
            if (!RunProcess({QStringLiteral("sh"), QStringLiteral("-c"), script}, QString(), Output::Pipe)) {
                bySh.error = QStringLiteral("peer failed: ") + script.left(200);
                break;
            }
        }
        const double peer = SecondsSince(start);
        if (!bySh.error.isEmpty() || !gone(bySh.error, QStringLiteral("the peer")))
            break;
        make(r);
        const std::optional<double> rmRf = RunProcess({QStringLiteral("rm"), QStringLiteral("-rf"), top}, QString(),
                                                      Output::Pipe);
        if (!rmRf || !gone(byRm.error, QStringLiteral("rm -rf"))) {
            if (byRm.error.isEmpty())
                byRm.error = QStringLiteral("rm -rf failed");
            break;
        }
        if (r == 0)
            continue;
        bySh.ours.push_back(*ours);
        bySh.peer.push_back(peer);
        byRm.ours.push_back(*ours);
        byRm.peer.push_back(*rmRf);
    }
    QDir(top).removeRecursively();
    gTable.push_back({label, QStringLiteral("the same `rm`/`rmdir` lines, one `sh -c` per folder"), bySh, goal,
                      QStringLiteral("≤ %1").arg(goal)});
    Report(gTable.back());
    gTable.push_back({label, QStringLiteral("`rm -rf` of the same tree"), byRm, 0, QStringLiteral("—")});
    Report(gTable.back());
}

// The command menu's "copy" of a folder into an empty folder, confirmation
// answered "OUI", beside `cp -R` of the same tree to the same place. The tree
// is made once; each side's copy is removed (untimed) before the next.
void FolderCopy(const Options& o, const QString& root, const QString& label, const TreeShape& shape, int rounds,
                double goal)
{
    const QString top = root + QStringLiteral("/copied");
    const QString into = root + QStringLiteral("/copies/");
    const QString copy = into + QStringLiteral("copied");
    QDir(top).removeRecursively();
    MakeTree(top, shape);
    QDir().mkpath(into);
    WindowPrincipale& w = Window();
    w.LocalisationWindowPrincipale(); // the command menu's rows
    const auto clear = [&] {
        RunProcess({QStringLiteral("rm"), QStringLiteral("-rf"), copy}, QString(), Output::Pipe);
    };
    const auto whole = [&](QString& error, const QString& side) {
        if (QFileInfo::exists(copy + QStringLiteral("/dossier 9/sous-dossier 0/fichier 0.txt")))
            return true;
        error = side + QStringLiteral(" left the copy short");
        return false;
    };
    const Measured m = Interleave(
        rounds, [&](int) { clear(); },
        [&](QString& error) -> std::optional<double> {
            w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(top + '/');
            w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisidestination")).SetText(into);
            Confirmer yes;
            const std::optional<double> t = Timed([&] {
                w.Ctl<fw::BevelButton>(QStringLiteral("BevelButton1")).ChooseRow(6); // copy
                Shown(w.Ctl<fw::EditField>(QStringLiteral("EditFieldterminal")));
            });
            return t && whole(error, QStringLiteral("Pellucine")) ? t : std::nullopt;
        },
        [&](QString& error) -> std::optional<double> {
            const std::optional<double> t
                = RunProcess({QStringLiteral("cp"), QStringLiteral("-R"), top, copy}, QString(), Output::Pipe);
            return t && whole(error, QStringLiteral("cp -R")) ? t : std::nullopt;
        });
    clear();
    QDir(top).removeRecursively();
    gTable.push_back({label, QStringLiteral("`cp -R` of the same tree"), m, goal, QStringLiteral("≤ %1").arg(goal)});
    Report(gTable.back());
}

// The device of what `path` names; 0 when it cannot be looked at.
dev_t DeviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

// The command menu's "move" of a folder to another file system,
// confirmation answered "OUI", beside `mv` of the same tree to the same
// place: the time, and the memory the move takes, above what the program
// held before (VmHWM, started over at the press), beside mv's whole peak.
// Both file systems are in memory where they can be (/dev/shm, and the
// tmpfs bench.sh mounts for the run), else from the disk to /dev/shm. Each
// side's tree is moved back, untimed, before the next; on a disk the
// removals take minutes a side, so one round and no warm-up.
void CrossFileSystemMove(const Options& o, const QString& data, const QString& label,
                         const std::function<void(const QString& top)>& make, const QString& deepest, int rounds,
                         double goalMb)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/pellucine-bench-XXXXXX"));
    const bool inMemory = shm.isValid() && !o.other.isEmpty() && DeviceOf(o.other) != 0
        && DeviceOf(o.other) != DeviceOf(shm.path());
    const QString root = inMemory ? shm.path() : data;
    const QString to = inMemory ? o.other : shm.path();
    if (!shm.isValid() || DeviceOf(root) == DeviceOf(to)) {
        std::fprintf(stderr, "  %s: no second file system, row left out\n", qPrintable(label));
        return;
    }
    const QString top = root + QStringLiteral("/moved");
    const QString into = to + QStringLiteral("/");
    const QString landed = into + QStringLiteral("moved");
    QDir(top).removeRecursively();
    make(top);
    WindowPrincipale& w = Window();
    w.LocalisationWindowPrincipale(); // the command menu's rows
    const auto back = [&](int) {
        if (QFileInfo::exists(landed))
            RunProcess({QStringLiteral("mv"), landed, root + '/'}, QString(), Output::Pipe);
    };
    const auto whole = [&](QString& error, const QString& side) {
        if (QFileInfo::exists(landed + deepest) && !QFileInfo::exists(top))
            return true;
        error = side + QStringLiteral(" left the move short");
        return false;
    };
    double growthMb = 0, peerMb = 0;
    const Measured m = Interleave(
        rounds, back,
        [&](QString& error) -> std::optional<double> {
            w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisiSource")).SetText(top + '/');
            w.Ctl<fw::EditField>(QStringLiteral("EditFieldElementChoisidestination")).SetText(into);
            Confirmer yes;
            const long before = testsupport::MarkPeakKb();
            const std::optional<double> t = Timed([&] {
                w.Ctl<fw::BevelButton>(QStringLiteral("BevelButton1")).ChooseRow(5); // move
                Shown(w.Ctl<fw::EditField>(QStringLiteral("EditFieldterminal")));
            });
            growthMb = std::max(growthMb, double(testsupport::StatusKb("VmHWM:") - before) / 1024);
            return t && whole(error, QStringLiteral("Pellucine")) ? t : std::nullopt;
        },
        [&](QString& error) -> std::optional<double> {
            long peak = 0;
            const std::optional<double> t = RunProcess({QStringLiteral("mv"), top, into}, QString(), Output::Pipe, &peak);
            peerMb = std::max(peerMb, double(peak) / 1024);
            return t && whole(error, QStringLiteral("mv")) ? t : std::nullopt;
        },
        false);
    back(0);
    QDir(top).removeRecursively();
    gTable.push_back({label, QStringLiteral("`mv` of the same tree"), m, 0, QStringLiteral("—")});
    Report(gTable.back());
    if (m.error.isEmpty())
        gMemory.push_back({label + QStringLiteral(" (`mv`'s whole peak: %1 MB)").arg(peerMb, 0, 'f', 1), growthMb,
                           goalMb});
}

// 100,000 files of two names at depth 20: each file's first name under
// "premier/", its second under "second/", the same 20 levels down, so that
// every first copy waits for its second name.
void MakeLinkedTree(const QString& top)
{
    QString levels;
    for (int l = 1; l <= 20; ++l)
        levels += QStringLiteral("/niveau %1").arg(l);
    for (int f = 0; f < 100; ++f) {
        const QString first = top + QStringLiteral("/premier") + levels + QStringLiteral("/dossier %1").arg(f);
        const QString second = top + QStringLiteral("/second") + levels + QStringLiteral("/dossier %1").arg(f);
        QDir().mkpath(first);
        QDir().mkpath(second);
        for (int i = 0; i < 1000; ++i) {
            const QString name = QStringLiteral("/fichier %1.txt").arg(i);
            WriteFile(first + name, "x");
            if (::link(QFile::encodeName(first + name).constData(), QFile::encodeName(second + name).constData())
                != 0) {
                std::fprintf(stderr, "cannot link %s\n", qPrintable(second + name));
                std::exit(1);
            }
        }
    }
}

// ---- start-up under an X server -----------------------------------------------

// One connection to the X server for every round: the server resets when its
// last client leaves, and refuses connections meanwhile.
struct XServer {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
};

std::optional<XServer> Connect(const QString& display, QString& error)
{
    int screenNumber = 0;
    XServer x;
    x.conn = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(x.conn)) {
        error = QStringLiteral("no X server at ") + display;
        xcb_disconnect(x.conn);
        return std::nullopt;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x.conn));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    x.root = it.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.conn, x.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.conn);
    return x;
}

// Seconds from starting the program to its first top-level window showing
// painted content (not one colour all over), watched from outside on the X
// server; nullopt with the reason in error.
std::optional<double> StartUpOnce(const XServer& x, const QString& program, const QString& display, QString& error)
{
    xcb_connection_t* conn = x.conn;
    // What earlier rounds left behind.
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn))
        std::free(ev);

    const Clock::time_point start = Clock::now();
    pid_t pid = Spawn({program}, QString(), -1,
                      Environment({"DISPLAY", "QT_QPA_PLATFORM"}, {"DISPLAY=" + display.toLocal8Bit()}));
    if (pid < 0) {
        error = QStringLiteral("cannot start ") + program;
        return std::nullopt;
    }

    const double limit = 30;
    std::optional<double> result;
    xcb_window_t window = XCB_NONE;
    while (!result && error.isEmpty()) {
        if (SecondsSince(start) > limit) {
            error = QStringLiteral("no painted window within %1 s").arg(limit);
            break;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            error = QStringLiteral("the program ended before its window showed");
            pid = -1;
            break;
        }
        if (xcb_connection_has_error(conn)) {
            error = QStringLiteral("lost the X server");
            break;
        }
        if (window == XCB_NONE) {
            pollfd pfd{xcb_get_file_descriptor(conn), POLLIN, 0};
            ::poll(&pfd, 1, 5);
            while (xcb_generic_event_t* ev = xcb_poll_for_event(conn)) {
                if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                    if (!map->override_redirect && map->event == x.root && window == XCB_NONE)
                        window = map->window;
                }
                std::free(ev);
            }
            continue;
        }
        xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr);
        if (!geo) {
            window = XCB_NONE;
            continue;
        }
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            conn, xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geo->width, geo->height, ~0u), nullptr);
        std::free(geo);
        if (img) {
            const uint8_t* data = xcb_get_image_data(img);
            const int length = xcb_get_image_data_length(img);
            bool uniform = true;
            for (int i = 4; i + 4 <= length && uniform; i += 4)
                uniform = std::memcmp(data, data + i, 3) == 0;
            std::free(img);
            if (!uniform && length > 0) {
                result = SecondsSince(start);
                break;
            }
        }
        ::usleep(1000);
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return result;
}

void StartUp(const Options& o)
{
    QString error;
    const std::optional<XServer> x = Connect(o.display, error);
    Measured m;
    if (x) {
        m = Interleave(
            o.rounds, nullptr, [&](QString& e) { return StartUpOnce(*x, o.program, o.display, e); }, nullptr);
        xcb_disconnect(x->conn);
    } else {
        m.error = error;
    }
    gTable.push_back({QStringLiteral("start-up to the start window painted (X server)"), QString(), m, 0.3,
                      QStringLiteral("keep ≤ 0.3 s")});
    Report(gTable.back());
}

Options ParseOptions(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == "--data")
            o.data = next, ++i;
        else if (a == "--rounds")
            o.rounds = std::max(1, next.toInt()), ++i;
        else if (a == "--program")
            o.program = next, ++i;
        else if (a == "--display")
            o.display = next, ++i;
        else if (a == "--only")
            o.only = next.split(',', Qt::SkipEmptyParts), ++i;
        else if (a == "--other")
            o.other = next, ++i;
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            std::exit(2);
        }
    }
    if (o.data.isEmpty() || !QFileInfo(o.data).isDir()) {
        std::fprintf(stderr, "usage: sidebyside_bench --data EMPTY_FOLDER [--rounds N] [--program PELLUCINE "
                             "--display :N] [--only WORD,...] [--other FOLDER_OF_ANOTHER_FILE_SYSTEM]\n");
        std::exit(2);
    }
    o.data = QFileInfo(o.data).absoluteFilePath();
    return o;
}

// The offscreen platform says, for every confirmation window, that it cannot
// raise it; nothing else is held back.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("does not support raise()")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    QApplication qapp(argc, argv);
    const Options o = ParseOptions(QCoreApplication::arguments());
    const QString data = o.data;
    const QString resources = o.program.isEmpty()
        ? QString()
        : QFileInfo(o.program).absolutePath() + QStringLiteral("/Resources");

    std::fprintf(stderr, "Making the data in %s ...\n", qPrintable(data));
    const Clock::time_point made = Clock::now();
    const QString app = data + QStringLiteral("/app");
    QDir().mkpath(app);
    if (!resources.isEmpty())
        QFile::link(resources, app + QStringLiteral("/Resources"));

    struct Size {
        int n;
        bool inTable;
    };
    const Size listingSizes[] = {{5000, false}, {20000, true}, {80000, false}};
    const Size searchSizes[] = {{250000, false}, {1000000, true}, {4000000, true}};
    std::vector<std::pair<Size, QString>> listings, searches;
    if (Wanted(o, QStringLiteral("listing")))
        for (const Size& s : listingSizes)
            listings.push_back({s, MakeListingFolder(data, s.n)});
    if (Wanted(o, QStringLiteral("search")))
        for (const Size& s : searchSizes)
            searches.push_back({s, MakeArchives(data, QStringLiteral("search-%1").arg(s.n), s.n, resources)});
    constexpr qsizetype kBytes = 16 * 1024 * 1024;
    const bool bytesWanted = Wanted(o, QStringLiteral("hex formatter")) || Wanted(o, QStringLiteral("ascii"))
        || Wanted(o, QStringLiteral("hexa"));
    const QString binary = bytesWanted ? MakeBinaryFile(data, kBytes) : QString();
    const bool hugeWanted = Wanted(o, QStringLiteral("ascii 4gib")) || Wanted(o, QStringLiteral("hexa 4gib"));
    const QString huge = data + QStringLiteral("/sparse-4GiB.img");
    if (hugeWanted) {
        QFile sparse(huge);
        if (sparse.open(QIODevice::WriteOnly))
            sparse.resize(qint64(4) << 30); // sparse: no data written
    }
    constexpr int kPhotos = 200;
    const bool sheetsWanted = Wanted(o, QStringLiteral("sheet"));
    const bool abandonedWanted = Wanted(o, QStringLiteral("abandoned sheet"));
    const QString madePhotos = sheetsWanted || abandonedWanted ? MakePhotos(data, kPhotos) : QString();
    const QString photos = sheetsWanted ? madePhotos : QString();
    constexpr int kManyPhotos = 100000;
    const QString manyPhotos = photos.isEmpty() ? QString() : MakeManyPhotos(data, photos, kManyPhotos);
    constexpr int kInterlaced = 16;
    const QString interlaced = abandonedWanted ? MakeInterlacedPngs(data, kInterlaced) : QString();
    constexpr int kFewPhotos = 48;
    const QString fewPhotos = abandonedWanted ? MakeManyPhotos(data, madePhotos, kFewPhotos) : QString();
    constexpr int kArchiveFolders = 1000;
    const QString archiveTree = Wanted(o, QStringLiteral("archive writer"))
        ? MakeArchiveTree(data, kArchiveFolders, 999)
        : QString();
    constexpr int kLargePngs = 200;
    const QString largePngs = photos.isEmpty() ? QString() : MakeLargePngs(data, kLargePngs);
    const QString largePhoto = Wanted(o, QStringLiteral("preview")) ? MakeLargePhoto(data) : QString();
    const QString emptyFolder = data + QStringLiteral("/empty/");
    QDir().mkpath(emptyFolder);
    std::fprintf(stderr, "  made in %s\n", qPrintable(Duration(SecondsSince(made))));

    // The real application object and main window, as after start-up, on a
    // screen of a common size.
    UseAppFolder(app);
    fw::ScreenInfo screen;
    screen.Width = 1280;
    screen.Height = 800;
    screen.AvailableTop = 24;
    screen.AvailableWidth = 1280;
    screen.AvailableHeight = 776;
    fw::SetScreenForTesting(screen);
    fw::testing::ScopedScriptedDialogs dialogs(true);
    App application;
    Window();
    QCoreApplication::processEvents();

    std::fprintf(stderr, "Measuring, %d rounds after one warm-up:\n", o.rounds);
    // First, while the program holds no large text or list.
    if (Wanted(o, QStringLiteral("delete")))
        FolderDelete(o, data, QStringLiteral("folder delete: 2,000 files in 100 folders"), {10, 9, 20}, {1, 9, 20},
                     o.rounds, 1.5);
    if (Wanted(o, QStringLiteral("copy")))
        FolderCopy(o, data, QStringLiteral("folder copy: 100,000 files in 1,000 folders"), {10, 99, 100}, o.rounds,
                   1.5);
    // Moves of a million entries, to another file system.
    if (Wanted(o, QStringLiteral("move"))) {
        CrossFileSystemMove(o, data, QStringLiteral("move to another file system: 1,000,000 files in 1,000 folders"),
                            [](const QString& top) { MakeTree(top, {1000, 0, 1000}); },
                            QStringLiteral("/dossier 999/fichier 999.txt"), 1, 64);
        QString deepest = QStringLiteral("/second");
        for (int l = 1; l <= 20; ++l)
            deepest += QStringLiteral("/niveau %1").arg(l);
        CrossFileSystemMove(o, data,
                            QStringLiteral("move to another file system: 100,000 files of two names at depth 20"),
                            MakeLinkedTree, deepest + QStringLiteral("/dossier 99/fichier 999.txt"), 1, 64);
    }
    // Minutes a side: only when asked for by name, one round after a small
    // warm-up.
    if (o.only.contains(QStringLiteral("delete-large")))
        FolderDelete(o, data, QStringLiteral("folder delete: 100,000 files in 1,000 folders"), {10, 99, 100},
                     {1, 9, 100}, 1, 1.5);
    // Early too, for its peak memory: before the other rows fill lists and views.
    if (!manyPhotos.isEmpty())
        HugeContactSheet(o, manyPhotos, kManyPhotos);
    if (!largePngs.isEmpty())
        LargePngSheet(o, largePngs, emptyFolder, kLargePngs);
    if (!interlaced.isEmpty())
        AbandonedContactSheet(o, interlaced, kInterlaced, fewPhotos, kFewPhotos);
    if (!largePhoto.isEmpty())
        PhotoPreview(o, largePhoto);
    for (const auto& [size, folder] : listings) {
        UseAppFolder(app);
        Listing(o, folder, size.n,
                QStringLiteral("folder listing, %L1 mixed entries (rows, icons, colours shown)").arg(size.n),
                size.inTable, 3);
    }
    for (const auto& [size, folder] : searches)
        Search(o, folder, size.n,
               QStringLiteral("archive search, %L1 lines, ~1,000 hits (report coloured, shown)").arg(size.n),
               size.inTable, 3);
    LargeArchiveSearch(o, data, resources);
    if (!archiveTree.isEmpty())
        ArchiveWriter(o, data, resources, archiveTree, qint64(kArchiveFolders) * 1000);
    UseAppFolder(app);
    // The 4 GiB file first, so that its memory row counts what the views
    // take, not memory the 16 MB file's views took and gave back.
    if (hugeWanted)
        HugeByteViews(o, huge);
    if (bytesWanted)
        ByteViews(o, binary, kBytes);
    if (!photos.isEmpty())
        ContactSheet(o, photos, kPhotos);
    if (Wanted(o, QStringLiteral("start-up")) && !o.program.isEmpty() && !o.display.isEmpty())
        StartUp(o);

    std::printf("\n");
    PrintTable();
    PrintMemory();
    if (!gGrowth.empty())
        PrintGrowth();
    std::fflush(stdout);

    Window().Close();
    fw::SetScreenForTesting(std::nullopt);
    return 0;
}

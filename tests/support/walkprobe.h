#pragma once

// Acts of a walk through a tree run as the ordinary user "nobody", in a
// process of its own (PELLUCINE_WALK_PROBE), on a tree holding folders that
// user may not enter; and what cp -R and rm -r make of the same tree.

#include "support/hangbound.h"
#include "support/processes.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <optional>

#include <gtest/gtest.h>

#include <signal.h>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

struct ProcessRun {
    int status = -1;
    QStringList lines; // what it wrote out
};

// Runs `program` as nobody, in `folder` when given; none when this process
// cannot (only root can). One that does not end within `hangMs` fails the
// test and is ended, with everything it started: its status is then -1.
inline std::optional<ProcessRun> RunAsNobody(const QString& program, const QStringList& arguments,
                                             const QString& folder = QString(), int hangMs = kHangMs)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (::geteuid() != 0 || !AsUnprivilegedUser::Ids(uid, gid))
        return std::nullopt;
    QProcess run;
    if (!folder.isEmpty())
        run.setWorkingDirectory(folder);
    run.start(QStringLiteral("runuser"), QStringList{"-u", "nobody", "--", program} + arguments);
    if (!run.waitForStarted(kHangMs))
        return std::nullopt;
    ProcessRun result;
    if (!run.waitForFinished(hangMs)) {
        ADD_FAILURE() << program.toStdString() << " did not end within " << hangMs << " ms";
        for (const pid_t pid : Descendants(pid_t(run.processId())))
            ::kill(pid, SIGKILL);
        run.kill();
        run.waitForFinished(kHangMs);
        return result;
    }
    if (run.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " crashed";
        return result;
    }
    result.status = run.exitCode();
    result.lines = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return result;
}

#ifdef PELLUCINE_WALK_PROBE
// One act of the walk (walk_probe.cpp) as nobody, in `folder` when given.
inline std::optional<ProcessRun> WalkAsNobody(const QStringList& arguments, const QString& folder = QString())
{
    return RunAsNobody(QStringLiteral(PELLUCINE_WALK_PROBE), arguments, folder);
}
#endif

inline bool GiveToNobody(const QString& path)
{
    uid_t uid = 0;
    gid_t gid = 0;
    return AsUnprivilegedUser::Ids(uid, gid) && ::lchown(Native(path).constData(), uid, gid) == 0;
}

// A tree at `top` (in a folder `dir`, opened for others) that nobody owns:
// "s01/f" to "s20/f", and three folders of root's that nobody may not go
// into: "e000" (empty, mode 000), "m644/x" (a folder nobody may list but
// not enter) and "m700/x". False when it could not be made.
inline bool MakeTreeWithClosedFolders(const TempDir& dir, const QString& top)
{
    OpenForOthers(dir.path());
    const QString t = dir.filePath(top);
    if (!QDir().mkpath(t) || !GiveToNobody(t))
        return false;
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString sub = top + "/" + name;
        dir.writeFile(sub + "/f", name.toUtf8());
        if (!GiveToNobody(dir.filePath(sub)) || !GiveToNobody(dir.filePath(sub + "/f")))
            return false;
    }
    dir.makeDir(top + "/e000");
    dir.writeFile(top + "/m644/x", "x");
    dir.writeFile(top + "/m700/x", "x");
    return ::chmod(Native(t + "/e000").constData(), 0) == 0 && ::chmod(Native(t + "/m644").constData(), 0644) == 0
        && ::chmod(Native(t + "/m700").constData(), 0700) == 0;
}

} // namespace testsupport

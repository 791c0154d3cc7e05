#pragma once

// The trees of the attacks on the command menu: "shared" is another user's
// folder, "decoy" what they link in its place (standing for "/"), "mine" the
// user's own; both of theirs hold the same names.

#include "support/tempdir.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace attacktrees {

// The trees, and `theirFolders` (paths under the trees' folder) made too.
inline void Make(const testsupport::TempDir& dir, const QStringList& theirFolders = {})
{
    for (const QString& top : {QString("shared"), QString("decoy")}) {
        dir.writeFile(top + "/f.txt", top.toUtf8());
        dir.writeFile(top + "/tree/a", top.toUtf8());
        dir.writeFile(top + "/tree/sub/b", top.toUtf8());
        dir.writeFile(top + "/inbox/keep", top.toUtf8());
    }
    dir.writeFile("mine/m.txt", "mine");
    dir.writeFile("mine/mtree/c", "mine");
    dir.writeFile("mine/mtree/sub/d", "mine");
    dir.makeDir("mine/dest");
    dir.writeFile("secret", "secret");
    for (const QString& folder : theirFolders)
        dir.makeDir(folder);
}

// A row of the menu on a source and, for a move or a copy, a destination,
// both under the trees' folder.
struct Attack {
    const char* label;
    int row;
    const char* source;
    const char* destination; // "" for none
};

// Every row that changes the disk, each way between the user's folder and
// the other user's.
inline const Attack kAttacks[] = {
    {"delete file", 3, "shared/f.txt", ""},
    {"delete folder", 4, "shared/tree/", ""},
    {"move out", 5, "shared/f.txt", "mine/dest/"},
    {"move in", 5, "mine/m.txt", "shared/inbox/"},
    {"copy out", 6, "shared/f.txt", "mine/dest/"},
    {"copy in", 6, "mine/m.txt", "shared/inbox/"},
    {"copy of a folder in", 6, "mine/mtree/", "shared/inbox/"},
};

// Another user's rename loop: takes turns at `name` with a link to `to`,
// each swap one atomic exchange of the two names, so that the name always
// stands for one or the other, from the moment `name` appears until stopped;
// always ends with the item back in place.
class RenameLoop {
public:
    RenameLoop(const QString& name, const QString& to)
        : name_(testsupport::Native(name)), link_(testsupport::Native(name + ".link"))
    {
        EXPECT_EQ(::symlink(testsupport::Native(to).constData(), link_.constData()), 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~RenameLoop()
    {
        stop_ = true;
        thread_.join();
        ::unlink(link_.constData());
    }
    RenameLoop(const RenameLoop&) = delete;
    RenameLoop& operator=(const RenameLoop&) = delete;

private:
    void Run()
    {
        bool swapped = false;
        while (!stop_ || swapped) {
            if (::renameat2(AT_FDCWD, name_.constData(), AT_FDCWD, link_.constData(), RENAME_EXCHANGE) == 0)
                swapped = !swapped;
            else if (errno == ENOENT && swapped)
                break; // the item itself went (deleted, moved): nothing left to swap back
        }
    }
    const QByteArray name_, link_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace attacktrees

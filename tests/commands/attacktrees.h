#pragma once

// The trees of the attacks on the command menu: "shared" is another user's
// folder, "decoy" what they link in its place (standing for "/"), "mine" the
// user's own; both of theirs hold the same names.

#include "support/tempdir.h"

namespace attacktrees {

inline void Make(const testsupport::TempDir& dir)
{
    for (const QString& top : {QString("shared"), QString("decoy")}) {
        dir.writeFile(top + "/f.txt", top.toUtf8());
        dir.writeFile(top + "/tree/a", top.toUtf8());
        dir.writeFile(top + "/tree/sub/b", top.toUtf8());
        dir.writeFile(top + "/inbox/keep", top.toUtf8());
    }
    dir.writeFile("mine/m.txt", "mine");
    dir.writeFile("mine/mtree/c", "mine");
    dir.makeDir("mine/dest");
    dir.writeFile("secret", "secret");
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

} // namespace attacktrees

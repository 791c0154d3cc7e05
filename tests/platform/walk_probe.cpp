// One act of a walk through a tree, in a process of its own, for tests that
// start it as an ordinary user (runuser), so that permissions hold as they
// do for that user: a process that changes its user in place can no longer
// reach its own descriptors through /proc, and this one can.
//   walk_probe copy SOURCE INTO NAME
//   walk_probe move FROM NAME TO TONAME
//   walk_probe remove FOLDER NAME
//   walk_probe delete FOLDER/      each folder whose listing failed is
//                                  written out as "failed: FOLDER"
// Its status is 0 for an act done whole, else 1; the delete's is its own.

#include "browser/listingrules.h"
#include "commands/folderdelete.h"
#include "framework/shell.h"
#include "platform/helditem.h"
#include "platform/treecopy.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

using platform::HeldItem;

HeldItem Held(const char* path, bool followLink)
{
    return HeldItem::AtPath(QByteArray(path), followLink);
}

// The folder lists' own listing, through the folder held.
QString List(const QString& folder, const HeldItem& held)
{
    fw::Shell sh;
    if (held.IsFolder())
        sh.Lend({held.Fd()});
    sh.Execute(browser::ListingCommand(held.IsFolder() ? platform::LentPath(0) : folder, false));
    if (sh.ErrorCode() != 0) {
        std::printf("failed: %s\n", QFile::encodeName(folder).constData());
        return QString();
    }
    return sh.Result();
}

int Act(int argc, char** argv)
{
    const auto is = [&](const char* act, int count) { return argc == count + 2 && std::strcmp(argv[1], act) == 0; };
    if (is("copy", 3))
        return platform::CopyItem(Held(argv[2], false), Held(argv[3], true), argv[4], {}) ? 0 : 1;
    if (is("move", 4)) {
        const HeldItem from = Held(argv[2], true);
        const HeldItem item = HeldItem::At(from.Fd(), argv[3], false);
        return platform::MoveItem(from, argv[3], item.Identity(), Held(argv[4], true), argv[5]) ? 0 : 1;
    }
    if (is("remove", 2)) {
        const HeldItem folder = Held(argv[2], true);
        const HeldItem item = HeldItem::At(folder.Fd(), argv[3], false);
        return platform::RemoveItem(folder, argv[3], item.Identity()) ? 0 : 1;
    }
    if (is("delete", 1))
        return commands::DeleteFolderTree(QFile::decodeName(argv[2]), List);
    std::fprintf(stderr, "walk_probe: unknown act\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = Act(argc, argv);
    std::fflush(stdout);
    return status;
}

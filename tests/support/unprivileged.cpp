/*
 * Switches this process to the ids of the user nobody while keeping root as the saved id, and
 * switches back in the destructor.
 */
#include "support/unprivileged.h"

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool AsUnprivilegedUser::Ids(uid_t& uid, gid_t& gid)
{
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return false;
    uid = pw->pw_uid;
    gid = pw->pw_gid;
    return true;
}

AsUnprivilegedUser::AsUnprivilegedUser()
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (::geteuid() != 0 || !Ids(uid, gid))
        return;
    // Keeps root's supplementary groups, so that both a failed switch and the destructor can
    // restore them.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        groups_.resize(size_t(count));
        ::getgroups(count, groups_.data());
    }
    // Groups first, while still allowed to change them.
    if (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, 0) != 0)
        return;
    // If the user id cannot change, the group change is undone, so the process stays root in full.
    if (::setresuid(uid, uid, 0) != 0) {
        ::setresgid(0, 0, 0);
        ::setgroups(groups_.size(), groups_.data());
        return;
    }
    switched_ = true;
}

AsUnprivilegedUser::~AsUnprivilegedUser()
{
    if (!switched_)
        return;
    // Back to root first: only root may set the groups again.
    if (::setresuid(0, 0, 0) == 0) {
        ::setresgid(0, 0, 0);
        ::setgroups(groups_.size(), groups_.data());
    }
}

void OpenForOthers(const QString& folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

} // namespace testsupport

#pragma once

// Runs a stretch of a test as the unprivileged user "nobody", so that
// permissions hold as they do for an ordinary user (CI runs as root, and root
// may write anywhere). Only root can switch; available() says whether it did.
// Real, effective and group ids all change, so a shell started meanwhile runs
// wholly as nobody; the saved id stays root's, and leaving the scope switches
// back.

#include <QString>

#include <sys/types.h>

#include <vector>

namespace testsupport {

class AsUnprivilegedUser {
public:
    AsUnprivilegedUser();
    ~AsUnprivilegedUser();
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    bool available() const { return switched_; }

    // The ids of "nobody" (for chown in a fixture); false when there is none.
    static bool Ids(uid_t& uid, gid_t& gid);

private:
    bool switched_ = false;
    std::vector<gid_t> groups_;
};

// Lets every user pass through a test's folder (its temporary folders are
// private to their owner).
void OpenForOthers(const QString& folder);

} // namespace testsupport

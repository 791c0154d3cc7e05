#pragma once

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace testsupport {

// While it lives, this thread reaches files as the user "nobody" would. Root
// reads and writes whatever the permissions say, so a test that shows a
// read-only folder or an unreadable file gives up root's file access for the
// time (setfsuid); commands that the thread starts still run as root. For
// any other user it changes nothing: the permissions already hold. The thread
// keeps root's groups, so a test gives the group what it gives the others.
class FileAccessAsNobody {
public:
    FileAccessAsNobody()
    {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        previous_ = ::setfsuid(nobody ? nobody->pw_uid : 65534);
        active_ = true;
    }
    ~FileAccessAsNobody()
    {
        if (active_)
            ::setfsuid(previous_);
    }
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

private:
    int previous_ = 0;
    bool active_ = false;
};

} // namespace testsupport

/*
 * Tests for platform::OpenRegularFile, which takes a folder descriptor (or AT_FDCWD), a path and a
 * follow flag, and returns a descriptor only when the path is a regular file. The first test runs
 * a table of names through it, reads back the file's bytes and checks close-on-exec, then repeats
 * the check relative to a held folder. The second uses an OpenWatch on a FIFO and, where one can
 * be made, a device node to show that neither is ever opened, whether named directly or through a
 * link.
 */
#include "platform/files.h"

#include "support/openwatch.h"
#include "support/tempdir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::Native;
using testsupport::ReadBytes;


TEST(OpenRegularFile, OnlyRegularFilesAreOpenedAndLinksFollowedOnlyWhenAsked)
{
    testsupport::TempDir dir;
    dir.writeFile("plain", "bytes");
    ASSERT_EQ(::symlink("plain", Native(dir.filePath("link")).constData()), 0);
    ASSERT_EQ(::mkfifo(Native(dir.filePath("fifo")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", Native(dir.filePath("link-to-fifo")).constData()), 0);
    ASSERT_EQ(::symlink("/dev/null", Native(dir.filePath("link-to-device")).constData()), 0);
    dir.makeDir("folder");

    struct Case {
        const char* name;
        bool follow;
        bool opens;
    };
    // "link" fails when not followed because the link itself is no regular file; followed, it
    // reaches "plain". The other names (FIFO, device, folder, missing) fail even when followed.
    const Case cases[] = {
        {"plain", false, true},         {"plain", true, true},
        {"link", false, false},         {"link", true, true},
        {"fifo", true, false},          {"link-to-fifo", true, false},
        {"link-to-device", true, false}, {"folder", true, false},
        {"missing", true, false},
    };
    for (const Case& c : cases) {
        const int fd = platform::OpenRegularFile(AT_FDCWD, Native(dir.filePath(c.name)), c.follow);
        EXPECT_EQ(fd >= 0, c.opens) << c.name << " follow " << c.follow;
        if (fd < 0)
            continue;
        char buffer[8] = {};
        // Every case that opens leads to "plain", so exactly the five bytes written as "bytes"
        // come back.
        EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5) << c.name;
        // A returned descriptor must carry close-on-exec, so commands run later do not inherit it.
        EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ::close(fd);
    }

    // Inside a held folder too.
    const int folder = ::open(Native(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const int fd = platform::OpenRegularFile(folder, "plain", false);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(platform::OpenRegularFile(folder, "link", false), -1);
    // Through a held folder, a link not followed fails with ELOOP rather than opening what it
    // leads to.
    EXPECT_EQ(errno, ELOOP);
    ::close(folder);
}

TEST(OpenRegularFile, NeverOpensADeviceOrAFifoEvenThroughALink)
{
    testsupport::TempDir dir;
    const QByteArray fifo = Native(dir.filePath("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // A device node of our own where we may make one (root); the FIFO always.
    const QByteArray device = Native(dir.filePath("device"));
    const bool haveDevice = testsupport::MakeDeviceNode(device);
    ASSERT_EQ(::symlink("fifo", Native(dir.filePath("a")).constData()), 0);
    ASSERT_EQ(::symlink("device", Native(dir.filePath("b")).constData()), 0);

    for (const QByteArray& target : {fifo, device}) {
        // Without a device node, as when not root, only the FIFO and its link are checked.
        if (target == device && !haveDevice)
            continue;
        testsupport::OpenWatch watch(target);
        ASSERT_TRUE(watch.Valid());
        const QByteArray link = Native(dir.filePath(target == fifo ? "a" : "b"));
        for (const QByteArray& path : {target, link})
            EXPECT_EQ(platform::OpenRegularFile(AT_FDCWD, path, true), -1) << path.constData();
        EXPECT_FALSE(watch.Opened()) << target.constData();
    }
}

} // namespace

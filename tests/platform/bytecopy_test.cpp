// A copy whose kernel copy says it copied nothing of a file that holds bytes
// (as some kernels say of files of /proc and /sys) reads and writes them
// itself. The kernel's copy is stood in for here: the executable's own
// copy_file_range comes before the C library's.

#include "platform/treecopy.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> copiesNothing{false};
std::atomic<int> calls{0};

} // namespace

extern "C" ssize_t copy_file_range(int in, off_t* inAt, int out, off_t* outAt, size_t length, unsigned flags)
{
    ++calls;
    if (copiesNothing)
        return 0;
    return ::syscall(SYS_copy_file_range, in, inAt, out, outAt, length, flags);
}

TEST(ByteCopy, AKernelCopyOfNothingFallsBackToReadAndWrite)
{
    testsupport::TempDir dir;
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += char('a' + i % 26);
    dir.writeFile("src/f", bytes);
    const platform::HeldItem into = platform::HeldItem::AtPath(testsupport::Native(dir.path()), true);

    for (const bool nothing : {false, true}) {
        SCOPED_TRACE(nothing ? "the kernel copies nothing" : "the kernel copies");
        copiesNothing = nothing;
        calls = 0;
        const QString name = nothing ? "by hand" : "by kernel";
        ASSERT_TRUE(platform::CopyItem(platform::HeldItem::AtPath(testsupport::Native(dir.filePath("src")), false),
                                       into, testsupport::Native(name), {}));
        EXPECT_GT(calls.load(), 0);
        EXPECT_EQ(testsupport::ReadBytes(dir.filePath(name + "/f")), bytes);
    }
    copiesNothing = false;
}

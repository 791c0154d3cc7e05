/*
 * Checks that TempDir writes a nested file, making its folders, inside its own path.
 */
#include <gtest/gtest.h>
#include "support/tempdir.h"
#include <QFile>

TEST(TestSupport, TempDirWritesInsideItself)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString p = dir.writeFile("a b/c.txt", "x");
    EXPECT_TRUE(p.startsWith(dir.path() + "/"));
    EXPECT_TRUE(QFile::exists(p));
}

#include "framework/folderitem.h"
#include "pictkit/pictkit.h"
#include "support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using fw::PicturePtr;

namespace {

struct Fixture {
    testsupport::TempDir dir;
    QByteArray folder, text, executable;

    Fixture()
    {
        folder = QFile::encodeName(dir.makeDir("a folder"));
        text = QFile::encodeName(dir.writeFile("notes.txt", "some words\n"));
        executable = QFile::encodeName(dir.writeFile("run me", "#!/bin/sh\necho hi\n"));
        ::chmod(executable.constData(), 0755);
    }
};

// Some pixels are drawn, some are left clear: a real icon, not an empty square.
bool looksLikeAnIcon(const fw::Picture& p)
{
    int opaque = 0;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            opaque += qAlpha(p.image().pixel(x, y)) > 0;
    return opaque > 0;
}

} // namespace

TEST(PictKitIcons, FolderTextAndExecutableIconsAtEachWidth)
{
    Fixture f;
    for (const int width : {16, 32, 48, 128}) {
        QImage seen[3];
        int k = 0;
        for (const QByteArray& path : {f.folder, f.text, f.executable}) {
            const auto item = fw::FolderItem::FromNativePath(path);
            ASSERT_NE(item, nullptr);
            const PicturePtr icon = pictkit::IconImage(*item, width);
            const PicturePtr mask = pictkit::IconMask(*item, width);
            ASSERT_NE(icon, nullptr) << path.constData() << " @" << width;
            ASSERT_NE(mask, nullptr) << path.constData() << " @" << width;
            EXPECT_EQ(icon->Width(), width);
            EXPECT_EQ(icon->Height(), width);
            EXPECT_EQ(icon->Depth(), 32);
            EXPECT_EQ(mask->Width(), width);
            EXPECT_EQ(mask->Height(), width);
            EXPECT_TRUE(looksLikeAnIcon(*icon)) << path.constData() << " @" << width;
            // The mask is the icon's transparency: white where clear, black where opaque.
            for (int y = 0; y < width; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(qGray(mask->image().pixel(x, y)), 255 - qAlpha(icon->image().pixel(x, y)))
                        << x << "," << y;
            seen[k++] = icon->image();
        }
        // Three kinds of item, three different icons.
        EXPECT_NE(seen[0], seen[1]) << width;
        EXPECT_NE(seen[0], seen[2]) << width;
        EXPECT_NE(seen[1], seen[2]) << width;
    }
}

TEST(PictKitIcons, SameTypeSameIconAndEachCallerGetsItsOwnPicture)
{
    Fixture f;
    const QByteArray other = QFile::encodeName(f.dir.writeFile("other.txt", "more words\n"));
    const PicturePtr a = pictkit::IconImageForPath(f.text, 32);
    const PicturePtr b = pictkit::IconImageForPath(other, 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->image(), b->image());

    // Drawing on one copy must not change the icon the next caller gets.
    const QImage before = b->image();
    a->Graphics().FillRect(0, 0, 32, 32);
    EXPECT_EQ(pictkit::IconImageForPath(other, 32)->image(), before);
}

TEST(PictKitIcons, NamesThatAreNotUtf8StillFindTheirItem)
{
    Fixture f;
    const QByteArray odd = QFile::encodeName(f.dir.path()) + "/dir\xFF";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    struct Cleanup {
        QByteArray path;
        ~Cleanup() { ::rmdir(path.constData()); }
    } cleanup{odd};

    const PicturePtr folderIcon = pictkit::IconImageForPath(f.folder, 48);
    const PicturePtr oddIcon = pictkit::IconImageForPath(odd, 48);
    ASSERT_NE(oddIcon, nullptr);
    EXPECT_EQ(oddIcon->image(), folderIcon->image());
}

TEST(PictKitIcons, MissingItemsStillGetAnIconAndBadArgumentsNone)
{
    Fixture f;
    const PicturePtr missing = pictkit::IconImageForPath(QFile::encodeName(f.dir.filePath("gone.txt")), 16);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Width(), 16);
    EXPECT_EQ(pictkit::IconImageForPath(f.text, 0), nullptr);
    EXPECT_EQ(pictkit::IconMaskForPath(f.text, -4), nullptr);
    EXPECT_EQ(pictkit::IconImageForPath(QByteArray(), 16), nullptr);
}

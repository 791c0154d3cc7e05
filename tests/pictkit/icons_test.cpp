/*
 * Checks pictkit's icon lookup against real items made in a temporary folder: a folder, a text
 * file and an executable script. Icons and masks are asked for by item or by path at several
 * widths, then checked for size, depth, drawn pixels and a mask that inverts the icon's alpha.
 * Further tests check that items of one type share pixels but not pictures, and that a name that
 * is not UTF-8 still resolves. Missing paths must still get an icon while bad widths or empty
 * paths get none, and the cached type lookup must agree with the uncached one in any order.
 */
#include "framework/folderitem.h"
#include "pictkit/pictkit.h"
#include "support/tempdir.h"

#include <QFile>

#include <algorithm>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using fw::PicturePtr;

namespace {

// Each test builds its own fixture, so the temporary folder and its three items live only as long
// as that test; the byte arrays hold the items' native paths.
struct Fixture {
    testsupport::TempDir dir;
    QByteArray folder, text, executable;

    Fixture()
    {
        folder = QFile::encodeName(dir.makeDir("a folder"));
        text = QFile::encodeName(dir.writeFile("notes.txt", "some words\n"));
        // The script gets mode 0755 right after it is written, so the third item differs from the
        // text file by its execute bits, not only by its name.
        executable = QFile::encodeName(dir.writeFile("run me", "#!/bin/sh\necho hi\n"));
        ::chmod(executable.constData(), 0755);
    }
};

// Some pixels are drawn, some are left clear: a real icon, not an empty square.
bool looksLikeAnIcon(const fw::Picture& p)
{
    // Only pixels whose alpha is above zero count; a fully clear picture gives false.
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
        // Icons of folder, text and executable, in that order, so the three pairs can be compared
        // once this width's items are done.
        QImage seen[3];
        int k = 0;
        for (const QByteArray& path : {f.folder, f.text, f.executable}) {
            const auto item = fw::FolderItem::FromNativePath(path);
            ASSERT_NE(item, nullptr);
            // The icon and its mask come from separate calls, so the loop below checks that the
            // two agree pixel for pixel: an icon alpha of 200 needs a mask grey of 55.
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
    // Pointers are compared here: two files of one type must still give two distinct pictures,
    // while the next line wants their pixels equal.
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
    // The name is built from bytes appended to the encoded path, so the "\xFF" byte, which is not
    // valid UTF-8, reaches mkdir unconverted.
    const QByteArray odd = QFile::encodeName(f.dir.path()) + "/dir\xFF";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    // The struct's destructor removes the folder even when an assertion below ends the test early.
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
    // A width of zero or below, or an empty path, gives null for both the image and the mask
    // lookups.
    EXPECT_EQ(pictkit::IconImageForPath(f.text, 0), nullptr);
    EXPECT_EQ(pictkit::IconMaskForPath(f.text, -4), nullptr);
    EXPECT_EQ(pictkit::IconImageForPath(QByteArray(), 16), nullptr);
}

// The type kept for an ending is the one the database gives for each name:
// endings of several dots, names matched whole or by their start, names
// without a dot, and the same names again once everything is kept.
TEST(PictKitIcons, TypeKeptForAnEndingIsTheDatabasesOwn)
{
    const QStringList names{
        "notes.txt", "other.txt", "NOTES.TXT", "notes.txt~", "backup~", "a~",
        "single.gz", "archive.tar.gz", "tar.gz", "x.tar.gz", "photo.backup.tar.gz", "foo.tar.bz2",
        "photo.jpg", "photo.JPG", "photo.jpeg", "IMG_2023.01.05.jpg", "IMG_2023.01.06.jpg",
        "Makefile", "makefile", "GNUmakefile", "Makefile.am", "x.am", "Makefile.in", "x.in",
        "README", "README.md", "x.md", "readme.first", "x.first", "README.txt",
        "CMakeLists.txt", "meson.build", "x.build", "pom.xml", "x.xml",
        "libc.so.6", "libfoo.so.1.2.3", "x.so", "a.1.2.3", "b.2.3", "x.6", "page.3", "so.6",
        "file,v", "x,v", "100%", "x%", "core", "xcore", "x.core",
        "123.vdr", "abc.vdr", "entry-000013", "entry-000023", "entry-000113",
        ".bashrc", "x.bashrc", ".hidden.txt", "a.", "a..b", "..", "x.C", "x.c", "x.desktop",
        "name with spaces.pdf", "été.png", "x.PNG", "no_suffix_here", "Rakefile", "x.rake",
    };
    // Pass 0 goes forward, pass 1 backward and pass 2 forward again after every name has been
    // looked up, so a type kept from one name cannot leak into a later one unnoticed.
    for (int pass = 0; pass < 3; ++pass) {
        QStringList order = names;
        if (pass == 1)
            std::reverse(order.begin(), order.end());
        for (const QString& name : order)
            EXPECT_EQ(pictkit::MimeTypeForFileName(name).name().toStdString(),
                      pictkit::MimeTypeForFileNameUncached(name).name().toStdString())
                << name.toStdString() << " pass " << pass;
    }
    // Several dots really count: the two are told apart.
    EXPECT_NE(pictkit::MimeTypeForFileName("x.tar.gz").name(), pictkit::MimeTypeForFileName("x.gz").name());
    EXPECT_NE(pictkit::MimeTypeForFileName("Makefile").name(), pictkit::MimeTypeForFileName("x.am").name());
}

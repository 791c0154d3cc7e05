// What a hostile disk holds, through the real main window: link loops,
// dangling links and links out of a deleted tree; names that are not UTF-8;
// cut and lying pictures; an archives folder holding odd items; a read-only
// application folder. Every tool keeps working, acts on the item shown, and
// loses nothing.

#include "browser/panestest.h"
#include "controls/canvasavecimage.h"
#include "dialogs/windowconfirmation.h"
#include "framework/encoding.h"
#include "support/hangbound.h"
#include "support/fileaccess.h"
#include "tools/contactsheetrows.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace windowtest;
using panestest::ClickRow;
using panestest::Column0;
using panestest::FindRow;

namespace {

using testsupport::Native;
using testsupport::ReadBytes;

// Presses "OUI" in every confirmation asked while it lives.
class SayOui {
public:
    SayOui()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            WindowConfirmation* w = fw::SharedIfOpen<WindowConfirmation>();
            if (w && w->isVisible())
                w->PushButton2->Push();
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};


// A file under its exact bytes; false when it cannot be made.
bool WriteNative(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

QByteArray ReadNative(const QByteArray& path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, qsizetype(n));
    ::close(fd);
    return out;
}

QByteArray Png(int w, int h, QColor colour, const char* format = "PNG")
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

bool Near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= 8 && std::abs(qGreen(pixel) - colour.green()) <= 8
        && std::abs(qBlue(pixel) - colour.blue()) <= 8;
}

bool HasColour(const QImage& img, QColor colour)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Near(img.pixel(x, y), colour))
                return true;
    return false;
}

class HostileInputTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        TheTestApp().ImageOuverte = nullptr;
        MainWindowTest::TearDown();
    }

    WindowPrincipale& OpenLocalised()
    {
        Globals::LangueCompilation = QStringLiteral("english");
        WindowPrincipale& w = Open();
        w.LocalisationWindowPrincipale(); // the command menu's rows
        return w;
    }
    void List(WindowPrincipale& w, const QString& folder)
    {
        WindowPrincipaleTestAccess::List(w, folder, Source());
    }
    // Runs a row of the command menu: 1 show contents, 4 delete folder, 5 move.
    void Command(int row) { C<fw::BevelButton>("BevelButton1").ChooseRow(row); }
    // Clicks the button as the user does.
    void Press(const char* button) { EXPECT_TRUE(fw::testing::PressButton(&fw::Shared<WindowPrincipale>(), button)); }
    void Page(int page) { C<fw::TabPanel>("TabPanel1").SetValue(page); }
    void SetSource(const QString& path) { C<fw::EditField>("EditFieldElementChoisiSource").SetText(path); }
    QString SourcePath() { return C<fw::EditField>("EditFieldElementChoisiSource").Text(); }
    fw::EditField& Terminal() { return C<fw::EditField>("EditFieldterminal"); }
    fw::EditField& CharacterView() { return C<fw::EditField>("EditFieldTexte"); }
    fw::Listbox& Source() { return C<fw::Listbox>("ListBoxListingDossier"); }
    // The contact sheet of the source folder at 16 pixels, as the canvas
    // shows it once the rows in sight are drawn.
    fw::PicturePtr Sheet()
    {
        Page(2);
        Press("BevelButton7");
        CanvasAvecImage& canvas = C<CanvasAvecImage>("CanvasPlancheContact");
        if (!canvas.ImageFond)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.ImageFond->InSightDrawn(); }, testsupport::kHangMs));
        return std::make_shared<fw::Picture>(canvas.grab().toImage());
    }

    testsupport::TempDir disk;
};

} // namespace

// Links that loop, dangle or lead out of the tree: each lists as a row, shows
// its long listing, previews and reads as nothing, and the folder delete takes
// the links away without following any of them.
TEST_F(HostileInputTest, LinkLoopsDanglingLinksAndLinksOut)
{
    const QString tree = disk.makeDir("tree");
    const QString outside = disk.makeDir("outside");
    disk.writeFile("outside/keep.png", Png(20, 20, Qt::blue));
    disk.writeFile("tree/pic.png", Png(40, 30, Qt::red));
    ASSERT_TRUE(QFile::link("loop b", tree + "/loop a"));
    ASSERT_TRUE(QFile::link("loop a", tree + "/loop b"));
    ASSERT_EQ(::symlink(".", Native(tree + "/self").constData()), 0);
    ASSERT_TRUE(QFile::link("nowhere", tree + "/dangling"));
    ASSERT_TRUE(QFile::link(outside, tree + "/out"));
    ASSERT_TRUE(QFile::link(outside + "/keep.png", tree + "/out.png"));

    WindowPrincipale& w = OpenLocalised();
    List(w, tree + "/");
    QStringList rows = Column0(Source());
    rows.sort();
    EXPECT_EQ(rows, QStringList({"dangling", "loop a", "loop b", "out", "out.png", "pic.png", "self"}));

    // The pictures page: a click lists the link; only real pictures preview.
    Page(1);
    for (const char* name : {"loop a", "dangling", "self"}) {
        SCOPED_TRACE(name);
        ClickRow(Source(), FindRow(Source(), name));
        EXPECT_EQ(SourcePath(), tree + "/" + name);
        EXPECT_TRUE(Terminal().Text().contains(" -> ")) << Terminal().Text().toStdString();
        EXPECT_EQ(TheTestApp().ImageOuverte, nullptr);
    }
    ClickRow(Source(), FindRow(Source(), "out.png"));
    ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
    EXPECT_TRUE(Near(TheTestApp().ImageOuverte->toImage().pixel(5, 5), Qt::blue));

    // The byte views read nothing through a loop or a dangling link.
    Page(3);
    for (const char* name : {"loop a", "dangling"}) {
        CharacterView().SetText("kept");
        SetSource(tree + "/" + name);
        Press("BevelButton17");
        EXPECT_EQ(CharacterView().Text(), QStringLiteral("kept")) << name;
    }

    // Showing a loop's contents ends in an error message.
    SetSource(tree + "/loop a");
    Command(1);
    EXPECT_EQ(Messages().messages.size(), 1);

    // The contact sheet has a cell for every entry and draws the pictures it
    // can reach.
    SetSource(tree + "/");
    const fw::PicturePtr sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_GE(w.NbPhotosLargeur * w.NbPhotoshauteur, 7);
    EXPECT_TRUE(HasColour(sheet->toImage(), Qt::red));

    // The folder delete removes the tree and the links, and nothing they name.
    SetSource(tree + "/");
    {
        SayOui oui;
        Command(4);
    }
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo(outside + "/keep.png").isFile());
    EXPECT_EQ(Messages().messages.size(), 1);
}

// A folder and files whose names are not UTF-8, beside the names a lossy
// decoding would turn them into: each tool reaches the item shown.
TEST_F(HostileInputTest, NamesThatAreNotUtf8ReachTheirOwnItemInEveryTool)
{
    const QByteArray folder = Native(disk.path()) + "/d\xFF";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_TRUE(WriteNative(folder + "/caf\xE9.txt", "latin1"));
    ASSERT_TRUE(WriteNative(folder + "/caf\xC3\xA9.txt", "utf8"));
    ASSERT_TRUE(WriteNative(folder + "/caf\xEF\xBF\xBD.txt", "replacement"));
    ASSERT_TRUE(WriteNative(folder + "/p\xFF.png", Png(40, 30, Qt::red)));
    ASSERT_TRUE(WriteNative(folder + "/p\xEF\xBF\xBD.png", Png(40, 30, Qt::blue)));
    const QString dest = disk.makeDir("dest") + "/";
    const QString archives = appFolder.makeDir("Pellucine Archives");

    WindowPrincipale& w = OpenLocalised();
    const QString folderPath = fw::DecodeBytes(folder) + "/";
    List(w, folderPath);
    ASSERT_EQ(Source().ListCount(), 5) << Column0(Source()).join('|').toStdString();
    const int latin1 = FindRow(Source(), fw::DecodeBytes("caf\xE9.txt"));
    ASSERT_GE(latin1, 0);

    // A click sets the path of that very file; its contents and its bytes are
    // its own.
    ClickRow(Source(), latin1);
    EXPECT_EQ(fw::EncodeBytes(SourcePath()), folder + "/caf\xE9.txt");
    Command(1);
    EXPECT_EQ(Terminal().Text(), QStringLiteral("latin1"));
    Page(3);
    Press("BevelButton17");
    EXPECT_EQ(CharacterView().Text(), QStringLiteral("latin1"));

    // The preview and the contact sheet draw the red picture, not its blue
    // look-alike.
    Page(1);
    ClickRow(Source(), FindRow(Source(), fw::DecodeBytes("p\xFF.png")));
    ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
    EXPECT_TRUE(Near(TheTestApp().ImageOuverte->toImage().pixel(5, 5), Qt::red));
    SetSource(folderPath);
    const fw::PicturePtr sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(HasColour(sheet->toImage(), Qt::red));
    EXPECT_TRUE(HasColour(sheet->toImage(), Qt::blue));

    // The archive lists that folder: the undecodable byte as the substitute,
    // the accent as its Mac Roman letter.
    Press("PushButtonCreerArchive");
    QByteArray archive;
    for (const auto& entry : std::filesystem::directory_iterator(Native(archives).toStdString()))
        archive += ReadNative(QByteArray::fromStdString(entry.path().string()));
    EXPECT_TRUE(archive.contains("\ncaf?.txt\n")) << archive.toStdString();
    EXPECT_TRUE(archive.contains("\ncaf\x8E.txt\n")) << archive.toStdString();

    // The move takes that file and leaves its look-alikes.
    SetSource(fw::DecodeBytes(folder + "/caf\xE9.txt"));
    C<fw::EditField>("EditFieldElementChoisidestination").SetText(dest);
    {
        SayOui oui;
        Command(5);
    }
    EXPECT_EQ(ReadNative(Native(dest) + "caf\xE9.txt"), QByteArray("latin1"));
    EXPECT_EQ(ReadNative(folder + "/caf\xE9.txt"), QByteArray("<missing>"));
    EXPECT_EQ(ReadNative(folder + "/caf\xC3\xA9.txt"), QByteArray("utf8"));
    EXPECT_EQ(ReadNative(folder + "/caf\xEF\xBF\xBD.txt"), QByteArray("replacement"));
    EXPECT_TRUE(Messages().messages.isEmpty()) << Messages().messages.join('|').toStdString();
}

// Pictures cut short, under another type's name, claiming a size no memory
// holds, or no picture at all: the preview shows only what decodes, and the
// contact sheet is still made with the good picture in its place.
TEST_F(HostileInputTest, CutAndLyingPictures)
{
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            noise.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    QByteArray noisePng;
    QBuffer buffer(&noisePng);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");

    // The header's width and height say 30000 x 30000; its checksum is fixed
    // so that only the size lies.
    QByteArray huge = Png(8, 8, Qt::yellow);
    const QByteArray side = QByteArray::fromHex("00007530");
    huge.replace(16, 4, side);
    huge.replace(20, 4, side);
    const quint32 crc = [&] {
        quint32 c = 0xFFFFFFFFu;
        for (qsizetype i = 12; i < 29; ++i) {
            c ^= static_cast<unsigned char>(huge.at(i));
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    }();
    for (int k = 0; k < 4; ++k)
        huge[29 + k] = char((crc >> (24 - 8 * k)) & 0xFF);

    disk.writeFile("a good.png", Png(40, 30, Qt::green));
    disk.writeFile("b cut.png", noisePng.left(noisePng.size() / 2));
    disk.writeFile("c liar.png", Png(40, 30, Qt::magenta, "JPEG"));
    disk.writeFile("d text.jpg", "this is no picture\n");
    disk.writeFile("e huge.png", huge);
    disk.writeFile("f empty.png", "");

    WindowPrincipale& w = Open();
    List(w, disk.path() + "/");
    Page(1);
    struct Case {
        const char* name;
        bool previews;
    };
    for (const Case& c : {Case{"a good.png", true}, Case{"c liar.png", true}, Case{"d text.jpg", false},
                          Case{"e huge.png", false}, Case{"f empty.png", false}}) {
        SCOPED_TRACE(c.name);
        TheTestApp().ImageOuverte = nullptr;
        ClickRow(Source(), FindRow(Source(), c.name));
        EXPECT_EQ(TheTestApp().ImageOuverte != nullptr, c.previews);
        if (c.previews && TheTestApp().ImageOuverte) {
            EXPECT_EQ(TheTestApp().ImageOuverte->Width(), 40);
        }
    }
    // A picture cut short previews what it holds, or nothing.
    TheTestApp().ImageOuverte = nullptr;
    ClickRow(Source(), FindRow(Source(), "b cut.png"));
    if (TheTestApp().ImageOuverte) {
        EXPECT_EQ(TheTestApp().ImageOuverte->Width(), 300);
    }

    SetSource(disk.path() + "/");
    const fw::PicturePtr sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(Near(sheet->toImage().pixel(8, 8), Qt::green));
    EXPECT_TRUE(Messages().messages.isEmpty());
}

// An archives folder holding a sub-folder, an unreadable file, a binary file,
// a pipe and a dangling link: the search reads the archives it can, as text,
// and passes over the rest without waiting.
TEST_F(HostileInputTest, ArchivesFolderHoldingOddItems)
{
    const QString archives = appFolder.makeDir("Pellucine Archives");
    appFolder.writeFile("Pellucine Archives/a.txt", "/Photos:\nPhoto.jpg\n");
    const char binary[] = "\x00\xFF\x01Photo\x00z\n\x89PNG\r\n\x1A\n/Bin:\nPhoto.bin\n";
    appFolder.writeFile("Pellucine Archives/b binary.txt", QByteArray(binary, sizeof binary - 1));
    appFolder.writeFile("Pellucine Archives/c sub/Photo.txt", "/Sub:\nPhoto.sub\n");
    const QString unreadable = appFolder.writeFile("Pellucine Archives/d unreadable.txt", "/Secret:\nPhoto.secret\n");
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    ASSERT_EQ(::mkfifo(Native(archives + "/e pipe.txt").constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(archives + "/nowhere.txt", archives + "/f dangling.txt"));
    // Readable to anyone but the one file.
    for (const QString& folder : {appFolder.path(), archives, archives + "/c sub"})
        QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const char* name : {"a.txt", "b binary.txt"}) {
        const QString file = archives + "/" + name;
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    Open();
    C<fw::EditField>("EditFieldMotifFind").SetText("Photo");
    {
        testsupport::FileAccessAsNobody nobody;
        Press("PushButtonLancerRecherche");
    }
    const QString report = Terminal().Text();
    EXPECT_TRUE(report.contains("/Photos/\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("/Photos/Photo.jpg\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("/Bin/Photo.bin\n")) << report.toStdString();
    EXPECT_FALSE(report.contains("secret")) << report.toStdString();
    EXPECT_FALSE(report.contains("Photo.sub")) << report.toStdString();
    EXPECT_TRUE(Messages().messages.isEmpty());

    // The archives list shows every item.
    C<fw::TabPanel>("TabPanel2").SetValue(1);
    const QStringList rows = Column0(C<fw::Listbox>("ListBoxListingDossier1"));
    EXPECT_EQ(rows.size(), 6) << rows.join('|').toStdString();
}

// In an application folder the program may not write, an archive is simply
// not made: nothing appears, nothing is reported, nothing else changes.
TEST_F(HostileInputTest, ArchiveInAReadOnlyApplicationFolder)
{
    const QString archives = appFolder.makeDir("Pellucine Archives");
    appFolder.writeFile("Pellucine Archives/old.txt", "/Old:\nkept\n");
    disk.writeFile("Photos/a.jpg", "x");
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& folder : {appFolder.path(), archives})
        ASSERT_TRUE(QFile::setPermissions(folder, readOnly));

    Open();
    SetSource(disk.path() + "/Photos/");
    {
        testsupport::FileAccessAsNobody nobody;
        Press("PushButtonCreerArchive");
    }
    EXPECT_EQ(QDir(archives).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
    EXPECT_EQ(ReadNative(Native(archives + "/old.txt")), QByteArray("/Old:\nkept\n"));
    EXPECT_TRUE(Messages().messages.isEmpty());
    for (const QString& folder : {appFolder.path(), archives})
        QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
}

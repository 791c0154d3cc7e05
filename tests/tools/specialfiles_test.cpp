// Devices, FIFOs and links where the readers of a chosen file look (the
// picture preview, the byte views, the archive search), through the real main
// window: nothing waits, no device or FIFO is ever opened, and each is left
// as a file that cannot be read.

#include "browser/panestest.h"
#include "controls/canvasavecimage.h"
#include "framework/folderitem.h"
#include "framework/picture.h"
#include "support/openwatch.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace windowtest;
using panestest::ClickRow;
using panestest::FindRow;

namespace {

using testsupport::Native;
using testsupport::ReadBytes;


// A red picture of 40 × 20 at `path`.
QString SavePicture(const QString& path)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

// Probes a FIFO from a thread of its own by opening its writing end without
// waiting, which succeeds only while a reader has it open or waits in open()
// for a writer. Each success is counted, and it lets such a reader go, so a
// reader that would wait without end makes the test fail instead of hang.
class FifoGuard {
public:
    explicit FifoGuard(const QByteArray& path)
        : held_(::open(path.constData(), O_PATH | O_CLOEXEC))
    {
        std::snprintf(through_, sizeof through_, "/proc/self/fd/%d", held_);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int fd = ::open(through_, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++readers_;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FifoGuard()
    {
        Stop();
        ::close(held_);
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool Valid() const { return held_ >= 0; }
    // Stops probing first: a reader that the last probe let go, and that
    // the caller may already have seen go on, is counted.
    int ReadersMet()
    {
        Stop();
        return readers_;
    }

private:
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    int held_;
    char through_[64] = {};
    std::atomic<bool> stop_{false};
    std::atomic<int> readers_{0};
    std::thread thread_;
};

// Exchanges two names from a thread of its own, as fast as it can, until it goes.
class NameSwapper {
public:
    NameSwapper(const QByteArray& a, const QByteArray& b) : a_(a), b_(b)
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                if (::renameat2(AT_FDCWD, a_.constData(), AT_FDCWD, b_.constData(), RENAME_EXCHANGE) == 0)
                    ++swaps_;
            }
        });
    }
    ~NameSwapper() { Stop(); }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int Swaps() const { return swaps_; }

private:
    QByteArray a_;
    QByteArray b_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swaps_{0};
    std::thread thread_;
};

class SpecialFilesTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        TheTestApp().ImageOuverte = nullptr;
        MainWindowTest::TearDown();
    }

    void List(WindowPrincipale& w, const QString& folder)
    {
        WindowPrincipaleTestAccess::List(w, folder, Source());
    }
    void Press(const char* button) { EXPECT_TRUE(fw::testing::PressButton(&fw::Shared<WindowPrincipale>(), button)); }
    void Page(int page) { C<fw::TabPanel>("TabPanel1").SetValue(page); }
    fw::Listbox& Source() { return C<fw::Listbox>("ListBoxListingDossier"); }
    QString SourcePath() { return C<fw::EditField>("EditFieldElementChoisiSource").Text(); }
    fw::EditField& Terminal() { return C<fw::EditField>("EditFieldterminal"); }

    // In `folder`: "device" (a node of the test's own where root may make
    // one, else none), "to device" (a link to it, else to /dev/null), "fifo"
    // and "to fifo"; the names made. A watch goes to *watches for each target
    // only this test opens (not /dev/null), and a guard to the FIFO.
    QStringList MakeSpecialItems(const QString& folder, std::vector<std::unique_ptr<testsupport::OpenWatch>>* watches,
                                 std::unique_ptr<FifoGuard>* guard)
    {
        QStringList names;
        const QByteArray device = Native(folder + "/device");
        const bool ownDevice = testsupport::MakeDeviceNode(device);
        if (ownDevice) {
            names << "device";
            watches->push_back(std::make_unique<testsupport::OpenWatch>(device));
        }
        EXPECT_EQ(::symlink(ownDevice ? "device" : "/dev/null", Native(folder + "/to device").constData()), 0);
        const QByteArray fifo = Native(folder + "/fifo");
        EXPECT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        EXPECT_EQ(::symlink("fifo", Native(folder + "/to fifo").constData()), 0);
        watches->push_back(std::make_unique<testsupport::OpenWatch>(fifo));
        *guard = std::make_unique<FifoGuard>(fifo);
        for (const auto& watch : *watches)
            EXPECT_TRUE(watch->Valid());
        EXPECT_TRUE((*guard)->Valid());
        return names << "to device" << "fifo" << "to fifo";
    }

    testsupport::TempDir disk;
};

} // namespace

// A device and a FIFO, each also behind a link, clicked with the pictures
// tab showing and shown in both byte views: the preview keeps the picture
// before them, the views keep their text, nothing is said, and neither the
// device nor the FIFO is ever opened.
TEST_F(SpecialFilesTest, DevicesAndFifosAreNeverOpenedByThePreviewOrTheByteViews)
{
    SavePicture(disk.filePath("pic.png"));
    std::vector<std::unique_ptr<testsupport::OpenWatch>> watches;
    std::unique_ptr<FifoGuard> guard;
    const QStringList names = MakeSpecialItems(disk.path(), &watches, &guard);

    WindowPrincipale& w = Open();
    List(w, disk.path() + "/");
    Page(1);
    ClickRow(Source(), FindRow(Source(), "pic.png"));
    const fw::PicturePtr shown = TheTestApp().ImageOuverte;
    ASSERT_NE(shown, nullptr);
    fw::Canvas& canvas = C<fw::Canvas>("Canvas1");
    const fw::PicturePtr backdrop = canvas.Backdrop();
    ASSERT_NE(backdrop, nullptr);

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The listing marks a FIFO with "|", which stays in its row.
        int row = FindRow(Source(), name);
        if (row < 0)
            row = FindRow(Source(), name + "|");
        ASSERT_GE(row, 0) << panestest::Column0(Source()).join('/').toStdString();
        Page(1);
        ClickRow(Source(), row);
        EXPECT_EQ(TheTestApp().ImageOuverte, shown);
        EXPECT_EQ(canvas.Backdrop(), backdrop);

        Page(3);
        C<fw::EditField>("EditFieldElementChoisiSource").SetText(disk.path() + "/" + name);
        C<fw::EditField>("EditFieldTexte").SetText("kept");
        C<fw::EditField>("EditFieldHexadecimal").SetText("kept too");
        Press("BevelButton17");
        Press("BevelButton18");
        EXPECT_EQ(C<fw::EditField>("EditFieldTexte").Text(), QStringLiteral("kept"));
        EXPECT_EQ(C<fw::EditField>("EditFieldHexadecimal").Text(), QStringLiteral("kept too"));
    }
    EXPECT_TRUE(Messages().messages.isEmpty()) << Messages().messages.join('|').toStdString();
    for (const auto& watch : watches)
        EXPECT_FALSE(watch->Opened());
    EXPECT_EQ(guard->ReadersMet(), 0);
}

// Another user swaps a picture's name with a FIFO's, again and again, while
// the row is clicked on the pictures tab and the item opened as a picture:
// the FIFO is never opened, so nothing ever waits for a writer, and what
// previews is the picture.
TEST_F(SpecialFilesTest, APictureSwappedWithAFifoNeverHoldsThePreview)
{
    const QByteArray picture = Native(SavePicture(disk.filePath("swap.png")));
    const QByteArray other = Native(disk.filePath("other"));
    ASSERT_EQ(::mkfifo(other.constData(), 0600), 0);
    FifoGuard guard(other);
    ASSERT_TRUE(guard.Valid());

    WindowPrincipale& w = Open();
    List(w, disk.path() + "/");
    Page(1);
    const int row = FindRow(Source(), "swap.png");
    ASSERT_GE(row, 0);
    const fw::FolderItemPtr item = fw::FolderItem::FromNativePath(picture);
    ASSERT_NE(item, nullptr);

    NameSwapper swapper(picture, other);
    for (int i = 0; i < 40; ++i) {
        TheTestApp().ImageOuverte = nullptr;
        ClickRow(Source(), row);
        if (const fw::PicturePtr p = TheTestApp().ImageOuverte) {
            EXPECT_EQ(p->Width(), 40);
        }
    }
    for (int i = 0; i < 500; ++i) {
        if (const fw::PicturePtr p = item->OpenAsPicture()) {
            EXPECT_EQ(p->Width(), 40);
        }
    }
    swapper.Stop();
    EXPECT_GT(swapper.Swaps(), 0);
    EXPECT_EQ(guard.ReadersMet(), 0);

    // Once the names stand still with the picture at its name, the click previews it.
    struct stat st {};
    ASSERT_EQ(::stat(picture.constData(), &st), 0);
    if (!S_ISREG(st.st_mode)) {
        ASSERT_EQ(::renameat2(AT_FDCWD, picture.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE), 0);
    }
    TheTestApp().ImageOuverte = nullptr;
    ClickRow(Source(), row);
    ASSERT_NE(TheTestApp().ImageOuverte, nullptr);
    EXPECT_EQ(TheTestApp().ImageOuverte->Width(), 40);
}

// The archives folder holds, beside an archive, a link to another archive, a
// FIFO, a device and links to them: the search reads the archive alone, for
// no link there was chosen by the user, and opens nothing else.
TEST_F(SpecialFilesTest, TheArchiveSearchReadsOnlyTheRegularFilesOfItsFolder)
{
    const QString archives = appFolder.makeDir("Pellucine Archives");
    appFolder.writeFile("Pellucine Archives/a.txt", "/Photos:\nPhoto.jpg\n");
    const QString elsewhere = disk.writeFile("elsewhere.txt", "/Linked:\nPhoto.linked\n");
    ASSERT_EQ(::symlink(Native(elsewhere).constData(), Native(archives + "/b link.txt").constData()), 0);
    std::vector<std::unique_ptr<testsupport::OpenWatch>> watches;
    std::unique_ptr<FifoGuard> guard;
    MakeSpecialItems(archives, &watches, &guard);
    testsupport::OpenWatch linkedWatch(Native(elsewhere));
    ASSERT_TRUE(linkedWatch.Valid());

    Open();
    C<fw::EditField>("EditFieldMotifFind").SetText("Photo");
    Press("PushButtonLancerRecherche");
    const QString report = Terminal().Text();
    EXPECT_TRUE(report.contains("/Photos/Photo.jpg\n")) << report.toStdString();
    EXPECT_FALSE(report.contains("Linked")) << report.toStdString();
    EXPECT_TRUE(Messages().messages.isEmpty());
    for (const auto& watch : watches)
        EXPECT_FALSE(watch->Opened());
    EXPECT_FALSE(linkedWatch.Opened());
    EXPECT_EQ(guard->ReadersMet(), 0);
}

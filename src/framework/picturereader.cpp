#include "framework/picturereader.h"

#include "framework/jpegreader.h"
#include "framework/pngreader.h"
#include "framework/saturating.h"
#include "platform/files.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// What is looked at before decoding: a PNG's header and chunks, up to its
// pixels past the metadata that usually comes first.
constexpr qint64 kHeadBytes = 128 * 1024;

// A file up to this size is read in one go: asking each image format whether
// it knows the bytes then costs no system calls (a folder of many text files
// would otherwise spend most of its time there).
constexpr qint64 kInMemory = 1024 * 1024;

// Twice each way the largest icon in use (1024 x 1024): the image reader
// decodes such a picture whole, then makes it 32-bit to scale it.
constexpr std::int64_t kMaxIconPixels = 2048 * 2048;

std::int64_t Pixels(QSize s)
{
    return s.isValid() ? MulClamped(s.width(), s.height()) : 0;
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Holds what a decoding asked to hold until it has ended.
class Admitted {
public:
    Admitted(DecodeAdmission* admission, std::int64_t bytes)
        : admission_(admission), in_(!admission || admission->Enter(bytes))
    {
    }
    ~Admitted()
    {
        if (admission_ && in_)
            admission_->Leave();
    }
    Admitted(const Admitted&) = delete;
    Admitted& operator=(const Admitted&) = delete;

    bool In() const { return in_; }

private:
    DecodeAdmission* admission_;
    bool in_;
};

QSize Wanted(const PictureRequest& request, QSize full)
{
    return ReadSize(full, request.size ? request.size(full) : full);
}

// The image formats that may hold PNG pictures inside (an icon's large
// sizes), which the image reader hands to its own libpng whole, whatever
// size the icon's own directory gives.
bool HoldsPngPictures(const QByteArray& format)
{
    return format == "ico" || format == "cur" || format == "icns";
}

// Whether the PNG pictures inside the bytes at the device's position are
// icons whose chunks claim no more than those bytes hold: only bytes small
// enough to be held whole are walked, larger ones are taken not to be.
bool PicturesInsideFit(QIODevice& device)
{
    if (device.isSequential() || device.size() - device.pos() > kInMemory)
        return false;
    return PngsInsideFit(device.peek(kInMemory), kMaxIconPixels);
}

// Every PNG is read a row at a time here, whatever its size: the image
// reader reads palettes, grey and 16 bits whole, goes on with a decoding no
// longer wanted for as long as a chunk of the file lasts, and its own libpng
// allocates whatever length a text chunk claims. Here a stop is seen at the
// next row, and a chunk that claims more than the file holds is refused
// before any reading.
QImage DecodePng(QIODevice& device, const QByteArray& head, const PictureRequest& request)
{
    const std::optional<PngHeader> png = PngHeaderOf(head);
    const qint64 end = device.isSequential() ? std::numeric_limits<qint64>::max() : device.size() - device.pos();
    if (!png || Pixels(png->size) > kMaxPixels || !PngChunksFit(head, 0, end))
        return QImage();
    const QSize drawn = Wanted(request, png->size);
    const Admitted admitted(request.admission, PngDecodeCost(*png, drawn));
    return admitted.In() ? DecodePngReduced(device, drawn, request.stop) : QImage();
}

// Every JPEG too: the image reader holds a progressive one's coefficients
// whatever they claim, reads every scan however many there are, and goes
// on with a decoding no longer wanted to its end.
QImage DecodeJpeg(QIODevice& device, const PictureRequest& request)
{
    JpegReader jpeg(device, request.stop);
    if (!jpeg.ReadHeader())
        return QImage();
    const QSize drawn = Wanted(request, jpeg.Size());
    const Admitted admitted(request.admission, jpeg.Cost(drawn));
    return admitted.In() ? jpeg.Read(drawn) : QImage();
}

// The other formats (GIF, BMP, icons, the portable maps) are the image
// reader's, which decodes them whole: only within the pixel cap, and an
// icon only when the PNG pictures it holds are an icon's.
QImage DecodeByImageReader(QIODevice& device, const PictureRequest& request)
{
    QImageReader reader(&device);
    // A picture is known by its bytes, whatever its name says.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return QImage();
    if (HoldsPngPictures(reader.format()) && !PicturesInsideFit(device))
        return QImage();
    const QSize full = reader.size();
    if (Pixels(full) > kMaxPixels)
        return QImage();
    const QSize drawn = Wanted(request, full);
    if (drawn != full)
        reader.setScaledSize(drawn);
    const Admitted admitted(request.admission, WholeDecodeCost(full, drawn));
    return admitted.In() ? reader.read() : QImage();
}

QImage Decode(QIODevice& device, const PictureRequest& request)
{
    // Looked at before anything reads: a reader moves the device.
    const QByteArray head = device.peek(kHeadBytes);
    if (StartsAsPng(head))
        return DecodePng(device, head, request);
    if (StartsAsJpeg(head))
        return DecodeJpeg(device, request);
    return DecodeByImageReader(device, request);
}

} // namespace

QSize ReadSize(QSize full, QSize wanted)
{
    const bool reduces = !wanted.isEmpty() && wanted.width() <= full.width() && wanted.height() <= full.height();
    return reduces ? wanted : full;
}

std::int64_t WholeDecodeCost(QSize full, QSize drawn)
{
    if (!full.isValid() || full.isEmpty())
        return std::numeric_limits<std::int64_t>::max(); // unknown: the most
    return AddClamped(MulClamped(Pixels(full), 8), MulClamped(Pixels(drawn), 4));
}

QImage ReadPicture(QIODevice& device, const PictureRequest& request)
{
    const auto stopped = [&] { return request.stop && request.stop->load(); };
    if (stopped())
        return QImage();
    QImage image = Decode(device, request);
    // A reading no longer wanted gives no picture, whatever came of it.
    return stopped() ? QImage() : image;
}

QImage ReadPictureAt(int folderFd, const QByteArray& name, bool followLink, const PictureRequest& request)
{
    if (name.isEmpty() || (request.stop && request.stop->load()))
        return QImage();
    // Held first and opened only when it is a regular file: a FIFO is never
    // waited on, a device never opened, a link taken only when asked.
    const Descriptor file{platform::OpenRegularFile(folderFd, name, followLink)};
    if (file.fd < 0)
        return QImage();
    struct stat st {};
    // An empty file holds no picture: no need to ask every image format.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return QImage();
    if (st.st_size <= kInMemory) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t r = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += r;
        }
        bytes.truncate(got);
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return QImage();
        return ReadPicture(buffer, request);
    }
    QFile device;
    if (!device.open(file.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QImage();
    return ReadPicture(device, request);
}

} // namespace fw

/*
 * Keeps each picture as ARGB32 pixels with an optional grey mask, and draws on it through a
 * Graphics made on first use. Opening reads the file through ReadPictureAt and gives nullptr on
 * any failure. Mask(true) moves the pixels' alpha into a new mask and makes the pixels opaque, and
 * toImage folds the mask back into alpha, so DrawPicture always honours the mask. Graphics paints
 * either on a Picture's image, opening a QPainter for each operation unless a Batch holds one
 * open, or on a widget's painter, whose state it restores after each call.
 */
#include "framework/picture.h"

#include "framework/largepages.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QFile>

#include <fcntl.h>

namespace fw {

namespace {

// An image already in ARGB32 is returned as it is, with no conversion copy.
QImage toArgb32(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Grey level of a mask pixel; a mask pixel that is itself transparent counts
// as white (transparent), as if the mask lay on white paper.
inline int maskGrey(QRgb m)
{
    const int a = qAlpha(m);
    // The grey is blended over white by the mask pixel's alpha. For example, grey 0 at alpha 128
    // gives (0*128 + 255*127)/255 = 127; alpha 0 gives 255, and alpha 255 gives the grey itself.
    return (qGray(m) * a + 255 * (255 - a)) / 255;
}

} // namespace

// --- Picture --------------------------------------------------------------

Picture::Picture(int width, int height)
    : image_(qMax(1, width), qMax(1, height), QImage::Format_ARGB32)
{
    // A failed allocation leaves image_ null, so the advice and the fill are skipped and the sizes
    // read 0.
    if (!image_.isNull()) {
        // The advice comes before the fill first writes to the buffer.
        AdviseLargePages(image_.bits(), size_t(image_.sizeInBytes()));
        image_.fill(Qt::white);
    }
}

Picture::Picture(const QImage& image) : image_(toArgb32(image)) {}

Picture::~Picture() = default;

namespace {

PicturePtr PictureOf(QImage image)
{
    // A failed read arrives as a null image and becomes nullptr.
    if (image.isNull())
        return nullptr;
    // In place where it can be: an opaque picture comes as RGB32.
    image.convertTo(QImage::Format_ARGB32);
    auto picture = std::make_shared<Picture>(image);
    // This is checked again because a failed conversion leaves the picture's image null.
    if (picture->image().isNull())
        return nullptr;
    return picture;
}

} // namespace

PicturePtr Picture::Open(const QString& path, FinalLink link)
{
    // The path becomes its bytes in the local file encoding, so both openers share one route.
    return OpenNative(QFile::encodeName(path), link);
}

PicturePtr Picture::OpenNative(const QByteArray& nativePath, FinalLink link, const PictureRequest& request)
{
    // AT_FDCWD resolves a relative path against the current working directory.
    return PictureOf(ReadPictureAt(AT_FDCWD, nativePath, link == FinalLink::Follow, request));
}

fw::Graphics& Picture::Graphics()
{
    // It is made once and kept, so colour, font and onDrawn settings persist between calls. It
    // points at this picture and dies with it.
    if (!graphics_)
        graphics_ = std::make_unique<fw::Graphics>(*this);
    return *graphics_;
}

PicturePtr Picture::Mask(bool create)
{
    if (mask_ || !create)
        return mask_;
    const int w = image_.width();
    const int h = image_.height();
    // The mask is allocated white at the same size. If either image is null, nullptr is returned
    // and the picture is left unchanged.
    auto mask = std::make_shared<Picture>(w, h);
    QImage& m = mask->image();
    if (image_.isNull() || m.isNull())
        return nullptr;
    // The picture's own alpha moves into the mask, so it looks the same as before.
    for (int y = 0; y < h; ++y) {
        QRgb* src = reinterpret_cast<QRgb*>(image_.scanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(m.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Opaque alpha 255 gives grey 0 (black), alpha 0 gives white, and alpha 64 gives grey
            // 191.
            const int grey = 255 - qAlpha(src[x]);
            dst[x] = qRgb(grey, grey, grey);
            // Alpha now lives only in the mask; the colour channels of transparent pixels are
            // kept.
            src[x] |= 0xFF000000u;
        }
    }
    mask_ = std::move(mask);
    return mask_;
}

void Picture::setMask(PicturePtr mask)
{
    // The size is not checked: toImage applies only the overlap of picture and mask.
    mask_ = std::move(mask);
}

QImage Picture::toImage() const
{
    if (!mask_)
        return image_;
    QImage out = image_;
    // This forces a private copy, so writing alpha into it leaves image_ untouched.
    out.detach();
    const QImage& m = mask_->image();
    // Pixels outside the mask's extent keep their own alpha.
    const int w = qMin(out.width(), m.width());
    const int h = qMin(out.height(), m.height());
    for (int y = 0; y < h; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        const QRgb* src = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Most masks are black and white: skip the arithmetic for those.
            const QRgb m = src[x];
            // Opaque black leaves the picture's alpha as it is.
            if (m == 0xFF000000u)
                continue;
            // Opaque white makes the pixel fully transparent and keeps its colour.
            if (m == 0xFFFFFFFFu) {
                dst[x] &= 0x00FFFFFFu;
                continue;
            }
            // The mask scales the existing alpha. Grey 128 with pixel alpha 255 gives opacity 127,
            // so alpha becomes 127.
            const int opacity = 255 - maskGrey(m);
            const int alpha = qAlpha(dst[x]) * opacity / 255;
            dst[x] = (dst[x] & 0x00FFFFFFu) | (QRgb(alpha) << 24);
        }
    }
    return out;
}

PicturePtr NewPicture(int width, int height, int /*depth*/)
{
    // Unlike the constructor, sides below 1 are refused rather than raised; depth is ignored
    // because every picture is 32-bit.
    if (width < 1 || height < 1)
        return nullptr;
    auto picture = std::make_shared<Picture>(width, height);
    if (picture->image().isNull())
        return nullptr;
    return picture;
}

// --- Graphics -------------------------------------------------------------

Graphics::Graphics(Picture& target) : picture_(&target) {}

Graphics::Graphics(QPainter& painter, int width, int height, const QColor& background)
    : painter_(&painter), paintWidth_(width), paintHeight_(height), background_(background)
{
}

Graphics::~Graphics() = default;

int Graphics::width() const
{
    // On a picture the size follows the picture; on a painter it is the size given at
    // construction.
    return picture_ ? picture_->Width() : paintWidth_;
}

int Graphics::height() const
{
    return picture_ ? picture_->Height() : paintHeight_;
}

Graphics::Batch::Batch(Graphics& g) : g_(g)
{
    // A painter is opened only for a picture target with an existing image and no open batch. A
    // nested Batch opens nothing, yet its destructor still ends the open painter.
    if (g_.picture_ && !g_.painter_ && !g_.batch_ && !g_.picture_->image().isNull())
        g_.batch_ = std::make_unique<QPainter>(&g_.picture_->image());
}

Graphics::Batch::~Batch()
{
    // Destroying the QPainter ends painting, so the pixels are complete once the batch ends.
    g_.batch_.reset();
}

template <typename Fn> void Graphics::paint(Fn&& fn)
{
    if (batch_) {
        // save and restore keep each operation's pen, brush and composition changes from carrying
        // over to the next on the shared painter.
        batch_->save();
        batch_->setRenderHint(QPainter::SmoothPixmapTransform);
        fn(*batch_);
        batch_->restore();
        if (onDrawn_)
            onDrawn_();
    } else if (picture_) {
        if (picture_->image().isNull())
            return;
        {
            QPainter p(&picture_->image());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            fn(p);
        }
        if (onDrawn_)
            onDrawn_();
    } else if (painter_) {
        painter_->save();
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
        fn(*painter_);
        painter_->restore();
    }
}

QFont Graphics::font() const
{
    QFont f = QGuiApplication::font();
    // The named default fonts keep the application font's family.
    if (!textFont_.isEmpty() && textFont_ != QLatin1String("System") && textFont_ != QLatin1String("SmallSystem"))
        f.setFamily(textFont_);
    // Pixel sizes throughout, so text measures the same on a picture and on screen.
    if (textSize_ > 0)
        f.setPixelSize(textSize_);
    else if (f.pixelSize() <= 0)
        f.setPixelSize(qMax(1, QFontInfo(f).pixelSize()));
    f.setBold(bold_);
    f.setItalic(italic_);
    return f;
}

void Graphics::FillRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const QColor c = foreColor_.toQColor();
    paint([&](QPainter& p) { p.fillRect(QRect(x, y, w, h), c); });
}

void Graphics::ClearRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const QColor bg = background_;
    paint([&](QPainter& p) {
        // Source mode replaces pixels, alpha included, instead of blending over them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(x, y, w, h), bg);
    });
}

void Graphics::DrawRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const QColor c = foreColor_.toQColor();
    paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // A width of 0 gives Qt's cosmetic one-pixel pen.
        p.setPen(QPen(c, 0));
        p.setBrush(Qt::NoBrush);
        // The outline lies inside the w x h rectangle.
        p.drawRect(x, y, w - 1, h - 1);
    });
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    const QColor c = foreColor_.toQColor();
    paint([&](QPainter& p) {
        // Antialiasing is off so the line falls on whole pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(c, 0));
        p.drawLine(x1, y1, x2, y2);
    });
}

void Graphics::DrawPicture(const PicturePtr& picture, int x, int y)
{
    if (picture)
        DrawPicture(*picture, x, y);
}

void Graphics::DrawPicture(const Picture& picture, int x, int y)
{
    // toImage applies the mask, so the drawn copy is transparent wherever the mask is white.
    const QImage img = picture.toImage();
    if (img.isNull())
        return;
    paint([&](QPainter& p) { p.drawImage(x, y, img); });
}

void Graphics::DrawPicture(const PicturePtr& picture, int x, int y, int w, int h, int sx, int sy, int sw, int sh)
{
    if (picture)
        DrawPicture(*picture, x, y, w, h, sx, sy, sw, sh);
}

void Graphics::DrawPicture(const Picture& picture, int x, int y, int w, int h, int sx, int sy, int sw, int sh)
{
    // An empty target or source rectangle draws nothing.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    const QImage img = picture.toImage();
    if (img.isNull())
        return;
    // The source rectangle is scaled into the target, filtered by the smooth-transform hint that
    // paint sets.
    paint([&](QPainter& p) { p.drawImage(QRect(x, y, w, h), img, QRect(sx, sy, sw, sh)); });
}

void Graphics::DrawString(const QString& text, int x, int y)
{
    if (text.isEmpty())
        return;
    const QFont f = font();
    const QColor c = foreColor_.toQColor();
    paint([&](QPainter& p) {
        p.setFont(f);
        p.setPen(c);
        // The point places the baseline, so the text's top lies at y minus TextAscent().
        p.drawText(QPoint(x, y), text);
    });
}

int Graphics::StringWidth(const QString& text) const
{
    // Measuring uses the same font as DrawString, so the widths match what is drawn.
    return QFontMetrics(font()).horizontalAdvance(text);
}

int Graphics::TextHeight() const
{
    return QFontMetrics(font()).height();
}

int Graphics::TextAscent() const
{
    return QFontMetrics(font()).ascent();
}

} // namespace fw

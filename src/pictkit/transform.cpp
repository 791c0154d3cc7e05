/*
 * Produces transformed copies of a picture. Each public function hands a Qt image operation to one
 * helper. The helper runs that operation on the source's image and then on the source's mask, if
 * it has one, so the picture and its mask keep the same size and orientation. The source is only
 * read, and a null image result gives nullptr.
 */
#include "pictkit/pictkit.h"

#include <QTransform>

namespace pictkit {

namespace {

// Applies op to the picture and, the same way, to its mask.
template <typename Op> fw::PicturePtr transformed(const fw::Picture& source, Op&& op)
{
    // A null result, for example from a null source image, ends here with nullptr before the mask
    // is looked at.
    const QImage image = op(source.image());
    if (image.isNull())
        return nullptr;
    auto result = std::make_shared<fw::Picture>(image);
    if (const fw::PicturePtr& sourceMask = source.currentMask()) {
        const QImage mask = op(sourceMask->image());
        // A mask whose transform fails is left off, and the picture itself is still returned.
        if (!mask.isNull())
            result->setMask(std::make_shared<fw::Picture>(mask));
    }
    return result;
}

QImage quarterTurn(const QImage& image, qreal degrees)
{
    // Qt turns by exact multiples of 90 degrees without resampling.
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

fw::PicturePtr Scale(const fw::Picture& source, int width, int height, bool antialias, int /*yieldTicks*/)
{
    if (width < 1 || height < 1 || source.image().isNull())
        return nullptr;
    const Qt::TransformationMode mode = antialias ? Qt::SmoothTransformation : Qt::FastTransformation;
    return transformed(source, [&](const QImage& img) {
        // IgnoreAspectRatio gives exactly the asked size: a 100x50 source scaled to 20x20 is
        // squeezed across, not fitted to 20x10.
        return img.scaled(width, height, Qt::IgnoreAspectRatio, mode);
    });
}

fw::PicturePtr Rotate90(const fw::Picture& source)
{
    // Qt's y axis points down, so a negative angle turns counter-clockwise on screen; a 40x30
    // image becomes 30x40.
    return transformed(source, [](const QImage& img) { return quarterTurn(img, -90); });
}

fw::PicturePtr Rotate270(const fw::Picture& source)
{
    return transformed(source, [](const QImage& img) { return quarterTurn(img, 90); });
}

fw::PicturePtr VMirror(const fw::Picture& source)
{
    return transformed(source, [](const QImage& img) { return img.mirrored(false, true); });
}

fw::PicturePtr HMirror(const fw::Picture& source)
{
    return transformed(source, [](const QImage& img) { return img.mirrored(true, false); });
}

} // namespace pictkit

#pragma once

// Pictures and drawing: a Picture is a 32-bit image (QImage ARGB32) with an
// optional mask; Graphics draws on a Picture or, during a widget's paint event,
// on the painter the widget hands it.
//
// Mask rule: a mask is a Picture of the same size whose grey level gives the
// transparency of the pixel beneath: white transparent, black opaque, grey in
// between. A picture without a mask is drawn with its own alpha (a PNG keeps its
// transparency); Mask(true) moves that alpha into a new mask, so creating a
// mask never changes how the picture looks.

#include "framework/color.h"
#include "framework/finallink.h"
#include "framework/picturereader.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QFont;

namespace fw {

class Picture;
class Graphics;
using PicturePtr = std::shared_ptr<Picture>;

class Picture {
public:
    // A new picture, opaque white. Sizes below 1 are raised to 1; use
    // NewPicture for the form that gives nullptr instead.
    Picture(int width, int height);
    // Takes the image over (converted to ARGB32).
    explicit Picture(const QImage& image);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The picture in a file, or nullptr when it is missing or not a picture,
    // read within the bounds of framework/picturereader.h. Only a regular
    // file is opened (never a FIFO or a device), without waiting; a final
    // link is followed only when `link` says so.
    static PicturePtr Open(const QString& path, FinalLink link = FinalLink::Follow);
    // The same by the exact bytes of the path, for names that are not valid
    // UTF-8; `request` may ask for a smaller size and give a stop.
    static PicturePtr OpenNative(const QByteArray& nativePath, FinalLink link = FinalLink::Follow,
                                 const PictureRequest& request = {});

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    int Depth() const { return 32; }

    // Drawing on this picture; the same object (and its text settings) each time.
    fw::Graphics& Graphics();

    // The mask; with create, made (from the picture's alpha) when there is none.
    // Without create, the existing mask or nullptr.
    PicturePtr Mask(bool create);
    bool HasMask() const { return mask_ != nullptr; }
    // The mask if there is one, never creating it.
    const PicturePtr& currentMask() const { return mask_; }
    // Replaces the mask (nullptr removes it); the kit uses it to carry masks over.
    void setMask(PicturePtr mask);

    // The pixels as stored (ARGB32, mask not applied). Writable for drawing code.
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // The picture as it is drawn: the mask applied as alpha.
    QImage toImage() const;

private:
    QImage image_;
    PicturePtr mask_;
    std::unique_ptr<fw::Graphics> graphics_;
};

// A new opaque white picture of width x height, 32 bits whatever depth is
// asked; nullptr when a side is below 1 or the memory cannot be had.
PicturePtr NewPicture(int width, int height, int depth);

class Graphics {
public:
    // Draws on the picture's pixels; each operation opens its own painter.
    explicit Graphics(Picture& target);
    // Draws with a widget's painter during its paint event; ClearRect fills with
    // background.
    Graphics(QPainter& painter, int width, int height, const QColor& background);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Color ForeColor() const { return foreColor_; }
    void setForeColor(Color c) { foreColor_ = c; }
    // Pixels; 0 means the default size.
    int TextSize() const { return textSize_; }
    void setTextSize(int size) { textSize_ = size; }
    // "System", "SmallSystem" or "" mean the default font.
    QString TextFont() const { return textFont_; }
    void setTextFont(const QString& family) { textFont_ = family; }
    bool Bold() const { return bold_; }
    void setBold(bool on) { bold_ = on; }
    bool Italic() const { return italic_; }
    void setItalic(bool on) { italic_ = on; }

    int Width() const { return width(); }
    int Height() const { return height(); }

    void FillRect(int x, int y, int width, int height);
    // Back to the background: white on a picture (opaque, mask untouched).
    void ClearRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height);
    void DrawLine(int x1, int y1, int x2, int y2);
    // Whole picture at its own size, top-left at (x, y), honouring its mask.
    // A null picture draws nothing.
    void DrawPicture(const PicturePtr& picture, int x, int y);
    void DrawPicture(const Picture& picture, int x, int y);
    // Source rectangle (sx, sy, sw, sh) scaled into (x, y, width, height).
    void DrawPicture(const PicturePtr& picture, int x, int y, int width, int height,
                     int sx, int sy, int sw, int sh);
    void DrawPicture(const Picture& picture, int x, int y, int width, int height,
                     int sx, int sy, int sw, int sh);
    // Text in the fore colour, baseline at y, no wrap.
    void DrawString(const QString& text, int x, int y);

    int StringWidth(const QString& text) const;
    int TextHeight() const;
    int TextAscent() const;

    // The font the text settings give (for widgets that draw text themselves).
    QFont font() const;

    // Called after each drawing operation on a picture (a canvas repaints then).
    void setOnDrawn(std::function<void()> onDrawn) { onDrawn_ = std::move(onDrawn); }

    // While a batch is open on a picture, its drawing operations share one
    // painter instead of opening one each (a sheet of thousands of cells).
    // The picture must not be changed otherwise until the batch ends.
    class Batch {
    public:
        explicit Batch(Graphics& g);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Graphics& g_;
    };

private:
    template <typename Fn> void paint(Fn&& fn);
    int width() const;
    int height() const;

    Picture* picture_ = nullptr;
    QPainter* painter_ = nullptr;
    int paintWidth_ = 0;
    int paintHeight_ = 0;
    QColor background_ = Qt::white;
    Color foreColor_;
    int textSize_ = 0;
    QString textFont_ = QStringLiteral("System");
    bool bold_ = false;
    bool italic_ = false;
    std::function<void()> onDrawn_;
    std::unique_ptr<QPainter> batch_;
};

} // namespace fw

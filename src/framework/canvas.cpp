/*
 * Provides a drawable control. Painting lays the backdrop picture first, then an offscreen surface
 * that Graphics() creates and resizes on demand, then the Paint callback on top. Mouse presses,
 * drags, releases, moves and enter/exit go to optional callbacks through Guarded. A press claims
 * the pointer only when MouseDown returns true, and only a claimed press gets later drags and the
 * release.
 */
#include "framework/canvas.h"

#include "framework/nilobject.h"
#include "framework/picture.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace fw {

Canvas::Canvas(QWidget* parent) : Control(parent)
{
    setMouseTracking(true);
    // Mouse tracking delivers moves with no button held; the canvas takes no keyboard focus until
    // SetAcceptFocus turns it on.
    setFocusPolicy(Qt::NoFocus);
}

Canvas::~Canvas() = default;

void Canvas::SetBackdrop(PicturePtr picture)
{
    backdrop_ = std::move(picture);
    update();
}

fw::Graphics& Canvas::Graphics()
{
    // Clamped to 1 so the image is valid even while the control has no size yet.
    const int w = std::max(1, Width());
    const int h = std::max(1, Height());
    if (!surface_ || surface_->Width() != w || surface_->Height() != h) {
        QImage clear(w, h, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        auto fresh = std::make_shared<Picture>(clear);
        // The old pixels are copied to the top-left: growing 100x50 to 200x50 keeps them in the
        // left half with the rest transparent, and shrinking crops them.
        if (surface_) {
            // A resized surface keeps what was drawn and the text settings.
            QPainter painter(&fresh->image());
            painter.drawImage(0, 0, surface_->image());
            fw::Graphics& from = surface_->Graphics();
            fw::Graphics& to = fresh->Graphics();
            to.setForeColor(from.ForeColor());
            to.setTextSize(from.TextSize());
            to.setTextFont(from.TextFont());
            to.setBold(from.Bold());
            to.setItalic(from.Italic());
        }
        surface_ = std::move(fresh);
        // Every drawing on the surface schedules a repaint of this canvas, so each fresh surface
        // needs the hook set again.
        surface_->Graphics().setOnDrawn([this] { update(); });
    }
    return surface_->Graphics();
}

void Canvas::SetAcceptFocus(bool on)
{
    acceptFocus_ = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void Canvas::geometryApplied()
{
    update();
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Window);
    // The callback draws last, over the backdrop and the surface.
    fw::Graphics g(painter, std::max(0, Width()), std::max(0, Height()), background);
    if (backdrop_)
        g.DrawPicture(backdrop_, 0, 0);
    if (surface_)
        painter.drawImage(0, 0, surface_->image());
    Guarded([&] { Event_Paint(g); });
}

bool Canvas::Event_MouseDown(int x, int y)
{
    return Guarded([&] { return MouseDown ? MouseDown(x, y) : false; });
}

void Canvas::Event_MouseDrag(int x, int y)
{
    Guarded([&] {
        if (MouseDrag)
            MouseDrag(x, y);
    });
}

void Canvas::Event_MouseUp(int x, int y)
{
    Guarded([&] {
        if (MouseUp)
            MouseUp(x, y);
    });
}

void Canvas::Event_MouseMove(int x, int y)
{
    Guarded([&] {
        if (MouseMove)
            MouseMove(x, y);
    });
}

void Canvas::Event_MouseEnter()
{
    Guarded([&] {
        if (MouseEnter)
            MouseEnter();
    });
}

void Canvas::Event_MouseExit()
{
    Guarded([&] {
        if (MouseExit)
            MouseExit();
    });
}

void Canvas::Event_Paint(fw::Graphics& g)
{
    Guarded([&] {
        if (Paint)
            Paint(g);
    });
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    notePointer(event->globalPosition().toPoint());
    const QPoint p = event->position().toPoint();
    // claimed_ keeps MouseDown's answer until the release.
    claimed_ = Guarded([&] { return Event_MouseDown(p.x(), p.y()); });
    event->accept();
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double-click is one more mouse-down.
    mousePressEvent(event);
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    notePointer(event->globalPosition().toPoint());
    const QPoint p = event->position().toPoint();
    // Drags need a claimed press with the left button held, and moves are reported only with no
    // button down, so a move with only another button held reaches neither.
    if (claimed_ && (event->buttons() & Qt::LeftButton))
        Guarded([&] { Event_MouseDrag(p.x(), p.y()); });
    else if (event->buttons() == Qt::NoButton)
        Guarded([&] { Event_MouseMove(p.x(), p.y()); });
    event->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    notePointer(event->globalPosition().toPoint());
    const QPoint p = event->position().toPoint();
    if (claimed_) {
        // Cleared before the callback, so each claimed press gives one MouseUp.
        claimed_ = false;
        Guarded([&] { Event_MouseUp(p.x(), p.y()); });
    }
    event->accept();
}

void Canvas::enterEvent(QEnterEvent* event)
{
    Guarded([&] { Event_MouseEnter(); });
    Control::enterEvent(event);
}

void Canvas::leaveEvent(QEvent* event)
{
    Guarded([&] { Event_MouseExit(); });
    Control::leaveEvent(event);
}

} // namespace fw

#pragma once

// A canvas: draws its Backdrop picture at (0, 0), natural size, then what is
// drawn on its own Graphics(), then raises Paint with a Graphics over the
// widget's painter.
//
// Mouse: MouseDown(x, y) with the click counted from the control's top-left
// corner; returning true claims the click, and MouseDrag(x, y) then follows
// every move while the button is held, MouseUp(x, y) the release. MouseEnter
// and MouseExit as the pointer crosses the edge. Derived classes override the
// Event_* hooks to handle an event themselves (the defaults raise the
// std::function events).

#include "framework/control.h"

namespace fw {

class Canvas : public Control {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent);
    ~Canvas() override;
    QByteArray ClassName() const override { return "Canvas"; }

    PicturePtr Backdrop() const { return backdrop_; }
    // Shows the picture (redrawn at once); nullptr shows none.
    void SetBackdrop(PicturePtr picture);

    // The canvas's own drawing surface, the canvas's size; what is drawn on it
    // shows over the backdrop. Its text settings (TextSize...) persist.
    fw::Graphics& Graphics();

    bool EraseBackground() const { return eraseBackground_; }
    void SetEraseBackground(bool on) { eraseBackground_ = on; }
    bool AcceptFocus() const { return acceptFocus_; }
    void SetAcceptFocus(bool on);
    bool AcceptTabs() const { return acceptTabs_; }
    void SetAcceptTabs(bool on) { acceptTabs_ = on; }
    bool UseFocusRing() const { return useFocusRing_; }
    void SetUseFocusRing(bool on) { useFocusRing_ = on; }


    // Events.
    std::function<void(fw::Graphics& g)> Paint;
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    std::function<void(int x, int y)> MouseMove;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;

    // Hooks, called by the framework (under fw::Guarded).
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_MouseMove(int x, int y);
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    virtual void Event_Paint(fw::Graphics& g);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void geometryApplied() override;

private:
    PicturePtr backdrop_;
    PicturePtr surface_;
    bool claimed_ = false;
    bool eraseBackground_ = true;
    bool acceptFocus_ = false;
    bool acceptTabs_ = false;
    bool useFocusRing_ = true;
};

} // namespace fw

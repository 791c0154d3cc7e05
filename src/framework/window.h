#pragma once

// A window: a top-level widget with the menu bar Linux draws inside it and a
// content area below it. Left, Top, Width and Height are the content area's
// (screen coordinates for Left/Top); controls are children of the content
// area at content coordinates. objectName is the window's class name.
//
// Building a window (what fw::Shared<W>() does the first time):
//   1. the object is made (W's constructor: nothing visible yet);
//   2. Layout(): the window takes its menu bar and applies its own record;
//   3. CreateControls(): for each control, in order,
//        auto* c = AddControl<fw::Listbox>("ListBoxListingDossier"); // made and named
//        c->SetBackdrop(...) / SetIcon(...)                           // picture, where designed
//        c->ApplyRecord(fw::RecordBuilder("Listbox")...);             // its record
//        c->ExpandRow = [this](int row) { ListBoxListingDossier_ExpandRow(row); }; // bindings
//   4. the framework raises every control's Open (creation order), then the
//      window's Open; when its Visible property is true, the window shows as
//      soon as the event loop runs again, unless the code that asked for it
//      has shown it by then (ShowModal shows it once, modal from the start).
//
// Closing a window destroys it; the next fw::Shared<W>() builds a fresh one.
//
// Size changes (by the user or in code) first move and stretch every control
// by its locks, from the geometry at that moment, then raise Resizing. For a
// size set in code Resized follows at once; for the user's live resize it
// follows once the size has stopped changing. Resizing only lays controls
// out, so it comes also while a command runs; Resized may start work of its
// own, so while a command runs it comes once that has ended (runningcommand.h).
//
// EnableMenuItems is raised before any of the window's menus opens, before a
// menu shortcut acts, and whenever the window becomes active (with Activate;
// once a running command has ended, when it becomes active meanwhile).
// Paint handlers are raised at once, always: they must never run a command.

#include "framework/color.h"
#include "framework/nilobject.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QKeyEvent;
class QMenuBar;
class QTimer;

namespace fw {

class Control;
class MenuBar;
class MenuItem;
class RecordBuilder;
struct PropEntry;

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(const QString& className);
    ~Window() override;

    // Runs Layout, CreateControls, the Open events, and shows the window when
    // Visible. fw::Shared calls it once per instance.
    void Build();

    // --- controls ---
    // Makes a control of class T (constructor T(QWidget* parent)) in the
    // content area and adds it under `name`.
    template <class T>
    T* AddControl(const QString& name)
    {
        T* control = new T(contentArea());
        registerControl(control, name);
        return control;
    }
    // The control of that name, or nullptr.
    Control* FindControl(const QString& name) const;
    // The control of that name and class; throws NilObjectException when there
    // is none (so a handler never crashes on a missing control).
    template <class T>
    T& Ctl(const QString& name) const
    {
        T* control = qobject_cast<T*>(FindControl(name));
        if (!control)
            throw NilObjectException();
        return *control;
    }
    // Controls in creation order.
    const std::vector<QPointer<Control>>& Controls() const { return controls_; }
    int ControlCount() const { return int(controls_.size()); }

    // --- showing ---
    void Show();
    // Keeps the whole window, the frame and title bar that the window system
    // draws around it included, inside the main screen's available area:
    // moves it and makes it smaller where it reaches past the area, now and
    // again once the window system has told the frame's size (when the window
    // first shows).
    void KeepFrameInAvailableArea();
    // The window system's frame around the window (not the menu bar inside it).
    QMargins SystemFrameMargins() const;
    // Shows the window modal to the application and returns once it has closed.
    // A window not shown yet (as fw::Shared leaves one) is shown once, modal
    // from its first appearance.
    void ShowModal();
    void Hide();
    void Close();
    bool IsClosed() const { return closed_; }

    // --- properties ---
    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    int Left() const;
    int Top() const;
    int Width() const { return contentWidth_; }
    int Height() const { return contentHeight_; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    bool HasBackColor() const { return hasBackColor_; }
    void SetHasBackColor(bool on);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);
    bool CloseButton() const { return closeButton_; }
    void SetCloseButton(bool on);
    bool MinimizeButton() const { return minimizeButton_; }
    void SetMinimizeButton(bool on);
    bool MaximizeButton() const { return maximizeButton_; }
    void SetMaximizeButton(bool on);
    bool Resizeable() const { return resizeable_; }
    void SetResizeable(bool on);
    bool LiveResize() const { return liveResize_; }
    void SetLiveResize(bool on) { liveResize_ = on; }
    bool MenuBarVisible() const { return menuBarVisible_; }
    void SetMenuBarVisible(bool on);
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on) { fullScreen_ = on; }
    // The design's Visible: whether building the window shows it (once the
    // event loop runs).
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    int Placement() const { return placement_; }
    void SetPlacement(int code) { placement_ = code; }
    int Frame() const { return frame_; }
    void SetFrame(int code) { frame_ = code; }

    // The window's own menu bar (not owned); without one it shows the
    // application's.
    fw::MenuBar* MenuBar() const { return menuBar_; }
    void SetMenuBar(fw::MenuBar* bar);
    // Menu handlers by item name; true stops the item's further handling.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    bool RunMenuHandler(const QString& itemName);
    bool HasMenuHandler(const QString& itemName) const;

    // Pointer position in content coordinates.
    int MouseX() const;
    int MouseY() const;

    // Applies the window's own record (class "Window").
    void ApplyRecord(const QByteArray& bytes);
    void ApplyRecord(const RecordBuilder& record);
    bool SetPropertyEntry(const PropEntry& entry);

    // Events.
    std::function<void()> Open;
    std::function<void()> EnableMenuItems;
    std::function<void()> Resizing;
    std::function<void()> Resized;
    std::function<void()> Activate;
    std::function<void()> Deactivate;

    // Raises EnableMenuItems (after re-enabling AutoEnable items).
    void RaiseEnableMenuItems();
    // Raises Resized now if a size change is waiting for it (tests).
    void FlushResized();

    QWidget* contentArea() const { return content_; }
    // The fw::Window that menu choices and shortcuts act on: the active one,
    // else the one active last.
    static Window* MenuTarget();
    QMenuBar* menuBarWidget() const { return menuBarWidget_; }
    // Height of the menu bar drawn above the content area (0 when none).
    int menuBarHeight() const;

signals:
    // Emitted once when the window closes (before it is destroyed).
    void closed();

protected:
    // The window's design, overridden by each window class.
    virtual void Layout() {}
    virtual void CreateControls() {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void registerControl(Control* control, const QString& name);
    void applyTabOrder();
    void rebuildMenuBar();
    // byCode: the size was set in code (Resized follows at once) rather than
    // by the user through the window system (Resized once it settles).
    void layoutContent(bool byCode = true);
    void raiseResized();
    // Raises one of the window's own events, unless it has closed meanwhile.
    void raiseOwn(std::function<void()> Window::*event);
    void contentSizeChanged(int width, int height, bool byCode);
    void applyLockRules(int dw, int dh);
    void applyFrameHints();
    void applySizeLimits();
    void applyBackground();
    void requestGeometry();
    void placeOnScreen();
    void showByDesign();
    void fitFrameInAvailableArea();
    void onMenuAction(MenuItem* item);

    QWidget* content_ = nullptr;
    QMenuBar* menuBarWidget_ = nullptr;
    fw::MenuBar* menuBar_ = nullptr;
    std::vector<QPointer<Control>> controls_;
    std::map<QString, std::function<bool()>> menuHandlers_;
    QTimer* resizedTimer_ = nullptr;

    int left_ = 0;
    int top_ = 0;
    bool positionSet_ = false;
    int contentWidth_ = 300;
    int contentHeight_ = 300;
    // The content size the controls were last laid out for.
    int laidOutWidth_ = 300;
    int laidOutHeight_ = 300;
    int minWidth_ = 64;
    int minHeight_ = 64;
    int maxWidth_ = 32000;
    int maxHeight_ = 32000;
    bool hasBackColor_ = false;
    Color backColor_ = Color(0xFFFFFF);
    bool closeButton_ = true;
    bool minimizeButton_ = true;
    bool maximizeButton_ = true;
    bool resizeable_ = true;
    bool liveResize_ = true;
    bool menuBarVisible_ = true;
    bool fullScreen_ = false;
    bool visible_ = true;
    int placement_ = 0;
    int frame_ = 0;
    bool built_ = false;
    bool closed_ = false;
    bool shownOnce_ = false;
    // Built with Visible true and not shown, hidden or closed since.
    bool designShowPending_ = false;
    bool applyingGeometry_ = false;
    QString title_;
    bool keepFrameInArea_ = false;
    bool frameFitAfterShowing_ = false; // done once the window system told the frame
};

namespace detail {
template <class W>
QPointer<W>& sharedSlot()
{
    static QPointer<W> instance;
    return instance;
}
} // namespace detail

// The shared instance of window class W (default-constructible, derived from
// fw::Window): the open one, or a new one built now.
template <class W>
W& Shared()
{
    QPointer<W>& instance = detail::sharedSlot<W>();
    if (!instance || instance->IsClosed()) {
        instance = new W();
        instance->Build();
    }
    return *instance;
}

// The open shared instance of W, or nullptr (never builds one).
template <class W>
W* SharedIfOpen()
{
    QPointer<W>& instance = detail::sharedSlot<W>();
    return (instance && !instance->IsClosed()) ? instance.data() : nullptr;
}

// Every fw::Window that is open (not closed), in no particular order.
std::vector<Window*> OpenWindows();

// Handles a menu item chosen by the user: the target window's handler for its
// name, then (unless that returned true) the application's, then the
// framework's own handling of the item's kind and name.
void DispatchMenuItem(MenuItem& item);

} // namespace fw

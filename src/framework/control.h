#pragma once

// The base of every control (the framework's RectControl). A control is a
// QWidget whose objectName is its name, a child of its window's content area,
// placed in window (content-area) coordinates, also when it lies on a tab
// panel's page.
//
// Properties are read with Name() and written with SetName(v). Setting a
// position or size moves the control at once; reading gives the value set,
// which may lie outside the window or be negative (the lock rules keep
// working from it when the window grows back).
//
// Events are std::function members named like the events; an empty one is not
// raised. Classes derived in the system (canvases) override the virtual
// Event_* hooks to handle an event themselves; the default hooks raise the
// std::function events. Every event runs under fw::Guarded.

#include "framework/color.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace fw {

class Window;
class TabPanel;
class RecordBuilder;
class Picture;
class Graphics;
using PicturePtr = std::shared_ptr<Picture>;
struct PropEntry;

// The framework's mouse cursors (System.Cursors).
struct Cursors {
    static constexpr Qt::CursorShape StandardPointer = Qt::ArrowCursor;
    static constexpr Qt::CursorShape ArrowEastWest = Qt::SizeHorCursor;
    static constexpr Qt::CursorShape ArrowNorthSouth = Qt::SizeVerCursor;
    static constexpr Qt::CursorShape SplitterEastWest = Qt::SplitHCursor;
    static constexpr Qt::CursorShape SplitterNorthSouth = Qt::SplitVCursor;
    static constexpr Qt::CursorShape FingerPointer = Qt::PointingHandCursor;
    static constexpr Qt::CursorShape IBeam = Qt::IBeamCursor;
    static constexpr Qt::CursorShape Wait = Qt::WaitCursor;
};

class Control : public QWidget {
    Q_OBJECT
public:
    // `parent` is the window's content area (Window::AddControl passes it).
    explicit Control(QWidget* parent);
    ~Control() override;

    // The class name its property records are decoded with ("Listbox",
    // "Canvas"...); a class derived in the system keeps its base's.
    virtual QByteArray ClassName() const = 0;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    fw::Window* Window() const;

    // Geometry in window content coordinates.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);

    bool LockLeft() const { return lockLeft_; }
    bool LockTop() const { return lockTop_; }
    bool LockRight() const { return lockRight_; }
    bool LockBottom() const { return lockBottom_; }
    void SetLockLeft(bool on) { lockLeft_ = on; }
    void SetLockTop(bool on) { lockTop_ = on; }
    void SetLockRight(bool on) { lockRight_ = on; }
    void SetLockBottom(bool on) { lockBottom_ = on; }
    // Moves and stretches by the locks for a content-area change of (dw, dh).
    void applyLocks(int dw, int dh);
    // The same for a container whose edges moved by these amounts (a tab
    // panel moved or resized): a locked edge keeps its distance to the
    // container's matching edge, and a control locked on neither side of a
    // direction goes with the container's left or top edge. Always re-applies
    // the geometry (and so the clip to the panel), even when nothing moves.
    void followEdges(int dLeft, int dTop, int dRight, int dBottom);

    // The Visible property; the control shows when it is visible and, on a
    // tab panel, its page is the panel's current one.
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    // Visible and on the current page of its tab panel (if any).
    bool effectivelyVisible() const { return visible_ && pageShown_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    QString HelpTag() const { return toolTip(); }
    void SetHelpTag(const QString& text) { setToolTip(text); }
    int Index() const { return index_; }
    void SetIndex(int v) { index_ = v; }
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int v) { tabIndex_ = v; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; }
    bool AutoDeactivate() const { return autoDeactivate_; }
    void SetAutoDeactivate(bool on) { autoDeactivate_ = on; }

    // The tab panel page this control lies on: the panel named InitialParent,
    // page TabPanelIndex counted from 1 (0 and "" for the window itself).
    int TabPanelIndex() const { return tabPanelIndex_; }
    void SetTabPanelIndex(int page);
    QString InitialParent() const { return initialParent_; }
    void SetInitialParent(const QString& panelName);
    TabPanel* ParentPanel() const;

    // Text settings of the controls that show text. TextSize in pixels, 0 the
    // platform's default; TextFont "System" the default font.
    QString TextFont() const { return textFont_; }
    void SetTextFont(const QString& family);
    int TextSize() const { return textSize_; }
    void SetTextSize(int size);
    bool Bold() const { return bold_; }
    void SetBold(bool on);
    bool Italic() const { return italic_; }
    void SetItalic(bool on);
    bool Underline() const { return underline_; }
    void SetUnderline(bool on);
    // The font these settings give.
    QFont textQFont() const;

    // The control's own mouse cursor, shown while the pointer is over it.
    void SetMouseCursor(Qt::CursorShape shape);
    Qt::CursorShape MouseCursor() const { return cursor().shape(); }

    // The pointer's position in window (content-area) coordinates.
    int MouseX() const;
    int MouseY() const;

    void Refresh() { update(); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // Applies a property record: each entry sets the property of that name, in
    // record order; names without meaning here are ignored.
    void ApplyRecord(const QByteArray& bytes);
    void ApplyRecord(const RecordBuilder& record); // through its byte form
    // One entry, through the setter table of ClassName() and the common one
    // (framework/applier.h); false when the name means nothing here.
    virtual bool SetPropertyEntry(const PropEntry& entry);

    // Events.
    std::function<void()> Open;

    // Raised by the framework once, when the window has been built.
    virtual void Event_Open();

    // Used by the window and tab panels.
    void setPageShown(bool shown);
    void setPanel(TabPanel* panel);
    // Shows only the part that lies on its tab panel, as a page does; called
    // when the control or its panel moves.
    void clipToPanel();

protected:
    // Hook for classes that need to react to their text settings.
    virtual void textSettingsChanged() {}
    // Called after every geometry change, once the widget has its new size.
    virtual void geometryApplied() {}
    // Called after Left, Top, Width or Height changed from these values.
    virtual void boundsChanged(int oldLeft, int oldTop, int oldWidth, int oldHeight) {}
    // Called when effectivelyVisible() may have changed (tab panels pass it on).
    virtual void effectiveVisibilityChanged() {}
    // Where mouse positions are tracked for MouseX; controls forward their
    // inner widgets' mouse events here.
    static void notePointer(const QPoint& globalPos);
public:
    // The pointer's last known global position.
    static QPoint pointerGlobalPos();
protected:
    void updateEffectiveVisibility();
    // The Qt widget that does the work, kept filling the control.
    void setInnerWidget(QWidget* inner);
    QWidget* innerWidget() const { return inner_; }

private:
    void applyGeometry();

    int left_ = 0;
    int top_ = 0;
    int width_ = 80;
    int height_ = 22;
    bool lockLeft_ = false;
    bool lockTop_ = false;
    bool lockRight_ = false;
    bool lockBottom_ = false;
    bool visible_ = true;
    bool pageShown_ = true;
    bool clippedAway_ = false; // wholly outside its panel
    bool enabled_ = true;
    int index_ = -2147483647 - 1;
    int tabIndex_ = 0;
    bool tabStop_ = true;
    bool autoDeactivate_ = true;
    int tabPanelIndex_ = 0;
    QString initialParent_;
    QPointer<Control> panel_; // a TabPanel
    QString textFont_ = QStringLiteral("System");
    int textSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    QPointer<QWidget> inner_;

    friend class Window;
};

// The framework's name for the base of positioned controls.
using RectControl = Control;

// The rows of a design's InitialValue: one per line, whatever the line end
// (the records keep carriage returns); no row for an empty text.
QStringList DesignRows(const QString& rows);

} // namespace fw

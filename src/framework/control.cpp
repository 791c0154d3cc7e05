/*
 * Implements the base control, which keeps the framework geometry in its own fields and applies it
 * to the widget, then the inner widget, then the tab-panel clip. Derived classes react through
 * geometryApplied and boundsChanged. Shown state combines the Visible property, the page flag a
 * tab panel sets and whether the clip hides the control wholly. An application-wide event filter
 * records the last pointer position for MouseX and MouseY when no window is found. Property
 * records are decoded by the class name and applied entry by entry.
 */
#include "framework/control.h"

#include "framework/applier.h"
#include "framework/controls.h"
#include "framework/nilobject.h"
#include "framework/records.h"
#include "framework/window.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>

#include <algorithm>

namespace fw {

// Both line-end forms are folded to a lone carriage return before splitting, so "a\r\nb\nc" gives
// three rows; a trailing line end yields a final empty row.
QStringList DesignRows(const QString& rows)
{
    if (rows.isEmpty())
        return {};
    QString normalized = rows;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return normalized.split(QLatin1Char('\r'));
}
namespace {

// Remembers where the pointer last was, from every mouse event the
// application delivers: MouseX must follow a drag even where the platform
// (or a test) does not move the system cursor.
class PointerTracker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Only widget targets are noted, and the filter returns false so every event still
            // reaches its receiver.
            if (watched->isWidgetType())
                note(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Enter:
            if (watched->isWidgetType())
                note(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
            break;
        default:
            break;
        }
        return false;
    }
    void note(const QPoint& global)
    {
        last = global;
        known = true;
    }
    QPoint last;
    bool known = false;
};

PointerTracker& tracker()
{
    // Made once, on first call, and parented to the application so it goes with it; it is
    // installed as a filter only if an application already exists.
    static PointerTracker* instance = [] {
        auto* t = new PointerTracker;
        if (qApp) {
            t->setParent(qApp);
            qApp->installEventFilter(t);
        }
        return t;
    }();
    return *instance;
}

QPoint pointerGlobal()
{
    PointerTracker& t = tracker();
    // Falls back to the system cursor until some mouse or enter event has been seen.
    return t.known ? t.last : QCursor::pos();
}

} // namespace

Control::Control(QWidget* parent) : QWidget(parent)
{
    tracker();
    // During construction the object is still a Control, so this reaches Control's
    // geometryApplied, not a derived override.
    applyGeometry();
}

Control::~Control()
{
    // Leaves the panel's child list so the panel's page and edge updates no longer reach it.
    if (TabPanel* panel = ParentPanel())
        panel->detach(this);
}

TabPanel* Control::ParentPanel() const
{
    return qobject_cast<TabPanel*>(panel_.data());
}

fw::Window* Control::Window() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<fw::Window*>(w))
            return window;
    }
    return nullptr;
}

void Control::SetLeft(int v)
{
    SetBounds(v, top_, width_, height_);
}

void Control::SetTop(int v)
{
    SetBounds(left_, v, width_, height_);
}

void Control::SetWidth(int v)
{
    SetBounds(left_, top_, v, height_);
}

void Control::SetHeight(int v)
{
    SetBounds(left_, top_, width_, v);
}

void Control::SetBounds(int left, int top, int width, int height)
{
    // applyGeometry runs every time, which followEdges relies on; boundsChanged fires only on a
    // real change, after the widget has its new geometry.
    const int oldLeft = left_, oldTop = top_, oldWidth = width_, oldHeight = height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
    if (left != oldLeft || top != oldTop || width != oldWidth || height != oldHeight)
        boundsChanged(oldLeft, oldTop, oldWidth, oldHeight);
}

void Control::applyGeometry()
{
    // The stored values may be negative after a window shrank past them; the
    // widget gets the visible part, the values keep the layout's memory.
    setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
    if (inner_)
        inner_->setGeometry(0, 0, std::max(0, width_), std::max(0, height_));
    clipToPanel();
    geometryApplied();
}

void Control::applyLocks(int dw, int dh)
{
    // The content area's left and top edges never move.
    followEdges(0, 0, dw, dh);
}

void Control::followEdges(int dLeft, int dTop, int dRight, int dBottom)
{
    // With both horizontal locks the left edge follows the container's left and the width takes
    // the difference: dLeft 0, dRight 30 widens by 30. With only LockRight it shifts by dRight;
    // otherwise by dLeft.
    int left = left_, top = top_, width = width_, height = height_;
    if (lockLeft_ && lockRight_) {
        left += dLeft;
        width += dRight - dLeft;
    } else {
        left += lockRight_ ? dRight : dLeft;
    }
    if (lockTop_ && lockBottom_) {
        top += dTop;
        height += dBottom - dTop;
    } else {
        top += lockBottom_ ? dBottom : dTop;
    }
    SetBounds(left, top, width, height);
}

void Control::clipToPanel()
{
    const TabPanel* panel = ParentPanel();
    // Both rectangles are in content coordinates with negative sizes counted as zero. The mask,
    // moved into the control's own coordinates, hides what lies outside the panel; a wholly
    // outside control gets no mask and is hidden through clippedAway_ instead.
    const QRect own(left_, top_, std::max(0, width_), std::max(0, height_));
    const QRect shown = panel ? own & QRect(panel->Left(), panel->Top(), std::max(0, panel->Width()),
                                            std::max(0, panel->Height()))
                              : own;
    const bool away = !own.isEmpty() && shown.isEmpty();
    if (own.isEmpty() || shown == own || away)
        clearMask();
    else
        setMask(QRegion(shown.translated(-left_, -top_)));
    // Visibility is recomputed only when the wholly-outside state flips.
    if (away != clippedAway_) {
        clippedAway_ = away;
        updateEffectiveVisibility();
    }
}

void Control::setInnerWidget(QWidget* inner)
{
    inner_ = inner;
    if (inner) {
        inner->setGeometry(0, 0, std::max(0, width_), std::max(0, height_));
        // Focus and keyboard order go to the widget that does the work.
        setFocusProxy(inner);
    }
}

void Control::SetVisible(bool on)
{
    visible_ = on;
    updateEffectiveVisibility();
}

void Control::SetEnabled(bool on)
{
    enabled_ = on;
    setEnabled(on);
}

void Control::setPageShown(bool shown)
{
    if (pageShown_ == shown)
        return;
    pageShown_ = shown;
    updateEffectiveVisibility();
}

void Control::updateEffectiveVisibility()
{
    // The hook runs on every call, whether or not the shown state changed.
    const bool show = effectivelyVisible() && !clippedAway_;
    setVisible(show);
    effectiveVisibilityChanged();
}

void Control::SetTabPanelIndex(int page)
{
    tabPanelIndex_ = page;
    if (TabPanel* panel = ParentPanel())
        panel->updatePages();
}

void Control::SetInitialParent(const QString& panelName)
{
    initialParent_ = panelName;
    TabPanel* panel = nullptr;
    if (!panelName.isEmpty()) {
        if (fw::Window* window = Window())
            panel = qobject_cast<TabPanel*>(window->FindControl(panelName));
    }
    // A panel not made yet is looked up again when the window has been built.
    setPanel(panel);
}

void Control::setPanel(TabPanel* panel)
{
    // A panel is never its own parent panel.
    if (panel == this)
        panel = nullptr;
    if (ParentPanel() == panel) {
        // Same panel again: only its page states are refreshed.
        if (panel)
            panel->updatePages();
        return;
    }
    if (TabPanel* old = ParentPanel())
        old->detach(this);
    panel_ = panel;
    clipToPanel();
    if (panel) {
        panel->attach(this);
        // Drawn above the panel it lies on, whatever the creation order.
        if (parentWidget() == panel->parentWidget()) {
            const QObjectList& siblings = parentWidget()->children();
            // Later children stack higher, so a control made before its panel would otherwise lie
            // behind it.
            if (siblings.indexOf(this) < siblings.indexOf(panel))
                panel->stackUnder(this);
        }
        panel->updatePages();
    } else {
        // Off any panel there is no page to hide it.
        setPageShown(true);
    }
}

void Control::SetTextFont(const QString& family)
{
    textFont_ = family;
    textSettingsChanged();
}

void Control::SetTextSize(int size)
{
    textSize_ = size;
    textSettingsChanged();
}

void Control::SetBold(bool on)
{
    bold_ = on;
    textSettingsChanged();
}

void Control::SetItalic(bool on)
{
    italic_ = on;
    textSettingsChanged();
}

void Control::SetUnderline(bool on)
{
    underline_ = on;
    textSettingsChanged();
}

QFont Control::textQFont() const
{
    QFont font = QApplication::font();
    // An empty name, System or SmallSystem keeps the application font's family; a size of zero or
    // less keeps its size.
    if (!textFont_.isEmpty() && textFont_ != QLatin1String("System") && textFont_ != QLatin1String("SmallSystem"))
        font.setFamily(textFont_);
    if (textSize_ > 0)
        font.setPixelSize(textSize_);
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setUnderline(underline_);
    return font;
}

void Control::SetMouseCursor(Qt::CursorShape shape)
{
    setCursor(QCursor(shape));
}

int Control::MouseX() const
{
    if (fw::Window* window = Window())
        return window->MouseX();
    // Without a window, the global pointer is mapped into this widget and shifted by the control's
    // own position to give content coordinates.
    return mapFromGlobal(pointerGlobal()).x() + left_;
}

int Control::MouseY() const
{
    if (fw::Window* window = Window())
        return window->MouseY();
    return mapFromGlobal(pointerGlobal()).y() + top_;
}

void Control::notePointer(const QPoint& globalPos)
{
    tracker().note(globalPos);
}

QPoint Control::pointerGlobalPos()
{
    return pointerGlobal();
}

void Control::ApplyRecord(const QByteArray& bytes)
{
    ApplyEntries(*this, DecodeRecord(bytes, ClassName()));
}

void Control::ApplyRecord(const RecordBuilder& record)
{
    ApplyRecord(record.bytes());
}

bool Control::SetPropertyEntry(const PropEntry& entry)
{
    return ApplyControlEntry(*this, ClassName(), entry);
}

void Control::Event_Open()
{
    Guarded([&] {
        if (Open)
            Open();
    });
}

} // namespace fw

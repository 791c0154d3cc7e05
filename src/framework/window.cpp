#include "framework/window.h"

#include "framework/application.h"
#include "framework/applier.h"
#include "framework/control.h"
#include "framework/controls.h"
#include "framework/editmenu.h"
#include "framework/keyorigin.h"
#include "framework/menu.h"
#include "framework/records.h"
#include "framework/runningcommand.h"
#include "framework/screen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace fw {
namespace {

// Resized comes once the size has stayed put this long, so a live resize
// raises Resizing at every step and Resized once at the end.
constexpr int kResizedDelayMs = 150;

QPointer<Window>& lastActive()
{
    static QPointer<Window> window;
    return window;
}

} // namespace

Window::Window(const QString& className)
{
    FollowKeyOrigins();
    setObjectName(className);
    setAttribute(Qt::WA_DeleteOnClose);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("contentArea"));
    resizedTimer_ = new QTimer(this);
    resizedTimer_->setSingleShot(true);
    resizedTimer_->setInterval(kResizedDelayMs);
    connect(resizedTimer_, &QTimer::timeout, this, &Window::raiseResized);
    if (Application* app = Application::Instance())
        connect(app, &Application::menuBarChanged, this, [this] {
            if (!menuBar_)
                rebuildMenuBar();
        });
    applyFrameHints();
    applyBackground();
    rebuildMenuBar();
    requestGeometry();
}

Window::~Window()
{
    if (lastActive() == this)
        lastActive() = nullptr;
}

void Window::Build()
{
    Guarded([&] {
        Layout();
        CreateControls();
    });
    // Controls on a tab panel made after them find their panel now.
    for (const QPointer<Control>& control : controls_) {
        if (control && !control->InitialParent().isEmpty() && !control->ParentPanel())
            control->SetInitialParent(control->InitialParent());
    }
    applyTabOrder();
    built_ = true;
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (Control* control = controls_[i])
            control->Event_Open();
    }
    Guarded([&] {
        if (Open)
            Open();
    });
    // The design's Visible shows the window from the event loop, not now: the
    // code that asked for the window may still make it modal, and a window
    // shown, hidden and shown again at once (the only way to change its
    // modality) can be left unmapped by the window manager.
    if (visible_ && !closed_) {
        // Made in the window system already (not mapped), so it can be
        // waited on until it shows.
        create();
        designShowPending_ = true;
        QMetaObject::invokeMethod(this, &Window::showByDesign, Qt::QueuedConnection);
    }
}

void Window::showByDesign()
{
    if (designShowPending_ && visible_ && !closed_)
        Show();
}

void Window::applyTabOrder()
{
    // The keyboard goes through the controls of one parent (the window or a
    // panel's page) by their TabIndex; parents follow each other in the order
    // their first control was made.
    std::vector<Control*> ordered;
    for (const QPointer<Control>& control : controls_) {
        if (control)
            ordered.push_back(control);
    }
    std::map<QString, size_t> groupOrder;
    auto groupOf = [](const Control* c) {
        return c->InitialParent() + QLatin1Char('\n') + QString::number(c->TabPanelIndex());
    };
    for (size_t i = 0; i < ordered.size(); ++i)
        groupOrder.emplace(groupOf(ordered[i]), i);
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Control* a, const Control* b) {
        const size_t ga = groupOrder[groupOf(a)];
        const size_t gb = groupOrder[groupOf(b)];
        return ga != gb ? ga < gb : a->TabIndex() < b->TabIndex();
    });
    // Chained through the widgets that take the focus (inner editors, buttons).
    QWidget* previous = nullptr;
    for (Control* control : ordered) {
        QWidget* target = control->focusProxy() ? control->focusProxy() : control;
        if (target->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, target);
        previous = target;
    }
}

void Window::registerControl(Control* control, const QString& name)
{
    control->setObjectName(name);
    controls_.emplace_back(control);
    control->updateEffectiveVisibility();
}

Control* Window::FindControl(const QString& name) const
{
    for (const QPointer<Control>& control : controls_) {
        if (control && control->objectName() == name)
            return control;
    }
    return nullptr;
}

// --- showing ---------------------------------------------------------------

void Window::placeOnScreen()
{
    if (positionSet_)
        return;
    const ScreenInfo screen = Screen(0);
    left_ = screen.AvailableLeft + std::max(0, (screen.AvailableWidth - contentWidth_) / 2);
    top_ = screen.AvailableTop + menuBarHeight() +
           std::max(0, (screen.AvailableHeight - contentHeight_ - menuBarHeight()) / 2);
    positionSet_ = true;
}

void Window::Show()
{
    designShowPending_ = false;
    if (closed_)
        return;
    if (!shownOnce_) {
        placeOnScreen();
        requestGeometry();
        shownOnce_ = true;
    }
    // Opened while a modal window is up (from that window's menus): it
    // belongs to the modal window, which keeps it in front and lets it take
    // input, rather than behind and blocked.
    if (windowModality() == Qt::NonModal) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this && modal->windowHandle()) {
            winId();
            if (windowHandle())
                windowHandle()->setTransientParent(modal->windowHandle());
        }
    }
    if (fullScreen_)
        showFullScreen();
    else
        show();
    // The frame's size is known once the window system shows the window.
    if (keepFrameInArea_ && !frameFitAfterShowing_ && windowHandle())
        windowHandle()->installEventFilter(this);
    raise();
    activateWindow();
}

void Window::KeepFrameInAvailableArea()
{
    keepFrameInArea_ = true;
    fitFrameInAvailableArea();
}

QMargins Window::SystemFrameMargins() const
{
    // Told by the window system once the window shows; nothing before.
    const bool shown = windowHandle() && windowHandle()->isExposed();
    if (const std::optional<QMargins> forced = SystemFrameForTesting())
        return shown ? *forced : QMargins();
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

void Window::fitFrameInAvailableArea()
{
    const ScreenInfo s = Screen(0);
    QMargins frame = SystemFrameMargins();
    frame.setTop(frame.top() + menuBarHeight());
    const QRect fitted = FitFrameInArea(QRect(Left(), Top(), Width(), Height()), frame,
                                        QRect(s.AvailableLeft, s.AvailableTop, s.AvailableWidth, s.AvailableHeight));
    if (fitted == QRect(Left(), Top(), Width(), Height()))
        return;
    SetWidth(fitted.width());
    SetHeight(fitted.height());
    SetTop(fitted.top());
    SetLeft(fitted.left());
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && keepFrameInArea_ && !frameFitAfterShowing_
        && windowHandle()->isExposed()) {
        frameFitAfterShowing_ = true;
        windowHandle()->removeEventFilter(this);
        fitFrameInAvailableArea();
    }
    return QWidget::eventFilter(watched, event);
}

void Window::ShowModal()
{
    if (closed_)
        return;
    QPointer<Window> self(this);
    if (windowModality() != Qt::ApplicationModal) {
        // Modality can only change while hidden: a window not shown yet is
        // shown once, already modal; only one shown before is hidden first.
        if (isVisible())
            hide();
        setWindowModality(Qt::ApplicationModal);
    }
    Show();
    if (!self || closed_)
        return;
    QEventLoop loop;
    connect(this, &Window::closed, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void Window::Hide()
{
    designShowPending_ = false;
    hide();
}

void Window::Close()
{
    close();
}

void Window::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted() || closed_)
        return;
    closed_ = true;
    resizedTimer_->stop();
    emit closed();
    if (Application* app = Application::Instance())
        app->noteWindowClosed();
}

void Window::SetTitle(const QString& title)
{
    title_ = title;
    // Given an empty title, the window system shows the program's name
    // instead: a blank shows nothing, as asked.
    setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
}

// --- geometry --------------------------------------------------------------

int Window::menuBarHeight() const
{
    if (!menuBarWidget_ || !menuBarVisible_)
        return 0;
    return menuBarWidget_->sizeHint().height();
}

int Window::Left() const
{
    return left_;
}

int Window::Top() const
{
    return top_;
}

void Window::SetLeft(int v)
{
    left_ = v;
    positionSet_ = true;
    requestGeometry();
}

void Window::SetTop(int v)
{
    top_ = v;
    positionSet_ = true;
    requestGeometry();
}

void Window::SetWidth(int v)
{
    if (resizeable_)
        v = std::clamp(v, std::min(minWidth_, maxWidth_), maxWidth_);
    contentWidth_ = std::max(1, v);
    requestGeometry();
}

void Window::SetHeight(int v)
{
    if (resizeable_)
        v = std::clamp(v, std::min(minHeight_, maxHeight_), maxHeight_);
    contentHeight_ = std::max(1, v);
    requestGeometry();
}

void Window::SetMinWidth(int v)
{
    minWidth_ = v;
    applySizeLimits();
}

void Window::SetMinHeight(int v)
{
    minHeight_ = v;
    applySizeLimits();
}

void Window::SetMaxWidth(int v)
{
    maxWidth_ = v;
    applySizeLimits();
}

void Window::SetMaxHeight(int v)
{
    maxHeight_ = v;
    applySizeLimits();
}

void Window::SetResizeable(bool on)
{
    resizeable_ = on;
    applySizeLimits();
    applyFrameHints();
}

void Window::applySizeLimits()
{
    const int bar = menuBarHeight();
    const bool was = applyingGeometry_;
    applyingGeometry_ = true;
    if (resizeable_) {
        setMinimumSize(std::max(0, minWidth_), std::max(0, minHeight_) + bar);
        setMaximumSize(std::min(maxWidth_, QWIDGETSIZE_MAX), std::min(maxHeight_ + bar, QWIDGETSIZE_MAX));
    } else {
        setFixedSize(contentWidth_, contentHeight_ + bar);
    }
    applyingGeometry_ = was;
}

void Window::requestGeometry()
{
    const int bar = menuBarHeight();
    applyingGeometry_ = true;
    applySizeLimits();
    if (positionSet_)
        setGeometry(left_, top_ - bar, contentWidth_, contentHeight_ + bar);
    else
        resize(contentWidth_, contentHeight_ + bar);
    applyingGeometry_ = false;
    // The platform may report the new size later; the controls follow now.
    layoutContent();
}

void Window::layoutContent(bool byCode)
{
    const int bar = menuBarHeight();
    if (menuBarWidget_) {
        menuBarWidget_->setVisible(menuBarVisible_);
        menuBarWidget_->setGeometry(0, 0, contentWidth_, bar);
    }
    content_->setGeometry(0, bar, contentWidth_, contentHeight_);
    contentSizeChanged(contentWidth_, contentHeight_, byCode);
}

void Window::applyLockRules(int dw, int dh)
{
    // A control on the window keeps its locked edges at their distance from
    // the window's edges; a control on a tab page is moved by its panel,
    // which keeps them at their distance from the panel's edges, so a panel
    // of fixed width keeps its page's controls inside it. Each works from
    // where it stands now.
    const std::vector<QPointer<Control>> controls = controls_;
    for (const QPointer<Control>& control : controls) {
        if (control && !control->ParentPanel())
            control->applyLocks(dw, dh);
    }
}

void Window::contentSizeChanged(int width, int height, bool byCode)
{
    const int dw = width - laidOutWidth_;
    const int dh = height - laidOutHeight_;
    if (dw == 0 && dh == 0)
        return;
    laidOutWidth_ = width;
    laidOutHeight_ = height;
    applyLockRules(dw, dh);
    if (!built_ || closed_)
        return;
    Guarded([&] {
        if (Resizing)
            Resizing();
    });
    if (byCode) {
        // A size set in code is complete at once: Resized follows now, while
        // the code that set it still holds the state it expects.
        raiseResized();
    } else {
        // The user's live resize: Resized once the size stops changing.
        resizedTimer_->start();
    }
}

void Window::FlushResized()
{
    if (resizedTimer_->isActive())
        raiseResized();
}

void Window::raiseResized()
{
    resizedTimer_->stop();
    // Its handler may run commands (a contact sheet's rebuild): while one
    // runs, it comes once that has ended, for the size the window has then.
    WhenNoCommandRuns(this, "Resized", [this] { raiseOwn(&Window::Resized); });
}

void Window::raiseOwn(std::function<void()> Window::*event)
{
    if (closed_)
        return;
    Guarded([&] {
        if (this->*event)
            (this->*event)();
    });
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The platform may deliver late echoes of sizes set in code before, also
    // to a hidden or closing window, whose controls already follow every size
    // set in code: only a size a shown window really has now counts.
    if (!isVisible() || event->size() != size())
        return;
    const int bar = menuBarHeight();
    const int width = event->size().width();
    const int height = event->size().height() - bar;
    if (width == contentWidth_ && height == contentHeight_)
        return;
    contentWidth_ = width;
    contentHeight_ = std::max(0, height);
    layoutContent(false);
}

void Window::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (applyingGeometry_ || !isVisible())
        return;
    left_ = geometry().x();
    top_ = geometry().y() + menuBarHeight();
}

// --- looks -----------------------------------------------------------------

void Window::applyFrameHints()
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (closeButton_)
        flags |= Qt::WindowCloseButtonHint;
    if (minimizeButton_)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximizeButton_ && resizeable_)
        flags |= Qt::WindowMaximizeButtonHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

void Window::SetCloseButton(bool on)
{
    closeButton_ = on;
    applyFrameHints();
}

void Window::SetMinimizeButton(bool on)
{
    minimizeButton_ = on;
    applyFrameHints();
}

void Window::SetMaximizeButton(bool on)
{
    maximizeButton_ = on;
    applyFrameHints();
}

void Window::applyBackground()
{
    QPalette pal = content_->palette();
    if (hasBackColor_)
        pal.setColor(QPalette::Window, backColor_.toQColor());
    else
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    content_->setPalette(pal);
    content_->setAutoFillBackground(true);
}

void Window::SetHasBackColor(bool on)
{
    hasBackColor_ = on;
    applyBackground();
}

void Window::SetBackColor(Color c)
{
    backColor_ = c;
    applyBackground();
}

void Window::SetVisible(bool on)
{
    visible_ = on;
    if (!built_)
        return;
    if (on)
        Show();
    else
        Hide();
}

void Window::SetMenuBarVisible(bool on)
{
    menuBarVisible_ = on;
    rebuildMenuBar();
}

// --- menus -----------------------------------------------------------------

void Window::SetMenuBar(fw::MenuBar* bar)
{
    if (menuBar_)
        disconnect(menuBar_, nullptr, this, nullptr);
    menuBar_ = bar;
    if (bar)
        connect(bar, &MenuItem::structureChanged, this, &Window::rebuildMenuBar);
    rebuildMenuBar();
}

void Window::rebuildMenuBar()
{
    const int oldBar = menuBarHeight();
    delete menuBarWidget_;
    menuBarWidget_ = nullptr;
    fw::MenuBar* bar = menuBar_;
    if (!bar && Application::Instance())
        bar = Application::Instance()->MenuBar();
    if (bar && menuBarVisible_) {
        menuBarWidget_ = new QMenuBar(this);
        menuBarWidget_->setObjectName(QStringLiteral("menuBar"));
        menuBarWidget_->setNativeMenuBar(false);
        for (int i = 0; i < bar->Count(); ++i) {
            MenuItem* item = bar->Item(i);
            if (item->IsSeparator())
                continue;
            if (item->Count() == 0) {
                menuBarWidget_->addAction(item->action());
                continue;
            }
            QMenu* menu = item->buildMenu(menuBarWidget_);
            connect(menu, &QMenu::aboutToShow, this, &Window::RaiseEnableMenuItems);
            menuBarWidget_->addMenu(menu);
        }
        menuBarWidget_->show();
    }
    // The content area keeps its size; the window grows or shrinks by the bar.
    if (menuBarHeight() != oldBar)
        requestGeometry();
    else
        layoutContent();
}

void Window::AddMenuHandler(const QString& itemName, std::function<bool()> handler)
{
    menuHandlers_[itemName] = std::move(handler);
}

bool Window::HasMenuHandler(const QString& itemName) const
{
    return menuHandlers_.count(itemName) > 0;
}

bool Window::RunMenuHandler(const QString& itemName)
{
    auto it = menuHandlers_.find(itemName);
    if (it == menuHandlers_.end() || !it->second)
        return false;
    std::function<bool()> handler = it->second;
    return Guarded([&] { return handler(); });
}

void Window::RaiseEnableMenuItems()
{
    fw::MenuBar* bar = menuBar_;
    if (!bar && Application::Instance())
        bar = Application::Instance()->MenuBar();
    if (bar) {
        bar->forEach([](MenuItem& item) {
            if (item.AutoEnable())
                item.SetEnabled(true);
        });
    }
    Guarded([&] {
        if (EnableMenuItems)
            EnableMenuItems();
    });
}

Window* Window::MenuTarget()
{
    if (auto* active = qobject_cast<Window*>(QApplication::activeWindow()); active && !active->IsClosed())
        return active;
    if (lastActive() && !lastActive()->IsClosed())
        return lastActive();
    return nullptr;
}

void DispatchMenuItem(MenuItem& item)
{
    const QString name = item.Name();
    QPointer<Window> window = Window::MenuTarget();
    if (window && window->RunMenuHandler(name))
        return;
    if (Application* app = Application::Instance(); app && app->RunMenuHandler(name))
        return;
    if (item.Kind() == MenuItemKind::Quit) {
        Application::Quit(0);
        return;
    }
    StandardEditAction(name);
}

std::vector<Window*> OpenWindows()
{
    std::vector<Window*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && !window->IsClosed())
            windows.push_back(window);
    }
    return windows;
}

// --- events ----------------------------------------------------------------

bool Window::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        lastActive() = this;
        // Raised by the window system, not by the user's hand: while a
        // command runs, the handlers wait for it.
        WhenNoCommandRuns(this, "Activate", [this] {
            if (closed_)
                return;
            RaiseEnableMenuItems();
            raiseOwn(&Window::Activate);
        });
        break;
    case QEvent::WindowDeactivate:
        WhenNoCommandRuns(this, "Deactivate", [this] { raiseOwn(&Window::Deactivate); });
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void Window::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool isEscape = key == Qt::Key_Escape;
    if ((isReturn || isEscape) && IsKeyRepeat(*event)) {
        // Default and cancel buttons act on a fresh press only.
        event->accept();
        return;
    }
    if (isReturn || isEscape) {
        for (const QPointer<Control>& control : controls_) {
            auto* button = qobject_cast<PushButton*>(control.data());
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            if ((isReturn && button->TakesReturnAnywhere()) || (isEscape && button->Cancel())) {
                button->Push();
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

int Window::MouseX() const
{
    return content_->mapFromGlobal(Control::pointerGlobalPos()).x();
}

int Window::MouseY() const
{
    return content_->mapFromGlobal(Control::pointerGlobalPos()).y();
}

// --- records ---------------------------------------------------------------

void Window::ApplyRecord(const QByteArray& bytes)
{
    ApplyEntries(*this, DecodeRecord(bytes, QByteArrayLiteral("Window")));
}

void Window::ApplyRecord(const RecordBuilder& record)
{
    ApplyRecord(record.bytes());
}

bool Window::SetPropertyEntry(const PropEntry& entry)
{
    return ApplyWindowEntry(*this, entry);
}

} // namespace fw

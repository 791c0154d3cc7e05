/*
 * Test drivers for the real windows. ScriptedDialogs answers the dialog seam from queues and
 * records what was asked. ScopedScriptedDialogs installs one and reinstalls the previous provider
 * on destruction. PressButton finds a control or Qt button by name or caption and clicks it.
 * ModalAnswerer polls on a timer, which still fires inside a modal window's own event loop, and
 * presses once on the first new modal window or popup menu.
 */
#include "framework/testing.h"

#include "framework/canvas.h"
#include "framework/controls.h"
#include "framework/window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace fw::testing {

void ScriptedDialogs::MsgBox(const QString& text)
{
    messages << text;
    if (echoToStderr) {
        std::fprintf(stderr, "MsgBox: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
    }
}

std::optional<Color> ScriptedDialogs::SelectColor(Color, const QString& prompt)
{
    colorPrompts << prompt;
    if (colors.empty())
        return std::nullopt;
    std::optional<Color> answer = colors.front();
    colors.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::SelectFolder()
{
    ++folderRequests;
    if (folders.empty())
        return std::nullopt;
    // A queued std::nullopt is a scripted Cancel and is used up like an answer; only an empty
    // queue is left untouched.
    const bool cancelled = !folders.front().has_value();
    const QString path = cancelled ? QString() : *folders.front();
    folders.pop_front();
    if (cancelled)
        return std::nullopt;
    return path;
}

void ScriptedDialogs::ShowURL(const QString& url)
{
    urls << url;
}

ScopedScriptedDialogs::ScopedScriptedDialogs(bool echoToStderr)
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs->echoToStderr = echoToStderr;
    // Taken before ownership moves into the seam; usable only while this object keeps it
    // installed.
    dialogs_ = dialogs.get();
    previous_ = SetDialogProvider(std::move(dialogs));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    // The scripted provider handed back here is not kept, so dialogs_ must not be used after this.
    SetDialogProvider(std::move(previous_));
}

namespace {

// "&&" is parked as \x01 while single ampersands are removed. Example: "Save && &Quit" becomes
// "Save \x01 &Quit", then "Save \x01 Quit", then "Save & Quit".
QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void clickAtCentre(QWidget* widget)
{
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

bool pressMenuRow(QMenu* menu, const QString& row)
{
    for (QAction* action : menu->actions()) {
        if (withoutMnemonic(action->text()) == row || action->objectName() == row) {
            menu->setActiveAction(action);
            // Return on the active action triggers it, as the keyboard would.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &key);
            return true;
        }
    }
    return false;
}

} // namespace

bool PressButton(QWidget* window, const QString& button)
{
    if (!window)
        return false;
    if (auto* menu = qobject_cast<QMenu*>(window))
        return pressMenuRow(menu, button);
    // Only the four button-like kinds get a caption; any other control matches by Name alone.
    for (Control* control : window->findChildren<Control*>()) {
        QString caption;
        if (auto* push = qobject_cast<PushButton*>(control))
            caption = push->Caption();
        else if (auto* bevel = qobject_cast<BevelButton*>(control))
            caption = bevel->Caption();
        else if (auto* check = qobject_cast<CheckBox*>(control))
            caption = check->Caption();
        else if (auto* radio = qobject_cast<RadioButton*>(control))
            caption = radio->Caption();
        if (control->Name() != button && (caption.isEmpty() || withoutMnemonic(caption) != button))
            continue;
        // A control without an inner Qt button gets a press and release at its centre.
        if (auto* push = qobject_cast<PushButton*>(control)) {
            push->Push();
        } else if (auto* inner = control->findChild<QAbstractButton*>()) {
            inner->click();
        } else {
            clickAtCentre(control);
        }
        return true;
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->objectName() == button || withoutMnemonic(b->text()) == button) {
            b->click();
            return true;
        }
    }
    return false;
}

ModalAnswerer::ModalAnswerer(const QString& button) : button_(button)
{
    // A modal window already up at construction is never answered.
    alreadyModal_ = QApplication::activeModalWidget();
    timer_ = new QTimer(this);
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer_->start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::poll()
{
    if (answered_)
        return;
    QWidget* target = QApplication::activePopupWidget();
    if (!qobject_cast<QMenu*>(target))
        target = nullptr;
    if (!target) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != alreadyModal_ && modal->isVisible())
            target = modal;
    }
    if (!target)
        return;
    // Read before pressing, since the press may close the window.
    const QString name = target->objectName();
    // When the button is not found yet, polling goes on, as the window's controls may appear
    // later; one success stops it.
    if (PressButton(target, button_)) {
        answered_ = true;
        windowName_ = name;
        timer_->stop();
    }
}

} // namespace fw::testing

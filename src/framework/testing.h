#pragma once

// Helpers for tests that drive the real windows: scripted answers for the
// dialog seam, and a watcher that answers the next modal window by pressing
// one of its buttons.

#include "framework/dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class QTimer;

namespace fw::testing {

// A DialogProvider that shows nothing: messages are recorded, answers come
// from queues (empty queue: SelectColor and SelectFolder cancel).
class ScriptedDialogs : public DialogProvider {
public:
    void MsgBox(const QString& text) override;
    std::optional<Color> SelectColor(Color initial, const QString& prompt) override;
    std::optional<QString> SelectFolder() override;
    void ShowURL(const QString& url) override;

    // Answers, used first in, first out; std::nullopt stands for Cancel.
    std::deque<std::optional<Color>> colors;
    std::deque<std::optional<QString>> folders;
    // What was asked.
    QStringList messages;
    QStringList colorPrompts;
    QStringList urls;
    int folderRequests = 0;
    // Also write each message to standard error (for child-process tests).
    bool echoToStderr = false;
};

// Installs a ScriptedDialogs for the lifetime of this object (and puts the
// previous provider back afterwards). Also optionally echoes messages to
// standard error, so a child process's output shows them.
class ScopedScriptedDialogs {
public:
    explicit ScopedScriptedDialogs(bool echoToStderr = false);
    ~ScopedScriptedDialogs();
    ScriptedDialogs& operator*() { return *dialogs_; }
    ScriptedDialogs* operator->() { return dialogs_; }

private:
    ScriptedDialogs* dialogs_ = nullptr; // owned by the seam while installed
    std::unique_ptr<DialogProvider> previous_;
};

// Watches for the next modal window (a fw::Window shown with ShowModal, or any
// QDialog/QMessageBox) that appears after construction and presses its button
// `button`: a control or QAbstractButton whose objectName or caption ("&"
// ignored) is `button`. Works while the modal window's own event loop runs.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    explicit ModalAnswerer(const QString& button);
    ~ModalAnswerer() override;
    bool answered() const { return answered_; }
    // objectName of the window it answered.
    QString windowName() const { return windowName_; }

private:
    void poll();

    QString button_;
    QPointer<QWidget> alreadyModal_;
    QTimer* timer_ = nullptr;
    bool answered_ = false;
    QString windowName_;
};

// Presses a button of a window found by objectName or caption: a PushButton,
// BevelButton, CheckBox or RadioButton control clicks as the user does; a
// Canvas or Rectangle gets a mouse-down and -up at its centre. True when found.
bool PressButton(QWidget* window, const QString& button);

} // namespace fw::testing

#pragma once

// Answers the message boxes that come up while it lives, whatever loop shows
// them: each new one is handed to `answer` (which presses a key, clicks, or
// closes it as the user would) once, and its text kept. A box still up after
// hangbound.h's time is hidden, which ends its loop without a close anything
// could hold: a box that takes no input fails its test instead of hanging it.

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMessageBox;

namespace testsupport {

class MessageBoxAnswers {
public:
    explicit MessageBoxAnswers(std::function<void(QMessageBox&)> answer);
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

    // The texts of the boxes answered, in order.
    const QStringList& texts() const { return texts_; }
    // Whether a box had to be hidden, having taken no answer.
    bool rescued() const { return rescued_; }

    // The message box showing now, if any.
    static QMessageBox* Shown();

private:
    std::function<void(QMessageBox&)> answer_;
    QStringList texts_;
    bool rescued_ = false;
    QTimer poll_;
    QElapsedTimer answeredAt_;
};

} // namespace testsupport

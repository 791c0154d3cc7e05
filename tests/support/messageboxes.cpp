/*
 * Every 50 ms the timer looks for a visible modal message box, answers each box once, keeps its
 * text and starts the clock; a box still showing more than kHangMs after its answer is hidden and
 * marks the rescue.
 */
#include "support/messageboxes.h"

#include "support/hangbound.h"

#include <QApplication>
#include <QMessageBox>

namespace testsupport {

MessageBoxAnswers::MessageBoxAnswers(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer))
{
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        QMessageBox* box = Shown();
        if (!box)
            return;
        // The mark lives on the box itself, so a new box gets its own answer and restarts the
        // clock.
        if (!box->property("answered").toBool()) {
            box->setProperty("answered", true);
            texts_ << box->text();
            answeredAt_.start();
            answer_(*box);
        } else if (answeredAt_.elapsed() > kHangMs) {
            rescued_ = true;
            box->hide();
        }
    });
    poll_.start(50);
}

QMessageBox* MessageBoxAnswers::Shown()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box that is still the active modal widget but hidden counts as none.
    return box && box->isVisible() ? box : nullptr;
}

} // namespace testsupport

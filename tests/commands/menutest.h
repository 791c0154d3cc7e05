#pragma once

// Helpers of the command menu's GUI tests: scripted answers to the
// confirmation question, snapshots of folders, another user's moves, and the
// main window opened with the menu's rows in.

#include "mainwindow/windowtest.h"

#include "dialogs/windowconfirmation.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMap>
#include <QTimer>

#include <functional>

namespace menutest {

// Answers every confirmation question while it lives: records the question
// and presses "OUI" or "NON", or closes the window by its close box.
class ConfirmationAnswers {
public:
    // HeldReturn: the Return key goes down in the window (its default button
    // is "NON"); its auto-repeats are the test's to send.
    enum class Answer { Oui, Non, CloseBox, HeldReturn };
    // `whileAsked` runs while each question is up, just before the answer.
    explicit ConfirmationAnswers(Answer answer, std::function<void()> whileAsked = {})
        : answer_(answer), whileAsked_(std::move(whileAsked))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    QStringList questions;

private:
    void poll()
    {
        WindowConfirmation* w = fw::SharedIfOpen<WindowConfirmation>();
        if (!w || !w->isVisible())
            return;
        questions << w->StaticTextMessage->Text();
        if (whileAsked_)
            whileAsked_();
        switch (answer_) {
        case Answer::Oui: w->PushButton2->Push(); break;
        case Answer::Non: w->PushButton1->Push(); break;
        case Answer::CloseBox: w->close(); break;
        case Answer::HeldReturn: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &press);
            break;
        }
        }
    }
    Answer answer_;
    std::function<void()> whileAsked_;
    QTimer timer_;
};

using Answer = ConfirmationAnswers::Answer;

// Every item under `folder` (links not followed) with its bytes, a folder
// as "/", a link as "-> " and its target.
inline QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> items;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = info.filePath().mid(folder.size());
        if (info.isSymLink()) {
            items[name] = "-> " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            items[name] = "/";
        } else {
            QFile file(info.filePath());
            items[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
    }
    return items;
}

// Another user's move: the folder goes aside and a link to `to` takes its name.
inline void SwapForLink(const QString& folder, const QString& to)
{
    ASSERT_TRUE(QDir().rename(folder, folder + ".old"));
    ASSERT_TRUE(QFile::link(to, folder));
}

} // namespace menutest

class CommandMenuTest : public windowtest::MainWindowTest {
protected:
    WindowPrincipale& OpenIn(const QString& language)
    {
        Globals::LangueCompilation = language;
        WindowPrincipale& w = Open();
        w.LocalisationWindowPrincipale(); // puts the menu's seven rows in
        C<fw::EditField>("EditFieldterminal").SetText("before");
        return w;
    }
    void Paths(const QString& source, const QString& destination = QString())
    {
        C<fw::EditField>("EditFieldElementChoisiSource").SetText(source);
        C<fw::EditField>("EditFieldElementChoisidestination").SetText(destination);
    }
    void Choose(int row) { C<fw::BevelButton>("BevelButton1").ChooseRow(row); }
    QString Terminal() { return C<fw::EditField>("EditFieldterminal").Text(); }
    QString CommandLine() { return C<fw::EditField>("EditFieldELigneDeCommande").Text(); }
    fw::Listbox& Source() { return C<fw::Listbox>("ListBoxListingDossier"); }
};


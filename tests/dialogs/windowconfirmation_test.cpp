/*
 * Tests the modal yes/no confirmation window by driving it the way its callers do: clear the
 * shared answer flag, set the question, show the window modally and read the flag back afterwards.
 * Ask queues a zero-delay timer before ShowModal, so the scripted answer runs inside the modal
 * event loop once the window is up. Without that timer ShowModal would block with nothing to
 * answer it. The tests cover each way of answering, check that every answer leaves no window open,
 * and check that each new window takes its title from the language set at that moment.
 */
#include "app/testapp.h"
#include "dialogs/windowconfirmation.h"
#include "framework/controls.h"
#include "framework/testing.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the callers' protocol; `answer` acts on the window while it is modal.
bool Ask(const QString& question, const std::function<void(WindowConfirmation&)>& answer, QString* titleSeen = nullptr,
         QString* textSeen = nullptr)
{
    Globals::ConfirmationEffacement = false;
    WindowConfirmation& w = fw::Shared<WindowConfirmation>();
    w.StaticTextMessage->SetText(question);
    // A zero-delay single shot fires only when an event loop runs, so it runs inside ShowModal
    // below, after the window shows. It records what the window shows before `answer` closes it.
    QTimer::singleShot(0, &w, [&w, answer, titleSeen, textSeen] {
        if (titleSeen)
            *titleSeen = w.Title();
        if (textSeen)
            *textSeen = w.StaticTextMessage->Text();
        answer(w);
    });
    // Blocks until the answer closes the window. The window sets the flag during this call, if it
    // sets it at all.
    w.ShowModal();
    return Globals::ConfirmationEffacement;
}

} // namespace

TEST(WindowConfirmation, EachAnswer)
{
    testapp::AppFolder folder;
    struct Case { const char* what; std::function<void(WindowConfirmation&)> act; bool expected; };
    const Case cases[] = {
        {"OUI", [](WindowConfirmation& w) { QTest::mouseClick(w.PushButton2->findChild<QAbstractButton*>(), Qt::LeftButton); }, true},
        {"NON", [](WindowConfirmation& w) { QTest::mouseClick(w.PushButton1->findChild<QAbstractButton*>(), Qt::LeftButton); }, false},
        {"close box", [](WindowConfirmation& w) { w.close(); }, false},
        {"Return answers NON", [](WindowConfirmation& w) { QTest::keyClick(&w, Qt::Key_Return); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A "yes" left over from an earlier question never leaks into this one.
        Globals::ConfirmationEffacement = true;
        // Only the "OUI" button, pushButton2, yields true. "NON", the close box and Return all
        // leave the flag false.
        EXPECT_EQ(Ask(QStringLiteral("Effacer le fichier ?"), c.act), c.expected);
        EXPECT_EQ(fw::SharedIfOpen<WindowConfirmation>(), nullptr); // closed, and so destroyed
    }
}

TEST(WindowConfirmation, FreshWindowWithTheTitleOfTheMoment)
{
    testapp::AppFolder folder;
    struct Case { QString language; QString title; };
    const Case cases[] = {
        {"french", "Confirmation / Annulation"}, {"english", "Confirmation / Cancelation"},
        {"spanish", "spanish"}, {"cymraeg", "cymraeg"}, {"russian", ""}, {"german", ""},
        {QStringLiteral("\u010Desky"), ""}, {"", ""},
    };
    const auto pressNon = [](WindowConfirmation& w) { w.PushButton1->Push(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // Set before Ask fetches the shared window, so the window built there reads this language
        // for its title.
        Globals::LangueCompilation = c.language;
        QString title, text;
        Ask("Question " + c.language, pressNon, &title, &text);
        EXPECT_EQ(title, c.title);
        // Each pass asks a different question, so text left over from an earlier window would fail
        // here.
        EXPECT_EQ(text, "Question " + c.language); // the previous question does not linger
    }

    // The design texts until the window opens and the caller sets its question.
    WindowConfirmation& w = fw::Shared<WindowConfirmation>();
    // The loop closed every window, so this is a new one still showing its design texts.
    EXPECT_EQ(w.StaticTextMessage->Text(), "Untitled");
    EXPECT_EQ(w.PushButton1->Caption(), "NON");
    EXPECT_EQ(w.PushButton2->Caption(), "OUI");
    EXPECT_TRUE(w.PushButton1->Default());
    EXPECT_EQ(w.Width(), 612);
    EXPECT_EQ(w.Height(), 193);
    w.Close();
}

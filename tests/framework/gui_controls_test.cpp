// The framework's controls as the windows use them: pop-up rows and ListIndex,
// the text field's selection and styles, the bevel button's pop-up menu, the
// canvas's claimed drag with MouseX, and the dialog seam.

#include "gui_testwindow.h"

#include "framework/picture.h"
#include "framework/testing.h"
#include "framework/textview.h"
#include "support/hangbound.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test builds a fresh 500 by 400 window from a record. Controls are added and given their
// records before show(), which builds the window and waits until it is exposed. TearDown closes
// the window.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new fw::Window(QStringLiteral("ControlsWindow"));
        window->ApplyRecord(guitest::WindowRecord(500, 400, QStringLiteral("Controls")));
    }
    void TearDown() override { window->Close(); }
    void show()
    {
        window->Build();
        // A failed ASSERT here ends only this helper: the test is marked failed, but the caller
        // goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testsupport::kHangMs));
    }
    // A field as the terminal pane: multi-line, styled, yellow on grey.
    fw::EditField* AddTerminal()
    {
        auto* field = window->AddControl<fw::EditField>("EditFieldterminal");
        // Tests read these values back as the field's own defaults: yellow text on grey at size
        // 10.
        field->ApplyRecord(guitest::ControlRecord("EditField", "EditFieldterminal", 10, 10, 400, 300, "LTRB")
                               .Bool("Multiline", true)
                               .Bool("Styled", true)
                               .Col("TextColor", fw::Color(0xFFFF00))
                               .Col("BackColor", fw::Color(0x666666))
                               .Int("TextSize", 10));
        return field;
    }
    fw::Window* window = nullptr;
};

} // namespace

TEST_F(ControlsTest, APopupMenuHasNoChosenRowAfterDeleteAllRowsAndAfterAdding)
{
    auto* popup = window->AddControl<fw::PopupMenu>("PopupMenuRechercher");
    QStringList changes;
    // Change records the index seen at each change, so the list shows both which changes fired and
    // in what order.
    popup->Change = [&] { changes << QString::number(popup->ListIndex()); };
    popup->ApplyRecord(guitest::ControlRecord("PopupMenu", "PopupMenuRechercher", 10, 10, 200, 20, "LTR")
                           .Str("InitialValue", QStringLiteral("dans les archives"))
                           .Int("ListIndex", 0));
    show();
    EXPECT_EQ(popup->ListCount(), 1);
    EXPECT_EQ(popup->ListIndex(), 0);
    EXPECT_EQ(popup->Text(), QStringLiteral("dans les archives"));
    popup->AddRow(QStringLiteral("dans les volumes montés"));
    EXPECT_EQ(popup->ListIndex(), 0); // adding keeps the chosen row

    changes.clear();
    // DeleteAllRows raises Change once, with -1, and clears Text.
    popup->DeleteAllRows();
    EXPECT_EQ(popup->ListIndex(), -1);
    EXPECT_EQ(popup->Text(), QString());
    EXPECT_EQ(changes, QStringList{"-1"});

    // Rows added to an empty pop-up leave it without a chosen row.
    popup->AddRow(QStringLiteral("contient"));
    popup->AddRow(QStringLiteral("commence par"));
    EXPECT_EQ(popup->ListIndex(), -1);
    EXPECT_EQ(popup->Text(), QString());
    EXPECT_EQ(popup->List(1), QStringLiteral("commence par"));
    EXPECT_EQ(changes, QStringList{"-1"});

    popup->SetListIndex(1);
    EXPECT_EQ(popup->Text(), QStringLiteral("commence par"));
    // An index with no row is ignored and raises no Change, so the log ends "-1", "1".
    popup->SetListIndex(7); // no such row: unchanged
    EXPECT_EQ(popup->ListIndex(), 1);
    EXPECT_EQ(changes, (QStringList{"-1", "1"}));
}

TEST_F(ControlsTest, TheStyledFieldsSelectionRules)
{
    fw::EditField* field = AddTerminal();
    int textChanges = 0;
    field->TextChange = [&] { ++textChanges; };
    show();
    ASSERT_NE(field->textEdit(), nullptr);

    field->SetText(QStringLiteral("alpha\nbeta\ngamma\n"));
    // SetText raises TextChange once and leaves the caret at the start.
    EXPECT_EQ(textChanges, 1);
    EXPECT_EQ(field->SelStart(), 0);
    EXPECT_EQ(field->SelLength(), 0);

    struct Step {
        int start, length; // -1: not set in this step
        int wantStart, wantLength;
        const char* wantText;
    };
    // The text has 17 characters: "beta" spans 6 to 9 and "gamma\n" spans 11 to 16. Start 13 keeps
    // length 4, giving 13 to 16. Start 15 leaves only 2. Start 12 with length 100 clips to 17 − 12
    // = 5. Start 100 clamps to 17 with length 0.
    const Step steps[] = {
        {6, 4, 6, 4, "beta"},       // start then length
        {0, -1, 0, 4, "alph"},      // setting the start keeps the length
        {13, -1, 13, 4, "mma\n"},   // the last four characters
        {15, -1, 15, 2, "a\n"},     // would run past the end: up to the end
        {12, 100, 12, 5, "amma\n"}, // far past the end: the rest of the text
        {100, -1, 17, 0, ""},       // a start past the end: at the end
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.wantText);
        // Only the parts a step sets are applied, so the effect of setting the start alone shows.
        if (s.start >= 0)
            field->SetSelStart(s.start);
        if (s.length >= 0)
            field->SetSelLength(s.length);
        EXPECT_EQ(field->SelStart(), s.wantStart);
        EXPECT_EQ(field->SelLength(), s.wantLength);
        EXPECT_EQ(field->SelText(), QString::fromUtf8(s.wantText));
    }

    // Styles on the selection, and the selection's text size read back.
    field->SetSelStart(6);
    field->SetSelLength(4);
    const int before = textChanges;
    field->SetSelTextColor(fw::Color(0xFF0000));
    field->SetSelBold(true);
    field->SetSelTextSize(18);
    // Colour, bold and size change only formats, so TextChange must not fire.
    EXPECT_EQ(textChanges, before); // styling is no change of the text
    EXPECT_EQ(field->SelTextSize(), 18);
    EXPECT_TRUE(field->SelBold());
    EXPECT_EQ(field->SelTextColor(), fw::Color(0xFF0000));
    // A cursor's charFormat is that of the character before its position. Position 8 probes the
    // "e" of "beta"; position 2 probes the "l" of "alpha".
    QTextCursor probe(field->textEdit()->document());
    probe.setPosition(8); // inside "beta"
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(255, 0, 0));
    probe.setPosition(2); // inside "alpha": untouched
    EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    field->SetSelStart(0);
    field->SetSelLength(3);
    // The first three characters were never styled and report the field's size, 10.
    EXPECT_EQ(field->SelTextSize(), 10);

    // Replacing the selection; then replacing the whole text selects nothing.
    field->SetSelText(QStringLiteral("ALP"));
    EXPECT_TRUE(field->Text().startsWith(QStringLiteral("ALPha\nbeta")));
    field->SetText(QStringLiteral("x"));
    EXPECT_EQ(field->SelLength(), 0);
    EXPECT_EQ(field->Text(), QStringLiteral("x"));
}

// A new text takes the field's own colour and font, whatever styles the old
// text had where the insertion point stood (start, middle or end).
TEST_F(ControlsTest, SettingTheTextDropsTheStylesFoundAtTheInsertionPoint)
{
    auto* field = window->AddControl<fw::EditField>("EditFieldterminal");
    field->ApplyRecord(guitest::ControlRecord("EditField", "EditFieldterminal", 10, 10, 400, 300, "LTRB")
                           .Bool("Multiline", true)
                           .Bool("Styled", true)
                           .Col("TextColor", fw::Color(0xFFFF00))
                           .Int("TextSize", 10));
    show();
    // The caret is placed at the start, in the middle, and at the end of the 7-character styled
    // text.
    for (const int caret : {0, 3, 7}) {
        SCOPED_TRACE(caret);
        field->SetText(QStringLiteral("styled\n"));
        field->SetSelStart(0);
        field->SetSelLength(7);
        field->SetSelTextColor(fw::Color(0xFF0000));
        field->SetSelBold(true);
        field->SetSelTextSize(20);
        // The selection is collapsed first, so the next line moves only the insertion point.
        field->SetSelLength(0);
        field->SetSelStart(caret);

        field->SetText(QStringLiteral("plain\ntext"));
        // Positions 1 to 10 probe each character of the 10-character new text.
        for (int pos = 1; pos <= 10; ++pos) {
            QTextCursor probe(field->textEdit()->document());
            probe.setPosition(pos);
            const QTextCharFormat f = probe.charFormat();
            // No explicit colour, weight or pixel size is left on any character; the new text
            // falls back to the field's own format.
            EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << pos;
            EXPECT_FALSE(f.hasProperty(QTextFormat::FontWeight)) << pos;
            EXPECT_FALSE(f.hasProperty(QTextFormat::FontPixelSize)) << pos;
        }
        // The selection reports the field's yellow and size 10, not the red, 20-point style.
        EXPECT_EQ(field->SelTextColor(), fw::Color(0xFFFF00));
        EXPECT_EQ(field->SelTextSize(), 10);
    }
}

TEST_F(ControlsTest, AMultiMegabyteTextComesBackUnchanged)
{
    auto* field = window->AddControl<fw::EditField>("EditFieldTexte");
    field->ApplyRecord(guitest::ControlRecord("EditField", "EditFieldTexte", 10, 10, 300, 300, "LTRB")
                           .Bool("Multiline", true)
                           .Bool("Styled", true));
    show();
    QString text;
    // Each line holds a no-break space, a tab and an accented letter. The loop repeats it until
    // the text reaches at least 3 × 1024 × 1024 UTF-16 units.
    const QString line = QStringLiteral("00000000  41 42 43 a0 e9 | AB C\u00A0é\t \n");
    while (text.size() < 3 * 1024 * 1024)
        text += line;
    field->SetText(text);
    EXPECT_EQ(field->Text(), text); // no-break spaces and tabs kept
    // Scrolling in the long text must give back the set position.
    field->SetScrollPosition(100);
    EXPECT_EQ(field->ScrollPosition(), 100);
}

// A text that an editable multi-line field would take seconds to lay out
// (very many lines, or a very long one) shows in the large-text view, with
// the field's colours; a shorter text makes the field editable again. Every
// new text raises the change event.
TEST_F(ControlsTest, ATextTooLongToLayOutShowsInTheLargeTextView)
{
    // A field with colours is used so the check can see that they carry over to the large-text
    // view.
    fw::EditField* field = AddTerminal();
    int changes = 0;
    field->TextChange = [&changes] { ++changes; };
    show();
    const struct {
        QString text;
        // "apart" means the text is shown in the large-text view rather than the editable field.
        bool apart;
    } cases[] = {
        {QStringLiteral("short\ntext\n"), false},
        {QStringLiteral("y\n").repeated(30000), true},
        {QStringLiteral("y\n").repeated(30000) + "z", true},
        {QString(20000, QChar(u'a')), true},
        {QString(9000, QChar(u'a')) + "\n" + QString(9000, QChar(u'b')), false},
        {QString(), false},
    };
    // The count rises with each case, so it proves that one change fires per SetText, including
    // when the text moves between views.
    int expectedChanges = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        field->SetText(c.text);
        EXPECT_EQ(changes, ++expectedChanges);
        EXPECT_EQ(field->Text(), c.text);
        // Exactly one of the two views exists at a time.
        EXPECT_EQ(field->textView() != nullptr, c.apart);
        EXPECT_EQ(field->textEdit() != nullptr, !c.apart);
        // Whichever view exists must be visible and carry the field's yellow on grey.
        QWidget* editor = field->textView() ? static_cast<QWidget*>(field->textView())
                                            : static_cast<QWidget*>(field->textEdit());
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(0xFFFF00));
        EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(0x666666));
    }
    // Editable again.
    field->textEdit()->setFocus();
    QTest::keyClicks(field->textEdit(), QStringLiteral("typed"));
    EXPECT_EQ(field->Text(), QStringLiteral("typed"));
}

TEST_F(ControlsTest, AOneLineFieldWithADigitMaskTakesOnlyDigits)
{
    auto* field = window->AddControl<fw::EditField>("EditFieldTaillePolice");
    field->ApplyRecord(guitest::ControlRecord("EditField", "EditFieldTaillePolice", 10, 10, 60, 22, "LT")
                           .Bool("Multiline", false)
                           .Str("Mask", QStringLiteral("##")));
    QStringList changes;
    field->TextChange = [&] { changes << field->Text(); };
    show();
    ASSERT_NE(field->lineEdit(), nullptr);
    field->lineEdit()->setFocus();
    // Letters are refused and the third digit does not fit, so only "1" and then "12" are taken,
    // each raising one TextChange.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("a1b2c3"));
    EXPECT_EQ(field->Text(), QStringLiteral("12"));
    EXPECT_EQ(changes, (QStringList{"1", "12"}));
}

TEST_F(ControlsTest, ABevelButtonsMenuSetsMenuValueBeforeAction)
{
    auto* bevel = window->AddControl<fw::BevelButton>("BevelButton1");
    bevel->ApplyRecord(guitest::ControlRecord("BevelButton", "BevelButton1", 10, 10, 200, 22, "LTR")
                           .Str("Caption", QStringLiteral("Commandes"))
                           .Int("HasMenu", 2)
                           .Int("MenuValue", 0)
                           .Bool("Value", false));
    QList<int> actions;
    // Action logs MenuValue as it stands when Action runs. The expected 2 proves MenuValue is set
    // before Action.
    bevel->Action = [&] { actions << bevel->MenuValue(); };
    show();
    for (const char* row : {"Ouvrir", "Afficher", "Lister & co"})
        bevel->AddRow(QString::fromUtf8(row));
    ASSERT_EQ(bevel->RowCount(), 3);

    {
        // The answerer is armed before the click, picks the row by its text, and ends with the
        // block, before the later clicks.
        fw::testing::ModalAnswerer choose(QStringLiteral("Lister & co"));
        bevel->findChild<QToolButton*>()->click(); // opens the menu and waits for a choice
        EXPECT_TRUE(choose.answered());
    }
    // The third row, counted from 0, gives 2.
    EXPECT_EQ(actions, QList<int>{2});

    bevel->DeleteAllRows();
    bevel->findChild<QToolButton*>()->click(); // no rows: no menu, no Action
    EXPECT_EQ(actions, QList<int>{2});

    // Without a menu a click is the Action.
    bevel->SetHasMenu(0);
    bevel->findChild<QToolButton*>()->click();
    EXPECT_EQ(actions, (QList<int>{2, 2}));

    // An icon-only button shows its picture.
    fw::PicturePtr icon = fw::NewPicture(16, 16, 32);
    bevel->SetCaption(QString());
    bevel->SetIcon(icon);
    // With no caption and an icon, the button shows the icon only.
    EXPECT_EQ(bevel->findChild<QToolButton*>()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(bevel->Icon(), icon);
}

namespace {

// The position is mapped to global coordinates. Presses and releases carry LeftButton and moves
// carry NoButton, with the held buttons passed through. sendEvent delivers at once, so the
// handlers have run when it returns.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(ControlsTest, ACanvasFollowsAClaimedDragAndReadsMouseXInWindowCoordinates)
{
    auto* canvas = window->AddControl<fw::Canvas>("CanvasSeparateur");
    // The canvas sits at left 100, top 50, and is 6 by 25.
    canvas->ApplyRecord(guitest::ControlRecord("Canvas", "CanvasSeparateur", 100, 50, 6, 25, "L"));
    QStringList log;
    bool claim = true;
    canvas->MouseEnter = [&] { canvas->SetMouseCursor(fw::Cursors::SplitterEastWest); };
    canvas->MouseDown = [&](int x, int y) {
        log << QStringLiteral("down %1,%2").arg(x).arg(y);
        // The return value claims the drag; only a claimed press is followed by MouseDrag.
        return claim;
    };
    canvas->MouseDrag = [&](int x, int y) {
        log << QStringLiteral("drag %1,%2 MouseX %3").arg(x).arg(y).arg(canvas->MouseX());
        // Each drag moves the canvas so the pointer stays 2 pixels inside it.
        canvas->SetLeft(canvas->MouseX() - 2); // follows the pointer, as a splitter does
    };
    show();

    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint(12, 10), Qt::LeftButton);
    // The canvas has moved right by 10: the same pointer is 10 further left in it.
    sendMouse(canvas, QEvent::MouseMove, QPoint(2 + 20 - 10, 11), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(12, 11), Qt::NoButton);
    // The first move is at 12 in a canvas at 100, so MouseX is 112 and the canvas moves to 110.
    // The second is at 12 in the canvas at 110, so MouseX is 122 and the canvas moves to 120.
    EXPECT_EQ(log, (QStringList{"down 2,10", "drag 12,10 MouseX 112", "drag 12,11 MouseX 122"}));
    EXPECT_EQ(canvas->Left(), 120);
    // The release at 12 in the canvas at 120 gives the window's MouseX as 132.
    EXPECT_EQ(window->MouseX(), 132); // released at 12 in the moved canvas

    // Not claimed: no drag follows.
    log.clear();
    claim = false;
    sendMouse(canvas, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, QPoint(5, 10), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(5, 10), Qt::NoButton);
    // An unclaimed press gets no drag events, even while the button is held.
    EXPECT_EQ(log, QStringList{"down 2,10"});

    // The enter event gives local, window and global positions; it is sent directly so MouseEnter
    // runs and sets the cursor.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), canvas->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(canvas, &enter);
    // SplitterEastWest maps to the horizontal split cursor.
    EXPECT_EQ(canvas->MouseCursor(), Qt::SplitHCursor);
}

TEST_F(ControlsTest, ACanvasDrawsItsBackdropThenItsPaintEvent)
{
    auto* canvas = window->AddControl<fw::Canvas>("Canvas1");
    canvas->ApplyRecord(guitest::ControlRecord("Canvas", "Canvas1", 10, 10, 40, 40, "LTRB"));
    fw::PicturePtr backdrop = fw::NewPicture(20, 20, 32);
    backdrop->image().fill(QColor(0, 0, 255));
    // The 20 by 20 blue backdrop is smaller than the 40 by 40 canvas.
    canvas->SetBackdrop(backdrop);
    canvas->Paint = [](fw::Graphics& g) {
        g.setForeColor(fw::Color(0x00FF00));
        // The green square covers 30 to 34 in both directions, outside the backdrop.
        g.FillRect(30, 30, 5, 5);
    };
    show();
    const QImage shot = canvas->grab().toImage();
    // The point at 5, 5 lies inside the backdrop.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 0, 255));
    // Paint runs after the backdrop is drawn, so its green shows at 32, 32.
    EXPECT_EQ(shot.pixelColor(32, 32), QColor(0, 255, 0));
    // The point at 25, 25 lies beyond 20 by 20; were the backdrop stretched over the canvas, it
    // would be blue.
    EXPECT_NE(shot.pixelColor(25, 25), QColor(0, 0, 255)); // the backdrop is not stretched
}

TEST_F(ControlsTest, RectanglesCheckBoxesAndScrollBarsRaiseTheirEvents)
{
    auto* swatch = window->AddControl<fw::Rectangle>("RectangleCouleurMotif");
    swatch->ApplyRecord(guitest::ControlRecord("Rectangle", "RectangleCouleurMotif", 10, 10, 15, 15, "LT")
                            .Col("FillColor", fw::Color(0xFF0000))
                            .Int("BorderWidth", 1)
                            .Col("TopLeftColor", fw::Color(0x000000))
                            .Col("BottomRightColor", fw::Color(0x000000)));
    auto* box = window->AddControl<fw::CheckBox>("CheckBoxFichiersInvisibles");
    box->ApplyRecord(guitest::ControlRecord("CheckBox", "CheckBoxFichiersInvisibles", 10, 40, 200, 20, "LB")
                         .Str("Caption", QStringLiteral("Afficher les fichiers invisibles"))
                         .Bool("Value", false));
    auto* bar = window->AddControl<fw::ScrollBar>("ScrollBarV");
    bar->ApplyRecord(guitest::ControlRecord("ScrollBar", "ScrollBarV", 400, 10, 16, 300, "TRB")
                         .Int("Minimum", 0)
                         .Int("Value", 0)
                         .Int("Maximum", 100)
                         .Int("LineStep", 1)
                         .Int("PageStep", 20)
                         .Bool("LiveScroll", true));
    QStringList log;
    swatch->MouseDown = [&](int x, int y) {
        log << QStringLiteral("swatch %1,%2").arg(x).arg(y);
        return false;
    };
    bool claimBox = true;
    box->MouseDown = [&](int, int) {
        log << "box down";
        return claimBox;
    };
    box->Action = [&] { log << QStringLiteral("box %1").arg(box->Value()); };
    bar->ValueChanged = [&] { log << QStringLiteral("bar %1").arg(bar->Value()); };
    show();

    const QImage shot = swatch->grab().toImage();
    // The centre shows the fill, and the corners show the 1-pixel black border.
    EXPECT_EQ(shot.pixelColor(7, 7), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(14, 14), QColor(0, 0, 0));
    // The swatch gets window coordinates relative to itself and returns false, so nothing is
    // claimed.
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));

    // A claimed mouse-down keeps the box as it is; an unclaimed one toggles it.
    QCheckBox* inner = box->findChild<QCheckBox*>();
    // A claimed press is logged but neither toggles the box nor raises Action.
    QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    EXPECT_FALSE(box->Value());
    claimBox = false;
    // An unclaimed press toggles the box, and Action logs its value as 1.
    QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    EXPECT_TRUE(box->Value());

    // Setting the value from code also raises ValueChanged.
    bar->SetValue(40);
    EXPECT_EQ(log, (QStringList{"swatch 3,4", "box down", "box down", "box 1", "bar 40"}));
    EXPECT_EQ(bar->findChild<QScrollBar*>()->orientation(), Qt::Vertical);
}

TEST(DialogSeam, ScriptedAnswersForColourFolderAndMessages)
{
    // For the scope, dialogs answer from these queues in order; std::nullopt stands for
    // cancelling.
    fw::testing::ScopedScriptedDialogs dialogs;
    dialogs->colors = {fw::Color(0x123456), std::nullopt};
    dialogs->folders = {QStringLiteral("/tmp/x"), std::nullopt};

    fw::Color c(0xFFFF00);
    // A chosen colour is written into c and reported as true.
    EXPECT_TRUE(fw::SelectColor(c, QStringLiteral("Select a Color")));
    EXPECT_EQ(c, fw::Color(0x123456));
    EXPECT_FALSE(fw::SelectColor(c, QStringLiteral("Select a Color"))); // cancelled: the same colour
    EXPECT_EQ(c, fw::Color(0x123456));
    // Each prompt is recorded, even the one that was cancelled.
    EXPECT_EQ(dialogs->colorPrompts, (QStringList{"Select a Color", "Select a Color"}));

    EXPECT_EQ(fw::SelectFolder(), std::optional<QString>(QStringLiteral("/tmp/x")));
    EXPECT_EQ(fw::SelectFolder(), std::nullopt);
    EXPECT_EQ(fw::SelectFolder(), std::nullopt); // nothing scripted: cancelled

    // The message is recorded and shows no window.
    fw::MsgBox(QStringLiteral("Erreur numéro : 2"));
    EXPECT_EQ(dialogs->messages, QStringList{"Erreur numéro : 2"});
}

TEST(DialogSeam, TheModalAnswererPressesAQtMessageBoxButton)
{
    // The Qt implementation, answered as a user would.
    auto previous = fw::SetDialogProvider(fw::MakeQtDialogs());
    // The answerer is armed before MsgBox blocks in its modal loop, and presses "OK" there.
    fw::testing::ModalAnswerer answer(QStringLiteral("OK"));
    fw::MsgBox(QStringLiteral("Sorry, but you don't have administrator rights.\rPellucine will quit !"));
    EXPECT_TRUE(answer.answered());
    // The box is known to the answerer by the window name "MsgBox".
    EXPECT_EQ(answer.windowName(), QStringLiteral("MsgBox"));
    fw::SetDialogProvider(std::move(previous));
}

// A short message still gets a box wide enough for its title beside the
// window manager's icon and buttons: at least 100 pixels more than the title
// takes in a bold face (a box sized by its text alone left "Pe…e").
TEST(DialogSeam, AShortMessageBoxLeavesRoomForItsTitle)
{
    auto previous = fw::SetDialogProvider(fw::MakeQtDialogs());
    // The display name is saved so it can be restored after the loop.
    const QString programName = QApplication::applicationDisplayName();
    const QString title = QStringLiteral("Pellucine");
    QApplication::setApplicationDisplayName(title);
    for (const QString& text : {QStringLiteral("Erreur numéro : 1"), QStringLiteral("x")}) {
        SCOPED_TRACE(text.toStdString());
        int width = 0;
        int titleWidth = 0;
        // A zero timer runs inside MsgBox's modal loop, once the box is the active modal widget.
        // It measures the box, then presses OK so MsgBox returns.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), title);
            QFont bold = box->font();
            bold.setBold(true);
            // The title is measured in a bold version of the box's own font.
            titleWidth = QFontMetrics(bold).horizontalAdvance(title);
            width = box->width();
            fw::testing::PressButton(box, QStringLiteral("OK"));
        });
        fw::MsgBox(text);
        EXPECT_GT(titleWidth, 0);
        // Both a short text and a single character must give a box at least 100 pixels wider than
        // that title.
        EXPECT_GE(width, titleWidth + 100);
    }
    QApplication::setApplicationDisplayName(programName);
    fw::SetDialogProvider(std::move(previous));
}

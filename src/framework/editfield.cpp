/*
 * Edits text in one of three inner editors, of which exactly one exists at a time: a QLineEdit for
 * a single line, a QPlainTextEdit for multiline text, or a TextView when LargeText is on or the
 * text is too long to lay out. rebuildEditor deletes the current editor, builds the right one and
 * replays every stored setting onto it, so the member fields, not the editor, hold the field's
 * state. Each setter stores its value, then applies it to whichever editor exists. Selection and
 * scroll calls branch over the three editors, while per-selection styling works only in the
 * QPlainTextEdit. Editor change signals reach TextChange through textChanged.
 */
#include "framework/editfield.h"

#include "framework/nilobject.h"
#include "framework/textview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace fw {

namespace {

// Past these a QPlainTextEdit takes seconds to take a text: each line costs
// it some microseconds, and a long line costs it more than its length.
constexpr qsizetype kManyLines = 20000;
constexpr qsizetype kLongLine = 10000;
constexpr qsizetype kLongText = 4 * 1024 * 1024;

// True when the text is over kLongText characters, has a line over kLongLine characters, or has
// more than kManyLines lines; for example, 3 lines of 100 characters scan to the end and give
// false, while 20001 short lines give true on the last one.
bool TooLongToLayOut(const QString& text)
{
    if (text.size() > kLongText)
        return true;
    qsizetype lines = 0;
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        // The last line, with no '\n', is measured to the end of the text; `||` short-circuits, so
        // a line is counted only after it passed the length test.
        if ((end < 0 ? text.size() : end) - start > kLongLine || ++lines > kManyLines)
            return true;
        if (end < 0)
            return false;
        start = end + 1;
    }
}

} // namespace

EditField::EditField(QWidget* parent) : Control(parent)
{
    rebuildEditor();
}

void EditField::rebuildEditor()
{
    // Before any editor exists (in the constructor), the new editor starts empty; after that, the
    // current text moves into the new editor.
    rebuildEditor((line_ || text_ || view_) ? Text() : QString());
}

void EditField::rebuildEditor(const QString& text)
{
    // Focus is read before the editor is deleted so the replacement can take it back.
    const bool hadFocus = innerWidget() && innerWidget()->hasFocus();
    // A single-line field drops the too-long mark, so a later switch to multiline builds a
    // QPlainTextEdit until SetText measures the text again.
    if (!multiline_)
        shownApart_ = false;
    // All three are deleted and nulled, so only the branch below leaves one non-null.
    delete line_;
    delete text_;
    delete view_;
    line_ = nullptr;
    text_ = nullptr;
    view_ = nullptr;
    if (multiline_ && (largeText_ || shownApart_)) {
        // The text comes last: each setting below would lay it out again.
        view_ = new TextView(this);
        view_->setObjectName(QStringLiteral("editor"));
        setInnerWidget(view_);
    } else if (multiline_) {
        text_ = new QPlainTextEdit(this);
        text_->setObjectName(QStringLiteral("editor"));
        // Plain text in, plain text out: pasted rich text keeps no styles.
        text_->setPlainText(text);
        // styling_ is set while formats are merged, so styling raises no TextChange.
        connect(text_, &QPlainTextEdit::textChanged, this, [this] {
            if (!styling_)
                textChanged();
        });
        setInnerWidget(text_);
    } else {
        line_ = new QLineEdit(this);
        line_->setObjectName(QStringLiteral("editor"));
        QString oneLine = text;
        line_->setText(oneLine);
        connect(line_, &QLineEdit::textChanged, this, [this] { textChanged(); });
        setInnerWidget(line_);
    }
    // Each setter touches only the editor that now exists, so replaying them carries every stored
    // setting to the new editor.
    SetReadOnly(readOnly_);
    SetBorder(border_);
    SetPassword(password_);
    SetScrollbarVertical(scrollV_);
    SetScrollbarHorizontal(scrollH_);
    SetMask(mask_);
    SetLimitText(limitText_);
    SetAcceptTabs(acceptTabs_);
    SetAlignment(alignment_);
    applyColors();
    textSettingsChanged();
    if (view_)
        view_->setText(text);
    // A child made after its parent is shown stays hidden until shown, so it is shown unless the
    // field itself is hidden.
    if (!isHidden())
        innerWidget()->show();
    if (hadFocus)
        innerWidget()->setFocus();
}

QString EditField::Text() const
{
    if (line_)
        return line_->text();
    if (view_)
        return view_->text();
    if (!text_)
        return QString();
    // Raw text keeps every character (no-break spaces included); blocks end in "\n".
    QString raw = text_->document()->toRawText();
    // Raw text separates blocks with ParagraphSeparator; they become '\n' so callers see plain
    // line breaks.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

void EditField::textChanged()
{
    Guarded([&] {
        if (TextChange)
            TextChange();
    });
}

void EditField::SetText(const QString& text)
{
    // When a text crosses the layout limits, the editor is swapped instead; for example, a plain
    // editor given 30000 lines flips shownApart_ to true and gets a TextView. The new editor was
    // filled with no change signal connected, so TextChange is raised here.
    if (multiline_ && !largeText_ && TooLongToLayOut(text) != shownApart_) {
        shownApart_ = !shownApart_;
        rebuildEditor(text);
        textChanged();
        return;
    }
    if (line_) {
        line_->setText(text);
        // The caret goes to the start with nothing selected, so the beginning of the text shows.
        line_->setCursorPosition(0);
        line_->deselect();
    } else if (text_) {
        // setPlainText gives the new text the character format found at the
        // insertion point: start from none, so it takes the field's own colour
        // and font.
        text_->setTextCursor(QTextCursor(text_->document()));
        text_->setCurrentCharFormat(QTextCharFormat());
        text_->setPlainText(text);
        QTextCursor cursor(text_->document());
        cursor.setPosition(0);
        text_->setTextCursor(cursor);
    } else if (view_) {
        view_->setText(text);
        // No signal of the view is connected here, so TextChange is raised directly.
        textChanged();
    }
}

void EditField::SetMultiline(bool on)
{
    if (on == multiline_)
        return;
    multiline_ = on;
    rebuildEditor();
}

void EditField::SetLargeText(bool on)
{
    if (on == largeText_)
        return;
    largeText_ = on;
    // A single-line field only records the flag; it takes effect when multiline is turned on.
    if (multiline_)
        rebuildEditor();
}

void EditField::SetReadOnly(bool on)
{
    readOnly_ = on;
    if (line_)
        line_->setReadOnly(on);
    if (text_)
        text_->setReadOnly(on);
}

void EditField::SetBorder(bool on)
{
    border_ = on;
    if (line_)
        line_->setFrame(on);
    if (text_)
        text_->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
    if (view_)
        view_->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void EditField::SetPassword(bool on)
{
    password_ = on;
    if (line_)
        line_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void EditField::SetScrollbarVertical(bool on)
{
    scrollV_ = on;
    if (text_)
        text_->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (view_)
        view_->setVerticalBarWanted(on);
}

void EditField::SetScrollbarHorizontal(bool on)
{
    scrollH_ = on;
    if (text_) {
        // Without a horizontal bar the lines wrap at the field's width.
        text_->setLineWrapMode(on ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        text_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

void EditField::SetMask(const QString& mask)
{
    mask_ = mask;
    if (!line_)
        return;
    // The previous validator and input mask are cleared first, so an empty mask leaves free input.
    line_->setValidator(nullptr);
    line_->setInputMask(QString());
    if (mask.isEmpty())
        return;
    static const QRegularExpression onlyDigits(QStringLiteral("^#+$"));
    // A mask of only '#' allows up to that many digits; for example, "###" gives ^\d{0,3}$,
    // accepting "", "7" and "123". Any other mask has '#' turned into Qt's '0' digit slot, so
    // "##-##" becomes "00-00".
    if (onlyDigits.match(mask).hasMatch()) {
        // Up to that many digits, typed freely.
        auto* validator = new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^\\d{0,%1}$").arg(mask.size())), line_);
        line_->setValidator(validator);
    } else {
        QString qtMask = mask;
        qtMask.replace(QLatin1Char('#'), QLatin1Char('0'));
        line_->setInputMask(qtMask);
    }
}

void EditField::SetLimitText(int count)
{
    limitText_ = count;
    // Zero or a negative count means no limit, given as 32767.
    if (line_)
        line_->setMaxLength(count > 0 ? count : 32767);
}

void EditField::SetAcceptTabs(bool on)
{
    acceptTabs_ = on;
    // Unless tabs are accepted, Tab moves focus instead of typing a tab.
    if (text_)
        text_->setTabChangesFocus(!on);
}

void EditField::SetAlignment(int a)
{
    alignment_ = a;
    if (!line_)
        return;
    // 2 centres, 3 aligns right and any other value aligns left; the text is always centred
    // vertically.
    Qt::Alignment h = Qt::AlignLeft;
    if (a == 2)
        h = Qt::AlignHCenter;
    else if (a == 3)
        h = Qt::AlignRight;
    line_->setAlignment(h | Qt::AlignVCenter);
}

void EditField::SetTextColor(Color c)
{
    textColor_ = c;
    applyColors();
}

void EditField::SetBackColor(Color c)
{
    backColor_ = c;
    applyColors();
}

void EditField::applyColors()
{
    QWidget* editor = innerWidget();
    if (!editor)
        return;
    // Text colours the typed characters and Base the editor's background.
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Text, textColor_.toQColor());
    pal.setColor(QPalette::Base, backColor_.toQColor());
    editor->setPalette(pal);
}

void EditField::textSettingsChanged()
{
    if (QWidget* editor = innerWidget())
        editor->setFont(textQFont());
}

// --- selection -----------------------------------------------------------------

int EditField::SelStart() const
{
    if (line_)
        return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    if (text_)
        return text_->textCursor().selectionStart();
    if (view_)
        return int(std::min<qint64>(view_->selectionStart(), INT_MAX));
    return 0;
}

int EditField::SelLength() const
{
    if (line_)
        return line_->hasSelectedText() ? line_->selectionLength() : 0;
    if (text_) {
        const QTextCursor c = text_->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    if (view_)
        return int(std::min<qint64>(view_->selectionEnd() - view_->selectionStart(), INT_MAX));
    return 0;
}

void EditField::select(int start, int length)
{
    // characterCount counts one more character than the text holds, hence the - 1.
    const int size = line_ ? int(line_->text().size())
                           : text_ ? text_->document()->characterCount() - 1
                           : view_ ? int(std::min<qint64>(view_->length(), INT_MAX)) : 0;
    // Both ends are clamped into the text: with 10 characters, select(8, 5) selects 8 to 10,
    // select(-3, 2) selects 0 to 2, and a negative length leaves a bare caret.
    start = std::clamp(start, 0, size);
    // The sum is taken in 64 bits so a length near INT_MAX cannot overflow.
    const int end = int(std::clamp<qint64>(qint64(start) + std::max(0, length), start, size));
    if (line_) {
        if (end > start)
            line_->setSelection(start, end - start);
        else {
            line_->deselect();
            line_->setCursorPosition(start);
        }
    } else if (text_) {
        QTextCursor cursor(text_->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        text_->setTextCursor(cursor);
    } else if (view_) {
        view_->setSelection(start, end);
    }
}

void EditField::SetSelStart(int start)
{
    // The current length is kept and clamped again at the new start.
    select(start, SelLength());
}

void EditField::SetSelLength(int length)
{
    select(SelStart(), length);
}

QString EditField::SelText() const
{
    if (line_)
        return line_->selectedText();
    if (text_) {
        QString selected = text_->textCursor().selectedText();
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return selected;
    }
    if (view_)
        return view_->selectedText();
    return QString();
}

void EditField::SetSelText(const QString& text)
{
    // A TextView field ignores SetSelText.
    if (line_) {
        line_->insert(text);
    } else if (text_) {
        QTextCursor cursor = text_->textCursor();
        cursor.insertText(text);
        text_->setTextCursor(cursor);
    }
}

void EditField::mergeSelectionFormat(const QTextCharFormat& format)
{
    if (!text_)
        return;
    QTextCursor cursor = text_->textCursor();
    // With no selection nothing is styled; a format is never set for the caret.
    if (!cursor.hasSelection())
        return;
    styling_ = true;
    cursor.mergeCharFormat(format);
    styling_ = false;
}

void EditField::SetSelBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(format);
}

bool EditField::SelBold() const
{
    if (!text_)
        return Bold();
    QTextCursor cursor = text_->textCursor();
    // charFormat reads the character before the cursor, so +1 reads the first selected character;
    // with no selection it reads the one before the caret.
    cursor.setPosition(cursor.selectionStart() + (cursor.hasSelection() ? 1 : 0));
    // Any weight from Bold upward counts as bold.
    return cursor.charFormat().fontWeight() >= QFont::Bold;
}

void EditField::SetSelItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeSelectionFormat(format);
}

bool EditField::SelItalic() const
{
    if (!text_)
        return Italic();
    QTextCursor cursor = text_->textCursor();
    cursor.setPosition(cursor.selectionStart() + (cursor.hasSelection() ? 1 : 0));
    return cursor.charFormat().fontItalic();
}

void EditField::SetSelTextSize(int size)
{
    QTextCharFormat format;
    // A size of 0 or less puts back the field font's pixel size.
    if (size > 0)
        format.setProperty(QTextFormat::FontPixelSize, size);
    else
        format.setProperty(QTextFormat::FontPixelSize, textQFont().pixelSize());
    mergeSelectionFormat(format);
}

int EditField::SelTextSize() const
{
    if (text_) {
        QTextCursor cursor = text_->textCursor();
        cursor.setPosition(cursor.selectionStart() + (cursor.hasSelection() ? 1 : 0));
        const QTextCharFormat format = cursor.charFormat();
        // Text with no explicit pixel size reports the field's TextSize.
        if (format.hasProperty(QTextFormat::FontPixelSize))
            return format.intProperty(QTextFormat::FontPixelSize);
    }
    return TextSize();
}

void EditField::SetSelTextColor(Color c)
{
    QTextCharFormat format;
    format.setForeground(c.toQColor());
    mergeSelectionFormat(format);
}

Color EditField::SelTextColor() const
{
    if (text_) {
        QTextCursor cursor = text_->textCursor();
        cursor.setPosition(cursor.selectionStart() + (cursor.hasSelection() ? 1 : 0));
        const QTextCharFormat format = cursor.charFormat();
        // Text with no colour of its own reports the field's text colour.
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            return Color::fromQColor(format.foreground().color());
    }
    return textColor_;
}

int EditField::ScrollPosition() const
{
    if (view_)
        return view_->topLine();
    // A single-line field never scrolls vertically and reports 0.
    return text_ ? text_->verticalScrollBar()->value() : 0;
}

void EditField::SetScrollPosition(int line)
{
    if (text_)
        text_->verticalScrollBar()->setValue(line);
    if (view_)
        view_->setTopLine(line);
}

} // namespace fw

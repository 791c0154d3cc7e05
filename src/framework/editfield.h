#pragma once

// A text field: one line (QLineEdit) or multi-line (QPlainTextEdit, which
// sets and lays out multi-megabyte texts quickly and still carries per-
// character styles for the Sel* operations). Changing Multiline rebuilds the
// inner editor and keeps the text.
//
// Positions count characters from 0. Setting SelStart keeps SelLength; a
// selection running past the end covers the text up to its end; replacing the
// text leaves nothing selected (insertion point at 0).

#include "framework/control.h"

class QLineEdit;
class QPlainTextEdit;
class QTextCharFormat;

namespace fw {

class TextView;

class EditField : public Control {
    Q_OBJECT
public:
    explicit EditField(QWidget* parent);
    QByteArray ClassName() const override { return "EditField"; }

    QString Text() const;
    void SetText(const QString& text);

    bool Multiline() const { return multiline_; }
    void SetMultiline(bool on);
    // A read-only multi-line field for texts of many megabytes: only the lines
    // in sight are laid out (TextView); it wraps, and carries no styles.
    // Any other multi-line field shows a text given to it that would take
    // long to lay out (very many lines, or very long ones) the same way, until
    // it is given a shorter text.
    bool LargeText() const { return largeText_; }
    void SetLargeText(bool on);
    bool Styled() const { return styled_; }
    void SetStyled(bool on) { styled_ = on; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    bool Border() const { return border_; }
    void SetBorder(bool on);
    bool Password() const { return password_; }
    void SetPassword(bool on);
    bool ScrollbarVertical() const { return scrollV_; }
    void SetScrollbarVertical(bool on);
    bool ScrollbarHorizontal() const { return scrollH_; }
    void SetScrollbarHorizontal(bool on);
    // "#" stands for one digit ("##": up to two digits); "" no mask.
    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);
    int LimitText() const { return limitText_; }
    void SetLimitText(int count);
    bool AcceptTabs() const { return acceptTabs_; }
    void SetAcceptTabs(bool on);
    // 0 default (left), 1 left, 2 centre, 3 right.
    int Alignment() const { return alignment_; }
    void SetAlignment(int a);
    Color TextColor() const { return textColor_; }
    void SetTextColor(Color c);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);

    // Selection.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    void SetSelText(const QString& text); // "" deletes the selection
    // Styles of the selection (multi-line fields).
    void SetSelBold(bool on);
    bool SelBold() const;
    void SetSelItalic(bool on);
    bool SelItalic() const;
    void SetSelTextSize(int size);
    // The text size of the selection's first character (the field's TextSize
    // when it has none of its own).
    int SelTextSize() const;
    void SetSelTextColor(Color c);
    Color SelTextColor() const;

    // First line shown, from 0.
    int ScrollPosition() const;
    void SetScrollPosition(int line);


    std::function<void()> TextChange;

    // The inner editor (one of the three is set).
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return text_; }
    TextView* textView() const { return view_; }

protected:
    void textSettingsChanged() override;

private:
    void rebuildEditor();
    void rebuildEditor(const QString& text);
    void textChanged();
    void applyColors();
    void select(int start, int length);
    void mergeSelectionFormat(const QTextCharFormat& format);

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    TextView* view_ = nullptr;
    bool multiline_ = false;
    bool largeText_ = false;
    // A text too long to lay out whole is shown in a TextView.
    bool shownApart_ = false;
    bool styled_ = false;
    bool readOnly_ = false;
    bool border_ = true;
    bool password_ = false;
    bool scrollV_ = true;
    bool scrollH_ = false;
    QString mask_;
    int limitText_ = 0;
    bool acceptTabs_ = false;
    int alignment_ = 0;
    Color textColor_ = Color(0x000000);
    Color backColor_ = Color(0xFFFFFF);
    // Set while the field styles text, which is no change of its text.
    bool styling_ = false;
};

} // namespace fw

#pragma once

// The framework's simple controls. Each is a fw::Control (see control.h for
// geometry, locks, visibility, text settings and the event conventions).
// Values that count rows or tabs count from 0; -1 means none.

#include "framework/control.h"

#include <QColor>
#include <QStringList>

class QTabBar;
class QLabel;
class QPushButton;
class QToolButton;
class QCheckBox;
class QRadioButton;
class QScrollBar;
class QComboBox;

namespace fw {

// Tabs with a frame. Shows exactly the controls whose InitialParent is this
// panel and whose TabPanelIndex is Value + 1.
class TabPanel : public Control {
    Q_OBJECT
public:
    explicit TabPanel(QWidget* parent);
    QByteArray ClassName() const override { return "TabPanel"; }

    // Tab captions separated by carriage returns.
    QString TabDefinition() const;
    void SetTabDefinition(const QString& definition);
    int TabCount() const;
    // Caption of tab `index` (from 0); out of range reads "" and writes nothing.
    QString Caption(int index) const;
    void SetCaption(int index, const QString& caption);

    // The current tab, from 0. Setting it raises Change when it differs.
    int Value() const { return value_; }
    void SetValue(int value);

    bool SmallTabs() const { return smallTabs_; }
    void SetSmallTabs(bool on) { smallTabs_ = on; }


    std::function<void()> Change;

    // The controls on this panel (registered by Control::SetInitialParent).
    void attach(Control* control);
    void detach(Control* control);
    const std::vector<QPointer<Control>>& pageControls() const { return children_; }
    // Re-applies page visibility to every attached control.
    void updatePages();
    // Height of the tab strip above the frame.
    int tabStripHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void textSettingsChanged() override;
    void geometryApplied() override;
    void boundsChanged(int oldLeft, int oldTop, int oldWidth, int oldHeight) override;
    void effectiveVisibilityChanged() override;

private:
    void onTabClicked(int index);

    QTabBar* bar_ = nullptr;
    int value_ = 0;
    bool smallTabs_ = false;
    std::vector<QPointer<Control>> children_;
};

class StaticText : public Control {
    Q_OBJECT
public:
    explicit StaticText(QWidget* parent);
    QByteArray ClassName() const override { return "StaticText"; }

    QString Text() const { return text_; }
    void SetText(const QString& text);
    // 0 left, 1 centred, 2 right.
    int TextAlign() const { return align_; }
    void SetTextAlign(int align);
    Color TextColor() const { return textColor_; }
    void SetTextColor(Color c);
    bool Multiline() const { return multiline_; }
    void SetMultiline(bool on);


protected:
    void textSettingsChanged() override;

private:
    QLabel* label_ = nullptr;
    QString text_;
    int align_ = 0;
    Color textColor_;
    bool multiline_ = false;
};

// A filled rectangle with a border; MouseDown(x, y) returning true claims the click.
class Rectangle : public Control {
    Q_OBJECT
public:
    explicit Rectangle(QWidget* parent);
    QByteArray ClassName() const override { return "Rectangle"; }

    Color FillColor() const { return fill_; }
    void SetFillColor(Color c);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    Color TopLeftColor() const { return topLeft_; }
    void SetTopLeftColor(Color c);
    Color BottomRightColor() const { return bottomRight_; }
    void SetBottomRightColor(Color c);


    std::function<bool(int x, int y)> MouseDown;
    virtual bool Event_MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Color fill_ = Color(0xFFFFFF);
    int borderWidth_ = 1;
    Color topLeft_;
    Color bottomRight_;
};

// A push button; the window's default button is pressed by Return, its cancel
// button by Escape.
class PushButton : public Control {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent);
    QByteArray ClassName() const override { return "PushButton"; }

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    // A default button takes Return from anywhere in its window; given
    // controls here, only from those (a Return they leave unused), and
    // Return elsewhere stays with the field or list it was typed in.
    void SetDefaultKeyFrom(const std::vector<Control*>& controls);
    // Whether a Return that no control of the window used presses it.
    bool TakesReturnAnywhere() const { return default_ && defaultKeyFrom_.empty(); }
    // Presses the button as a click does (raises Action when enabled).
    void Push();

    std::function<void()> Action;

protected:
    void textSettingsChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* button_ = nullptr;
    bool default_ = false;
    bool cancel_ = false;
    std::vector<QPointer<Control>> defaultKeyFrom_;
};

// A bevel button: caption and/or icon; with HasMenu it carries a pop-up menu
// whose chosen row (MenuValue, from 0) is set before Action is raised.
// Without a menu a click raises Action.
class BevelButton : public Control {
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent);
    QByteArray ClassName() const override { return "BevelButton"; }

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    PicturePtr Icon() const { return icon_; }
    void SetIcon(PicturePtr picture);

    // 0 none; any other value gives the button its pop-up menu.
    int HasMenu() const { return hasMenu_; }
    void SetHasMenu(int kind) { hasMenu_ = kind; }
    void AddRow(const QString& text);
    void DeleteAllRows();
    int RowCount() const { return int(rows_.size()); }
    QString List(int row) const;
    int MenuValue() const { return menuValue_; }
    void SetMenuValue(int row) { menuValue_ = row; }
    // Chooses a row as the user does: sets MenuValue and raises Action.
    void ChooseRow(int row);

    bool Value() const { return value_; }
    void SetValue(bool on) { value_ = on; }


    std::function<void()> Action;

protected:
    void textSettingsChanged() override;
    void geometryApplied() override;

private:
    void onClicked();

    QToolButton* button_ = nullptr;
    QString caption_;
    PicturePtr icon_;
    int hasMenu_ = 0;
    QStringList rows_;
    int menuValue_ = 0;
    bool value_ = false;
};

class CheckBox : public Control {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent);
    QByteArray ClassName() const override { return "CheckBox"; }

    QString Caption() const;
    void SetCaption(const QString& caption);
    // Setting a different value raises Action, as a click does.
    bool Value() const;
    void SetValue(bool on);


    std::function<void()> Action;
    // Raised on a mouse-down before the box reacts; true claims the click
    // (the box then does not toggle).
    std::function<bool(int x, int y)> MouseDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void textSettingsChanged() override;

private:
    QCheckBox* box_ = nullptr;
};

class RadioButton : public Control {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent);
    QByteArray ClassName() const override { return "RadioButton"; }

    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Value() const;
    void SetValue(bool on);


    // Raised when the user clicks the button.
    std::function<void()> Action;

protected:
    void textSettingsChanged() override;

private:
    QRadioButton* button_ = nullptr;
};

// A scroll bar, vertical when taller than wide. ValueChanged follows every
// change of Value (live while dragging when LiveScroll).
class ScrollBar : public Control {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget* parent);
    QByteArray ClassName() const override { return "ScrollBar"; }

    int Minimum() const;
    void SetMinimum(int v);
    int Maximum() const;
    void SetMaximum(int v);
    int Value() const;
    void SetValue(int v);
    int LineStep() const;
    void SetLineStep(int v);
    int PageStep() const;
    void SetPageStep(int v);
    bool LiveScroll() const;
    void SetLiveScroll(bool on);


    std::function<void()> ValueChanged;
    // Raised on a mouse-down; true claims the click (the bar then ignores it).
    std::function<bool(int x, int y)> MouseDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void geometryApplied() override;

private:
    QScrollBar* bar_ = nullptr;
};

// A pop-up menu of text rows. ListIndex -1 when no row is chosen; adding rows
// chooses none; DeleteAllRows leaves -1. Change follows every change of
// ListIndex (by the user or in code).
class PopupMenu : public Control {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent);
    QByteArray ClassName() const override { return "PopupMenu"; }

    void AddRow(const QString& text);
    void DeleteAllRows();
    int ListCount() const;
    QString List(int row) const;
    int ListIndex() const;
    void SetListIndex(int row);
    // The chosen row's text, "" when none.
    QString Text() const;
    // Design rows separated by carriage returns (replaces the rows).
    void SetInitialValue(const QString& rows);


    std::function<void()> Change;

protected:
    void textSettingsChanged() override;

private:
    QComboBox* combo_ = nullptr;
};

} // namespace fw

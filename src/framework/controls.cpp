/*
 * Implements the concrete controls on top of Control, each wrapping one Qt widget as its inner
 * widget, passing font changes on through textSettingsChanged and raising its std::function events
 * under Guarded. TabPanel keeps a list of attached controls, shows only those whose TabPanelIndex
 * equals its Value plus one, and moves them by their locks when it moves. Push buttons, check
 * boxes and scroll bars filter their inner widgets' events to offer MouseDown or default-key
 * handling before Qt acts. Helpers pick tab colours by luminance contrast and normalise line ends
 * for display.
 */
#include "framework/controls.h"

#include "framework/keyorigin.h"
#include "framework/nilobject.h"
#include "framework/picture.h"
#include "framework/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace fw {
namespace {

// Captions from the design keep a literal "&" out of Qt's mnemonic rule only
// where they are shown in menus; buttons keep the framework's "&" meaning.
QString menuText(const QString& text)
{
    // Doubling each ampersand makes Qt show it literally: "Save & Quit" becomes "Save && Quit".
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

// WCAG relative luminance of a colour (0 black, 1 white).
double relativeLuminance(const QColor& c)
{
    // Each channel is linearised from sRGB before weighting; for white all three give 1, and the
    // weights sum to 1.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// Black or white, whichever stands out more from `background`.
QColor captionColourOn(const QColor& background)
{
    const double l = relativeLuminance(background);
    // Contrast ratios against black and white; for a luminance of 0.2, onBlack is 0.25 / 0.05 = 5
    // and onWhite is 1.05 / 0.25 = 4.2, so black is chosen.
    const double onBlack = (l + 0.05) / 0.05;
    const double onWhite = 1.05 / (l + 0.05);
    return onWhite > onBlack ? QColor(Qt::white) : QColor(Qt::black);
}

// The tabs are drawn in the window's own colour, the chosen one light on a
// dark window (dark on a light one), so it stands out at a glance; each
// caption is black or white, whichever stands out more from its own tab (the
// style's dark text was unreadable on the dark windows' tabs).
class PanelTabBar : public QTabBar {
public:
    explicit PanelTabBar(QWidget* parent) : QTabBar(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        const QColor window = palette().color(QPalette::Window);
        // lightness() runs from 0 to 255, so below 128 counts as dark.
        const bool dark = window.lightness() < 128;
        // Keeps the window's hue and saturation but fixes lightness at 0.75 or 0.35; an achromatic
        // colour reports hue -1, which is mapped to 0.
        const QColor chosen = QColor::fromHslF(window.hslHueF() < 0 ? 0 : window.hslHueF(), window.hslSaturationF(),
                                               dark ? 0.75 : 0.35);
        // The chosen tab last, over its neighbours' edges, as the style expects.
        for (int i = 0; i < count(); ++i) {
            if (i != currentIndex())
                paintTab(painter, i, window);
        }
        // Skipped when no tab is current, as with an empty bar.
        if (currentIndex() >= 0 && currentIndex() < count())
            paintTab(painter, currentIndex(), chosen);
    }

private:
    void paintTab(QStylePainter& painter, int index, const QColor& colour)
    {
        QStyleOptionTab tab;
        initStyleOption(&tab, index);
        // Only the option's palette copy is recoloured; the bar's own palette stays as it is.
        tab.palette.setColor(QPalette::Window, colour);
        tab.palette.setColor(QPalette::Button, colour);
        tab.palette.setColor(foregroundRole(), captionColourOn(colour));
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    }
};

QString displayText(const QString& text)
{
    QString shown = text;
    // Every line end becomes one line feed; "\r\n" is replaced first so it yields one break, not
    // two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

// --- TabPanel ----------------------------------------------------------------

TabPanel::TabPanel(QWidget* parent) : Control(parent)
{
    bar_ = new PanelTabBar(this);
    bar_->setObjectName(QStringLiteral("tabBar"));
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    // Clicks reach SetValue through onTabClicked; changes from code block the bar's signals so
    // they do not come round a second time.
    connect(bar_, &QTabBar::currentChanged, this, &TabPanel::onTabClicked);
    // Called here because Control's constructor ran before bar_ existed and before this override
    // was in effect.
    geometryApplied();
}

QString TabPanel::TabDefinition() const
{
    QStringList captions;
    for (int i = 0; i < bar_->count(); ++i)
        captions << bar_->tabText(i);
    // Joined with carriage returns, a form SetTabDefinition splits again.
    return captions.join(QLatin1Char('\r'));
}

void TabPanel::SetTabDefinition(const QString& definition)
{
    QString normalized = definition;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList captions = normalized.split(QLatin1Char('\r'));
    // Signals are blocked while rebuilding, so removing and adding tabs neither changes Value nor
    // raises Change.
    const QSignalBlocker block(bar_);
    while (bar_->count() > 0)
        bar_->removeTab(0);
    for (const QString& caption : captions)
        bar_->addTab(caption);
    // The bar is moved to value_ only when that tab exists; updatePages works from value_ either
    // way.
    if (value_ >= 0 && value_ < bar_->count())
        bar_->setCurrentIndex(value_);
    updatePages();
    geometryApplied();
}

int TabPanel::TabCount() const
{
    return bar_->count();
}

QString TabPanel::Caption(int index) const
{
    if (index < 0 || index >= bar_->count())
        return QString();
    return bar_->tabText(index);
}

void TabPanel::SetCaption(int index, const QString& caption)
{
    if (index < 0 || index >= bar_->count())
        return;
    bar_->setTabText(index, caption);
    geometryApplied();
}

void TabPanel::SetValue(int value)
{
    // Setting the current value again raises no Change.
    if (value == value_)
        return;
    value_ = value;
    // An out-of-range value is still stored and the pages follow it, but the bar's selection is
    // left as it was.
    if (value >= 0 && value < bar_->count()) {
        const QSignalBlocker block(bar_);
        bar_->setCurrentIndex(value);
    }
    updatePages();
    // Change is raised for clicks and for code alike.
    Guarded([&] {
        if (Change)
            Change();
    });
}

void TabPanel::onTabClicked(int index)
{
    // The bar reports -1 when it has no current tab; that is ignored.
    if (index >= 0)
        SetValue(index);
}

void TabPanel::attach(Control* control)
{
    // A control is listed at most once.
    for (const QPointer<Control>& c : children_) {
        if (c == control)
            return;
    }
    children_.emplace_back(control);
}

void TabPanel::detach(Control* control)
{
    // Also prunes entries whose controls have been destroyed.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [control](const QPointer<Control>& c) { return c.isNull() || c == control; }),
                    children_.end());
}

void TabPanel::updatePages()
{
    // A hidden panel hides every page; a visible one shows only controls on page value_ + 1, so
    // Value 0 shows TabPanelIndex 1, and an attached control with index 0 is never shown here.
    const bool shown = effectivelyVisible();
    // Copy: a child's visibility change may reach another panel's pages.
    const std::vector<QPointer<Control>> children = children_;
    for (const QPointer<Control>& child : children) {
        if (child)
            child->setPageShown(shown && child->TabPanelIndex() == value_ + 1);
    }
}

void TabPanel::effectiveVisibilityChanged()
{
    updatePages();
}

int TabPanel::tabStripHeight() const
{
    return bar_->sizeHint().height();
}

void TabPanel::geometryApplied()
{
    if (!bar_)
        return;
    const int h = tabStripHeight();
    // The strip is as wide as its tabs want but no wider than the panel; for a 300-wide panel and
    // tabs wanting 200 it sits at x 50.
    const int w = std::min(std::max(0, Width()), bar_->sizeHint().width());
    // Tabs centred over the frame, as the framework draws them.
    bar_->setGeometry(std::max(0, (Width() - w) / 2), 0, w, h);
}

void TabPanel::boundsChanged(int oldLeft, int oldTop, int oldWidth, int oldHeight)
{
    // The pages' controls follow the panel by their locks, however it was
    // moved (a window resize, a splitter, code), and are clipped to it anew.
    const int dLeft = Left() - oldLeft;
    const int dTop = Top() - oldTop;
    // Far edges are compared, so widening by 20 at the same Left gives dLeft 0 and dRight 20.
    const int dRight = (Left() + Width()) - (oldLeft + oldWidth);
    const int dBottom = (Top() + Height()) - (oldTop + oldHeight);
    // Iterates a copy, as updatePages does, so list changes made during the calls do not disturb
    // the loop.
    const std::vector<QPointer<Control>> children = children_;
    for (const QPointer<Control>& child : children) {
        if (child)
            child->followEdges(dLeft, dTop, dRight, dBottom);
    }
}

void TabPanel::textSettingsChanged()
{
    bar_->setFont(textQFont());
    geometryApplied();
}

void TabPanel::paintEvent(QPaintEvent*)
{
    // A frame over the window's own background: the controls on the pages
    // (white captions on the dark windows) are drawn on that background.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The frame starts halfway down the tab strip so the tabs sit across its top edge; the
    // half-pixel offsets keep the one-pixel line sharp under antialiasing.
    const int top = tabStripHeight() / 2;
    const QRectF frame(0.5, top + 0.5, std::max(0, Width()) - 1.0, std::max(0, Height() - top) - 1.0);
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    const QColor window = palette().color(QPalette::Window);
    const bool dark = window.lightness() < 128;
    // A faint translucent wash, light on dark windows and dark on light ones.
    painter.setBrush(dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 10));
    painter.setPen(dark ? window.lighter(180) : window.darker(140));
    painter.drawRoundedRect(frame, 4, 4);
}

// --- StaticText --------------------------------------------------------------

StaticText::StaticText(QWidget* parent) : Control(parent)
{
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setInnerWidget(label_);
}

void StaticText::SetText(const QString& text)
{
    text_ = text;
    label_->setText(displayText(text));
}

void StaticText::SetTextAlign(int align)
{
    align_ = align;
    Qt::Alignment h = Qt::AlignLeft;
    // Align 1 centres, 2 aligns right, any other value aligns left.
    if (align == 1)
        h = Qt::AlignHCenter;
    else if (align == 2)
        h = Qt::AlignRight;
    label_->setAlignment(h | Qt::AlignTop);
}

void StaticText::SetTextColor(Color c)
{
    textColor_ = c;
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, c.toQColor());
    pal.setColor(QPalette::Text, c.toQColor());
    label_->setPalette(pal);
}

void StaticText::SetMultiline(bool on)
{
    multiline_ = on;
    label_->setWordWrap(on);
}

void StaticText::textSettingsChanged()
{
    label_->setFont(textQFont());
}

// --- Rectangle ---------------------------------------------------------------

Rectangle::Rectangle(QWidget* parent) : Control(parent) {}

void Rectangle::SetFillColor(Color c)
{
    fill_ = c;
    update();
}

void Rectangle::SetBorderWidth(int w)
{
    borderWidth_ = w;
    update();
}

void Rectangle::SetTopLeftColor(Color c)
{
    topLeft_ = c;
    update();
}

void Rectangle::SetBottomRightColor(Color c)
{
    bottomRight_ = c;
    update();
}

void Rectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = std::max(0, Width());
    const int h = std::max(0, Height());
    painter.fillRect(0, 0, w, h, fill_.toQColor());
    // The border is clamped to half the smaller side plus one: in a 10 by 6 rectangle a border of
    // 9 becomes 4. The bottom and right strips are drawn last, so they cover the top-left colour
    // where they overlap.
    const int b = std::clamp(borderWidth_, 0, std::min(w, h) / 2 + 1);
    if (b <= 0)
        return;
    painter.fillRect(0, 0, w, b, topLeft_.toQColor());
    painter.fillRect(0, 0, b, h, topLeft_.toQColor());
    painter.fillRect(0, h - b, w, b, bottomRight_.toQColor());
    painter.fillRect(w - b, 0, b, h, bottomRight_.toQColor());
}

bool Rectangle::Event_MouseDown(int x, int y)
{
    return Guarded([&] { return MouseDown ? MouseDown(x, y) : false; });
}

void Rectangle::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Unclaimed presses go on to the base widget handling.
    if (Event_MouseDown(p.x(), p.y()))
        event->accept();
    else
        Control::mousePressEvent(event);
}

// --- PushButton --------------------------------------------------------------

PushButton::PushButton(QWidget* parent) : Control(parent)
{
    button_ = new QPushButton(this);
    // With autoDefault off, focus alone never makes it the default; only SetDefault does.
    button_->setAutoDefault(false);
    button_->installEventFilter(this);
    setInnerWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        Guarded([&] {
            if (Action)
                Action();
        });
    });
}

QString PushButton::Caption() const
{
    return button_->text();
}

void PushButton::SetCaption(const QString& caption)
{
    button_->setText(caption);
}

void PushButton::SetDefault(bool on)
{
    default_ = on;
    button_->setDefault(on);
}

void PushButton::SetDefaultKeyFrom(const std::vector<Control*>& controls)
{
    // Filters on the previous controls are removed first, so a control left out of the new list no
    // longer pushes the button.
    for (const QPointer<Control>& control : defaultKeyFrom_) {
        if (control)
            control->removeEventFilter(this);
    }
    defaultKeyFrom_.assign(controls.begin(), controls.end());
    for (Control* control : controls)
        control->installEventFilter(this);
}

void PushButton::Push()
{
    // A disabled button is not clicked, so Action is not raised.
    if (button_->isEnabled())
        button_->click();
}

void PushButton::textSettingsChanged()
{
    button_->setFont(textQFont());
}

bool PushButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Focused, a default button takes Return itself: a fresh press only.
        if (watched == button_ && isReturn && IsKeyRepeat(*key)) {
            event->accept();
            return true;
        }
        // A Return that one of its controls left unused (a one-line field's)
        // reaches the control on its way to the window.
        const bool fromItsControl = std::any_of(defaultKeyFrom_.begin(), defaultKeyFrom_.end(),
                                                [watched](const QPointer<Control>& c) { return c == watched; });
        // Needs the Default flag and a visible button; a repeat is consumed without pushing, so
        // holding Return pushes once.
        if (fromItsControl && isReturn && default_ && isVisible()) {
            if (!IsKeyRepeat(*key))
                Push();
            event->accept();
            return true;
        }
    }
    return Control::eventFilter(watched, event);
}

// --- BevelButton -------------------------------------------------------------

BevelButton::BevelButton(QWidget* parent) : Control(parent)
{
    button_ = new QToolButton(this);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button_->setAutoRaise(false);
    setInnerWidget(button_);
    connect(button_, &QToolButton::clicked, this, &BevelButton::onClicked);
}

void BevelButton::SetCaption(const QString& caption)
{
    caption_ = caption;
    button_->setText(caption);
    geometryApplied();
}

void BevelButton::SetIcon(PicturePtr picture)
{
    icon_ = std::move(picture);
    // The icon is shown at the picture's own size.
    if (icon_) {
        const QImage image = icon_->toImage();
        button_->setIcon(QIcon(QPixmap::fromImage(image)));
        button_->setIconSize(image.size());
    } else {
        button_->setIcon(QIcon());
    }
    geometryApplied();
}

void BevelButton::geometryApplied()
{
    if (!button_)
        return;
    if (icon_ && caption_.isEmpty())
        button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else if (icon_)
        button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    else
        button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void BevelButton::AddRow(const QString& text)
{
    rows_ << text;
}

void BevelButton::DeleteAllRows()
{
    rows_.clear();
}

QString BevelButton::List(int row) const
{
    return (row >= 0 && row < rows_.size()) ? rows_.at(row) : QString();
}

void BevelButton::ChooseRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    menuValue_ = row;
    Guarded([&] {
        if (Action)
            Action();
    });
}

void BevelButton::onClicked()
{
    // With hasMenu_ zero it acts as a plain button; otherwise a click opens the rows as a menu,
    // and nothing happens when there are none.
    if (hasMenu_ == 0) {
        Guarded([&] {
            if (Action)
                Action();
        });
        return;
    }
    if (rows_.isEmpty())
        return;
    // On the heap: the button (and with it the menu) may go while the menu is open.
    QPointer<QMenu> menu = new QMenu(this);
    menu->setObjectName(Name() + QStringLiteral("Menu"));
    for (int i = 0; i < rows_.size(); ++i)
        menu->addAction(menuText(rows_.at(i)))->setData(i);
    QPointer<BevelButton> self(this);
    // Opens just under the bottom-left corner; exec runs a nested event loop, so this object and
    // the menu are checked afterwards through QPointer.
    QAction* chosen = menu->exec(mapToGlobal(QPoint(0, std::max(0, Height()))));
    // A dismissed menu gives no action and row -1, so no Action is raised.
    const int row = (self && menu && chosen) ? chosen->data().toInt() : -1;
    delete menu.data();
    if (self && row >= 0)
        ChooseRow(row);
}

void BevelButton::textSettingsChanged()
{
    button_->setFont(textQFont());
}

// --- CheckBox ----------------------------------------------------------------

CheckBox::CheckBox(QWidget* parent) : Control(parent)
{
    box_ = new QCheckBox(this);
    box_->installEventFilter(this);
    setInnerWidget(box_);
    // toggled fires for SetValue as well as clicks, and only on a real change, so Action follows
    // both.
    connect(box_, &QCheckBox::toggled, this, [this] {
        Guarded([&] {
            if (Action)
                Action();
        });
    });
}

QString CheckBox::Caption() const
{
    return box_->text();
}

void CheckBox::SetCaption(const QString& caption)
{
    box_->setText(caption);
}

bool CheckBox::Value() const
{
    return box_->isChecked();
}

void CheckBox::SetValue(bool on)
{
    box_->setChecked(on);
}

bool CheckBox::eventFilter(QObject* watched, QEvent* event)
{
    // A press or double click claimed by MouseDown never reaches the check box, so it does not
    // toggle.
    if (watched == box_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (Guarded([&] { return MouseDown ? MouseDown(p.x(), p.y()) : false; }))
            return true;
    }
    return Control::eventFilter(watched, event);
}

void CheckBox::textSettingsChanged()
{
    box_->setFont(textQFont());
}

// --- RadioButton -------------------------------------------------------------

RadioButton::RadioButton(QWidget* parent) : Control(parent)
{
    button_ = new QRadioButton(this);
    // With exclusivity off, radio buttons under one parent do not uncheck each other; Action comes
    // from clicked, not from SetValue.
    button_->setAutoExclusive(false);
    setInnerWidget(button_);
    connect(button_, &QRadioButton::clicked, this, [this] {
        Guarded([&] {
            if (Action)
                Action();
        });
    });
}

QString RadioButton::Caption() const
{
    return button_->text();
}

void RadioButton::SetCaption(const QString& caption)
{
    button_->setText(caption);
}

bool RadioButton::Value() const
{
    return button_->isChecked();
}

void RadioButton::SetValue(bool on)
{
    button_->setChecked(on);
}

void RadioButton::textSettingsChanged()
{
    button_->setFont(textQFont());
}

// --- ScrollBar ---------------------------------------------------------------

ScrollBar::ScrollBar(QWidget* parent) : Control(parent)
{
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->installEventFilter(this);
    setInnerWidget(bar_);
    // valueChanged fires for code and the user alike.
    connect(bar_, &QScrollBar::valueChanged, this, [this] {
        Guarded([&] {
            if (ValueChanged)
                ValueChanged();
        });
    });
    geometryApplied();
}

int ScrollBar::Minimum() const { return bar_->minimum(); }
void ScrollBar::SetMinimum(int v) { bar_->setMinimum(v); }
int ScrollBar::Maximum() const { return bar_->maximum(); }
void ScrollBar::SetMaximum(int v) { bar_->setMaximum(v); }
int ScrollBar::Value() const { return bar_->value(); }
void ScrollBar::SetValue(int v) { bar_->setValue(v); }
int ScrollBar::LineStep() const { return bar_->singleStep(); }
void ScrollBar::SetLineStep(int v) { bar_->setSingleStep(v); }
int ScrollBar::PageStep() const { return bar_->pageStep(); }
void ScrollBar::SetPageStep(int v) { bar_->setPageStep(v); }
bool ScrollBar::LiveScroll() const { return bar_->hasTracking(); }
void ScrollBar::SetLiveScroll(bool on) { bar_->setTracking(on); }

void ScrollBar::geometryApplied()
{
    if (bar_)
        bar_->setOrientation(Height() >= Width() ? Qt::Vertical : Qt::Horizontal);
}

bool ScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_ && event->type() == QEvent::MouseButtonPress) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (Guarded([&] { return MouseDown ? MouseDown(p.x(), p.y()) : false; }))
            return true;
    }
    return Control::eventFilter(watched, event);
}

// --- PopupMenu ---------------------------------------------------------------

PopupMenu::PopupMenu(QWidget* parent) : Control(parent)
{
    combo_ = new QComboBox(this);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(1);
    setInnerWidget(combo_);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] {
        Guarded([&] {
            if (Change)
                Change();
        });
    });
}

void PopupMenu::AddRow(const QString& text)
{
    // The current row, -1 in an empty list, is restored after adding with signals blocked, so
    // adding rows never raises Change.
    const int chosen = combo_->currentIndex();
    {
        // Qt chooses the first row added to an empty list; the framework does not.
        const QSignalBlocker block(combo_);
        combo_->addItem(text);
        combo_->setCurrentIndex(chosen);
    }
}

void PopupMenu::DeleteAllRows()
{
    combo_->clear();
}

int PopupMenu::ListCount() const
{
    return combo_->count();
}

QString PopupMenu::List(int row) const
{
    return (row >= 0 && row < combo_->count()) ? combo_->itemText(row) : QString();
}

int PopupMenu::ListIndex() const
{
    return combo_->currentIndex();
}

void PopupMenu::SetListIndex(int row)
{
    // -1 clears the choice; any other row out of range is ignored.
    if (row < -1 || row >= combo_->count())
        return;
    combo_->setCurrentIndex(row);
}

QString PopupMenu::Text() const
{
    // With no current row the text is empty.
    return combo_->currentIndex() >= 0 ? combo_->currentText() : QString();
}

void PopupMenu::SetInitialValue(const QString& rows)
{
    // DeleteAllRows is not signal-blocked, so clearing a list that had a chosen row can raise
    // Change.
    DeleteAllRows();
    for (const QString& row : DesignRows(rows))
        AddRow(row);
}

void PopupMenu::textSettingsChanged()
{
    combo_->setFont(textQFont());
}

} // namespace fw

/*
 * Turns the MenuItem tree into Qt menus. Each item owns one MenuAction, whose triggered signal
 * goes to DispatchMenuItem, and buildMenu makes a fresh QMenu per caller that reuses those
 * actions, so enabling and shortcuts apply everywhere at once. Each built menu is recorded in
 * menus_ so SetText can retitle it later. Appending a child emits structureChanged up the ancestor
 * chain, and shortcut text goes through PlatformShortcut before Qt parses it.
 */
#include "framework/menu.h"

#include "framework/window.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>

namespace fw {
namespace {

// Raises the menu-enabling event before a shortcut acts.
class MenuAction : public QAction {
public:
    explicit MenuAction(QObject* parent) : QAction(parent) {}

protected:
    // A shortcut first lets the menu target window run its enabling handlers; if the action is
    // still disabled afterwards, the event is swallowed so it never triggers.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Shortcut) {
            if (Window* window = Window::MenuTarget())
                window->RaiseEnableMenuItems();
            if (!isEnabled())
                return true;
        }
        return QAction::event(e);
    }
};

} // namespace

QString PlatformShortcut(const QString& shortcut)
{
    QString s = shortcut;
    // Word boundaries leave longer words such as "Commander" alone; case-insensitive, so "cmd+q"
    // becomes "Ctrl+q".
    s.replace(QRegularExpression(QStringLiteral("\\b(Cmd|Command)\\b"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("Ctrl"));
    s.replace(QRegularExpression(QStringLiteral("\\bOption\\b"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("Alt"));
    return s;
}

MenuItem::MenuItem(MenuItemKind kind, QObject* parent) : QObject(parent), kind_(kind)
{
    action_ = new MenuAction(this);
    switch (kind) {
    case MenuItemKind::Quit:
        action_->setMenuRole(QAction::QuitRole);
        break;
    case MenuItemKind::Preferences:
        action_->setMenuRole(QAction::PreferencesRole);
        break;
    case MenuItemKind::About:
        action_->setMenuRole(QAction::AboutRole);
        break;
    case MenuItemKind::Normal:
        action_->setMenuRole(QAction::NoRole);
        break;
    }
    connect(action_, &QAction::triggered, this, [this] { DispatchMenuItem(*this); });
}

MenuItem::~MenuItem() = default;

void MenuItem::SetText(const QString& text)
{
    text_ = text;
    action_->setText(text);
    // Recomputed on every text change: "-" makes the action a separator, and any other text turns
    // it back into a normal action.
    action_->setSeparator(IsSeparator());
    // Null QPointers are menus already destroyed with their parent, so they are skipped.
    for (const QPointer<QMenu>& menu : menus_) {
        if (menu)
            menu->setTitle(text);
    }
}

void MenuItem::SetKeyboardShortcut(const QString& shortcut)
{
    shortcut_ = shortcut;
    action_->setShortcut(QKeySequence(PlatformShortcut(shortcut)));
}

bool MenuItem::Enabled() const
{
    return action_->isEnabled();
}

void MenuItem::SetEnabled(bool on)
{
    action_->setEnabled(on);
}

void MenuItem::Append(MenuItem* child)
{
    if (!child)
        return;
    // As QObject parent, this item deletes the child with itself.
    child->setParent(this);
    child->parentItem_ = this;
    children_.push_back(child);
    childAdded(child);
}

void MenuItem::childAdded(MenuItem*)
{
    // Walks to the root, so a MenuBar is told of an item added at any depth.
    for (MenuItem* item = this; item; item = item->parentItem_)
        emit item->structureChanged();
}

MenuItem* MenuItem::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return children_[size_t(index)];
}

MenuItem* MenuItem::Child(const QString& name) const
{
    for (MenuItem* child : children_) {
        if (child->Name() == name)
            return child;
    }
    return nullptr;
}

MenuItem* MenuItem::FindItem(const QString& name)
{
    // Depth-first with this item first; among duplicate names, the first found wins.
    if (Name() == name)
        return this;
    for (MenuItem* child : children_) {
        if (MenuItem* found = child->FindItem(name))
            return found;
    }
    return nullptr;
}

void MenuItem::forEach(const std::function<void(MenuItem&)>& fn)
{
    fn(*this);
    for (MenuItem* child : children_)
        child->forEach(fn);
}

QMenu* MenuItem::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(text_, parent);
    menu->setObjectName(Name());
    for (MenuItem* child : children_) {
        // A child with children becomes a submenu built recursively; a leaf adds the shared action
        // itself.
        if (child->IsSeparator())
            menu->addSeparator();
        else if (child->Count() > 0)
            menu->addMenu(child->buildMenu(menu));
        else
            menu->addAction(child->action());
    }
    // Drops destroyed menus so menus_ does not grow with every rebuild.
    menus_.erase(std::remove_if(menus_.begin(), menus_.end(), [](const QPointer<QMenu>& m) { return m.isNull(); }),
                 menus_.end());
    menus_.emplace_back(menu);
    return menu;
}

} // namespace fw

#pragma once

// Menus: a MenuBar is a MenuItem whose children are the menus; a menu's
// children are its items. The tree is a model shared by every window that
// shows it (each window builds its own QMenuBar from it), so changing an
// item's Text shows in every window at once.
//
// Handlers are not stored here: they are bound by item name on a window
// (Window::AddMenuHandler) or on the application (Application::AddMenuHandler).
// Choosing an item runs the active window's handler, then, unless it returned
// true, the application's, then, unless that returned true, the framework's
// own handling (quit for a QuitMenuItem; cut, copy, paste, clear, select all,
// undo on the focused text field for the items named EditCut, EditCopy,
// EditPaste, EditClear, EditSelectAll, EditUndo).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace fw {

enum class MenuItemKind { Normal, Quit, Preferences, About };

class MenuItem : public QObject {
    Q_OBJECT
public:
    explicit MenuItem(MenuItemKind kind = MenuItemKind::Normal, QObject* parent = nullptr);
    ~MenuItem() override;

    MenuItemKind Kind() const { return kind_; }

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }

    // The caption, "&" before the mnemonic letter; "-" makes a separator.
    QString Text() const { return text_; }
    void SetText(const QString& text);
    bool IsSeparator() const { return text_ == QLatin1String("-"); }

    // "Cmd+Q" style; Cmd is Ctrl on Linux. Empty for none.
    QString KeyboardShortcut() const { return shortcut_; }
    void SetKeyboardShortcut(const QString& shortcut);

    // AutoEnable items are enabled again before each menu-enabling event.
    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool on) { autoEnable_ = on; }
    bool Enabled() const;
    void SetEnabled(bool on);

    // Children: appended in order, owned by this item.
    void Append(MenuItem* child);
    int Count() const { return int(children_.size()); }
    MenuItem* Item(int index) const;
    // Direct child by name, or nullptr.
    MenuItem* Child(const QString& name) const;
    // This item or any descendant by name, or nullptr.
    MenuItem* FindItem(const QString& name);
    MenuItem* ParentItem() const { return parentItem_; }

    // The action that stands for this item in every window's menus.
    QAction* action() const { return action_; }
    // A new QMenu showing this item's children (for a window's menu bar).
    QMenu* buildMenu(QWidget* parent);
    // Every item of this subtree, this one first.
    void forEach(const std::function<void(MenuItem&)>& fn);

signals:
    void structureChanged();

private:
    void childAdded(MenuItem* child);

    MenuItemKind kind_;
    QString text_;
    QString shortcut_;
    bool autoEnable_ = true;
    QAction* action_ = nullptr;
    MenuItem* parentItem_ = nullptr;
    std::vector<MenuItem*> children_;
    std::vector<QPointer<QMenu>> menus_;
};

// The framework's special item kinds.
class QuitMenuItem : public MenuItem {
    Q_OBJECT
public:
    explicit QuitMenuItem(QObject* parent = nullptr) : MenuItem(MenuItemKind::Quit, parent) {}
};
class PrefsMenuItem : public MenuItem {
    Q_OBJECT
public:
    explicit PrefsMenuItem(QObject* parent = nullptr) : MenuItem(MenuItemKind::Preferences, parent) {}
};
class AppleMenuItem : public MenuItem {
    Q_OBJECT
public:
    explicit AppleMenuItem(QObject* parent = nullptr) : MenuItem(MenuItemKind::About, parent) {}
};

class MenuBar : public MenuItem {
    Q_OBJECT
public:
    explicit MenuBar(QObject* parent = nullptr) : MenuItem(MenuItemKind::Normal, parent) {}
};

// "Cmd+Q" -> "Ctrl+Q" (Qt maps Ctrl back to Cmd on a Mac).
QString PlatformShortcut(const QString& shortcut);

} // namespace fw

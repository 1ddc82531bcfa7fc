#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "framework/windows/WindowRegistry.h"

namespace lumora::shell {

// How a menu entry behaves when it is clicked.
enum class OpenRule {
    Menu,        // one of the menus of the bar
    Submenu,     // holds further entries
    Separator,   // a separator line
    Single,      // one window per form name: an open one is brought forward
    NewEachTime, // a new window on every click
    Modal,       // a dialog shown modally and released when it closes
    Action,      // a command of the main window that opens no window
};

struct MenuItemDef {
    QString name;
    QString parent; // empty for the menus of the bar
    QString caption;
    OpenRule rule = OpenRule::Single;
    QString target; // window class, or command name for actions
    bool hidden = false;
    int page = 0;
    bool applicationOwner = false;
    QString shortcut;

    bool opensWindow() const
    {
        return rule == OpenRule::Single || rule == OpenRule::NewEachTime || rule == OpenRule::Modal;
    }
};

// The main window's menu as data: every entry in menu order with its parent, caption and target.
class MenuTable {
public:
    // Parses the tab-separated table; throws std::runtime_error naming the faulty line.
    static MenuTable parse(const QString& text);
    // The table compiled into the program.
    static const MenuTable& mainMenu();

    const std::vector<MenuItemDef>& items() const { return m_items; }
    // The entry of that name, compared without regard to case; null when there is none.
    const MenuItemDef* find(const QString& name) const;
    // The menus of the bar, in order.
    QStringList topMenus() const;
    // The entries directly under a menu or submenu, in menu order.
    QStringList children(const QString& name) const;

private:
    std::vector<MenuItemDef> m_items;
};

using windows::FormNameOfClass;

} // namespace lumora::shell

#pragma once

#include "framework/windows/WindowRegistry.h"
#include "shell/menu/MenuTable.h"

namespace lumora::shell {

using windows::WindowFactory;
using windows::WindowRequest;

// The window registry seen from the main menu: each menu entry names its window class and
// opening rule in the menu table; the subsystems register the factories. An entry whose class
// has no factory yet stays in the menu, disabled.
class WindowRegistry : public windows::WindowRegistry {
public:
    explicit WindowRegistry(const MenuTable& table = MenuTable::mainMenu()) : m_table(table) {}

    struct Entry {
        const MenuItemDef* item = nullptr;
        const WindowFactory* factory = nullptr; // null while the window is not built yet
    };
    // The entry of a menu item that opens a window; item is null for other names.
    Entry entry(const QString& menuItem) const;
    // True when clicking the menu item can do something: actions and registered windows.
    bool isAvailable(const QString& menuItem) const;
    // The first entry that opens the class; null when no menu entry names it.
    const MenuItemDef* itemOfClass(const QString& className) const;

    const MenuTable& table() const { return m_table; }

private:
    const MenuTable& m_table;
};

} // namespace lumora::shell

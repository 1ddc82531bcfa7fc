#pragma once

#include "shell/menu/MenuTable.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace lumora::shell {

// What the main window hands a window factory besides the owner.
struct WindowRequest {
    QString menuItem; // the menu entry that asked for the window
    int page = 0;     // the page a multi-page dialog opens on (0: its default)
};

// Creates a window; the owner is the main window (null for dialogs owned by the application).
// A window that wants to be a free-standing window sets Qt::Window (dialogs are); any other
// widget becomes a child window of the main window's work area.
using WindowFactory = std::function<QWidget*(QWidget* owner, const WindowRequest& request)>;

// Maps each menu entry to its window class, opening rule and factory. The classes and rules come
// from the menu table; each subsystem registers the factories of the windows it builds. An entry
// whose class has no factory yet stays in the menu, disabled.
class WindowRegistry {
public:
    explicit WindowRegistry(const MenuTable& table = MenuTable::mainMenu()) : m_table(table) {}

    void registerWindow(const QString& className, WindowFactory factory);
    void unregisterWindow(const QString& className);
    bool hasFactory(const QString& className) const;

    struct Entry {
        const MenuItemDef* item = nullptr;
        const WindowFactory* factory = nullptr; // null while the window is not built yet
    };
    // The entry of a menu item that opens a window; item is null for other names.
    Entry entry(const QString& menuItem) const;
    // True when clicking the menu item can do something: actions and registered windows.
    bool isAvailable(const QString& menuItem) const;

    const MenuTable& table() const { return m_table; }

private:
    const MenuTable& m_table;
    QHash<QString, WindowFactory> m_factories;
};

} // namespace lumora::shell

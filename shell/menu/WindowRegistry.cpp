/*
 * Joins menu entries to window factories; entry() tells a name that opens no window (both pointers
 * null) from a window without a factory (item set, factory null).
 */
#include "shell/menu/WindowRegistry.h"

namespace lumora::shell {

WindowRegistry::Entry WindowRegistry::entry(const QString& menuItem) const
{
    Entry result;
    const MenuItemDef* def = m_table.find(menuItem);
    if (!def || !def->opensWindow())
        return result;
    result.item = def;
    result.factory = factory(def->target);
    return result;
}

bool WindowRegistry::isAvailable(const QString& menuItem) const
{
    const MenuItemDef* def = m_table.find(menuItem);
    if (!def)
        return false;
    if (def->opensWindow())
        return hasFactory(def->target);
    // Menus, submenus and separators also end here, so among known names only windows can be
    // unavailable.
    return true;
}

const MenuItemDef* WindowRegistry::itemOfClass(const QString& className) const
{
    for (const MenuItemDef& def : m_table.items())
        if (def.opensWindow() && def.target == className)
            return &def;
    return nullptr;
}

} // namespace lumora::shell

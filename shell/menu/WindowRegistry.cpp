#include "shell/menu/WindowRegistry.h"

namespace lumora::shell {

void WindowRegistry::registerWindow(const QString& className, WindowFactory factory)
{
    m_factories.insert(className, std::move(factory));
}

void WindowRegistry::unregisterWindow(const QString& className)
{
    m_factories.remove(className);
}

bool WindowRegistry::hasFactory(const QString& className) const
{
    return m_factories.contains(className);
}

WindowRegistry::Entry WindowRegistry::entry(const QString& menuItem) const
{
    Entry result;
    const MenuItemDef* def = m_table.find(menuItem);
    if (!def || !def->opensWindow())
        return result;
    result.item = def;
    const auto it = m_factories.constFind(def->target);
    if (it != m_factories.constEnd())
        result.factory = &it.value();
    return result;
}

bool WindowRegistry::isAvailable(const QString& menuItem) const
{
    const MenuItemDef* def = m_table.find(menuItem);
    if (!def)
        return false;
    if (def->opensWindow())
        return m_factories.contains(def->target);
    return true;
}

} // namespace lumora::shell

/*
 * Keeps window factories by class name, where a later registration of the same name replaces the
 * earlier one.
 */
#include "framework/windows/WindowRegistry.h"

#include <algorithm>

namespace lumora::windows {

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

const WindowFactory* WindowRegistry::factory(const QString& className) const
{
    const auto it = m_factories.constFind(className);
    // Points into the hash, so use it before the registry changes again.
    return it == m_factories.constEnd() ? nullptr : &it.value();
}

QStringList WindowRegistry::classNames() const
{
    QStringList names = m_factories.keys();
    // QHash gives its keys in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

QString FormNameOfClass(const QString& className)
{
    // Only one capital "T" goes: "TfrmBuyOrder" becomes "frmBuyOrder".
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

} // namespace lumora::windows

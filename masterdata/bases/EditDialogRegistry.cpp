/*
 * Maps class names to factories, so that a window can build an edit dialog knowing only its name.
 * Nothing is built at registration; create() runs the factory anew on each call.
 */
#include "masterdata/bases/EditDialogRegistry.h"

#include <algorithm>

#include "masterdata/bases/RootSet.h"

namespace lumora::masterdata {

void EditDialogRegistry::registerDialog(const QString& className, Factory factory)
{
    // Registering a name again replaces its earlier factory.
    m_factories.insert(className, std::move(factory));
}

void EditDialogRegistry::unregisterDialog(const QString& className)
{
    m_factories.remove(className);
}

bool EditDialogRegistry::has(const QString& className) const
{
    return !className.isEmpty() && m_factories.contains(className);
}

TfrmRootSet* EditDialogRegistry::create(const QString& className, const forms::FormContext& context, QWidget* owner) const
{
    const auto found = m_factories.constFind(className);
    // Calling an empty std::function throws, so a name registered with one gives null too.
    if (found == m_factories.constEnd() || !*found)
        return nullptr;
    return (*found)(context, owner);
}

QStringList EditDialogRegistry::classNames() const
{
    QStringList names = m_factories.keys();
    // QHash has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

EditDialogRegistry& SessionEditDialogs()
{
    static EditDialogRegistry registry;
    return registry;
}

} // namespace lumora::masterdata

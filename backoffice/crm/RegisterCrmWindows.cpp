#include "backoffice/crm/RegisterCrmWindows.h"

namespace lumora::crm {

void RegisterCrmWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    Q_UNUSED(registry);
    Q_UNUSED(services);
}

} // namespace lumora::crm

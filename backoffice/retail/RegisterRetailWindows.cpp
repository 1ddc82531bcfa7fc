#include "backoffice/retail/RegisterRetailWindows.h"

namespace lumora::retail {

void RegisterRetailWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    Q_UNUSED(registry);
    Q_UNUSED(services);
}

} // namespace lumora::retail

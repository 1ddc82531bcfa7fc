#include "backoffice/retail/RegisterRetailWindows.h"

#include "backoffice/retail/cards/CardWindows.h"
#include "backoffice/retail/setup/SetupWindows.h"

namespace lumora::retail {

void RegisterRetailWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    RegisterRetailSetupWindows(registry, services);
    RegisterRetailCardWindows(registry, services);
}

} // namespace lumora::retail

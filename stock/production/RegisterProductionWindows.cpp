#include "stock/production/RegisterProductionWindows.h"

namespace lumora::stock::production {

void RegisterProductionWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // Each production window adds its registration here.
    (void)registry;
    (void)services;
}

} // namespace lumora::stock::production

#include "stock/RegisterStockWindows.h"

#include "stock/counts/RegisterCountWindows.h"

namespace lumora::stock {

void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    counts::RegisterCountWindows(registry, services);
}

} // namespace lumora::stock

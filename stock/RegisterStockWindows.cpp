#include "stock/RegisterStockWindows.h"

namespace lumora::stock {

void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
}

} // namespace lumora::stock

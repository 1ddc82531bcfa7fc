#include "trade/RegisterTradeWindows.h"

namespace lumora::trade {

void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
}

} // namespace lumora::trade

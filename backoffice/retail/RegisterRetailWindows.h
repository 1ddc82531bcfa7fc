#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::retail {

// Every retail back-office window under its class name: shops, counters, cashiers, cards, vouchers, ticket review and the day-end.
void RegisterRetailWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::retail

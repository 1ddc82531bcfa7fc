#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::stock {

// Every warehouse and finance document window and its pick list under their class names.
void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::stock

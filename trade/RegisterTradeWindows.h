#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::trade {

// Every purchasing and sales document window and its pick lists under their class names.
void RegisterTradeWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::trade

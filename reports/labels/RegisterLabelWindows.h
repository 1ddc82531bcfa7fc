#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::reports {

// The barcode-label dialog under the class name of its menu item.
void RegisterLabelWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::reports

#pragma once

#include "framework/windows/SessionServices.h"

namespace lumora::reports {

// The handheld print server window against its menu entry.
void RegisterHandheldWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::reports

#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::reports {

// The windows of the reports subsystem: every declared query window, the barcode labels and the handheld print server.
void RegisterReportWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::reports

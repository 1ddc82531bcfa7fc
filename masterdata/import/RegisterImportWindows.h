#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::masterdata {

// The base-data import wizard (menu item NJBImport).
void RegisterImportWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::masterdata

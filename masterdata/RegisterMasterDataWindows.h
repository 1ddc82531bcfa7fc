#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::masterdata {

// Every master-data window under the class name of its menu item, and the pickers of master rows
// and categories in the session's picker service.
void RegisterMasterDataWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::masterdata

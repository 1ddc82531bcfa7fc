#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::masterdata {

// The company dialog (TfrmOrgan, menu item NJBCompany) with the session's catalogue, its change of
// organisation code and the main menu's development group.
void RegisterCompanyWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::masterdata

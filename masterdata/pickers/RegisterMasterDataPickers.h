#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::masterdata {

// The pickers of master rows in the session's picker service, by kind: goods, clients,
// suppliers, warehouses, sales staff, employees, expense items and settlement accounts.
void RegisterMasterDataPickers(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::masterdata

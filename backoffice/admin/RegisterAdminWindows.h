#pragma once

#include "framework/windows/SessionServices.h"

namespace lumora::admin {

// The administration windows (operators and rights, password, backup, restore, system reset,
// operation log) against their menu entries, and the operator picker.
void RegisterAdminWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::admin

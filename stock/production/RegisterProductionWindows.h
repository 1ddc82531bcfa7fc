#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::stock::production {

// Every production window under its class name: bills of materials, plans, manufacture orders,
// material issue and return, finished-goods receipts, the planning dialogs and the projection.
void RegisterProductionWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::stock::production

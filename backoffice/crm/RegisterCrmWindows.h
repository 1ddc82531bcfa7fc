#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::crm {

// Every customer-relations window under its class name: the customer process window and its records, the share and move wizards, the customer lookups.
void RegisterCrmWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::crm

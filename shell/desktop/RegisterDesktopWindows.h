#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::shell {

// Registers the desktop (TfrmMainDock) with the session.
void RegisterDesktopWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::shell

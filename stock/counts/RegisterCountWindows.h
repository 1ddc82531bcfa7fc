#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::stock::counts {

// The count windows: TfrmCKCheck, TfrmCKAllCheck and TfrmCKInputCheck.
void RegisterCountWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::stock::counts

#pragma once

#include "framework/windows/SessionServices.h"

namespace lumora::metadata {

// The module SQL editor and the column settings, against their menu entries.
void RegisterMetadataWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::metadata

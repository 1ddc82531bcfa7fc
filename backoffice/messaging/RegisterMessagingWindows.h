#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::messaging {

// The notice board, the personal memos and the message sender under their class names, and the
// edit dialogs of the two lists.
void RegisterMessagingWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::messaging

#pragma once

#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"

namespace lumora::masterdata {

class EditDialogRegistry;

// The master-data lists under the class names of their menu items (every declared list, the goods
// list and the price grid), and the brand dialog among the session's edit dialogs.
void RegisterMasterDataLists(windows::WindowRegistry& registry, const windows::SessionServices& services);
// The same with the edit dialogs of another registry (tests).
void RegisterMasterDataLists(windows::WindowRegistry& registry, const windows::SessionServices& services,
                             EditDialogRegistry& dialogs);

} // namespace lumora::masterdata

#pragma once

#include "framework/windows/SessionServices.h"

namespace lumora::masterdata {

class EditDialogRegistry;

// The goods dialog among the session's edit dialogs, with the account set's picture cache and the
// barcode library of the installed data folder.
void RegisterGoodsDialogs(const windows::SessionServices& services);
// The same with the edit dialogs of another registry (tests).
void RegisterGoodsDialogs(const windows::SessionServices& services, EditDialogRegistry& dialogs);

} // namespace lumora::masterdata

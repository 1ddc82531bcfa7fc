#pragma once

namespace lumora::masterdata {

class EditDialogRegistry;

// The dialogs of the warehouses, settlement accounts and methods, expense items and stock in/out
// types under their class names.
void RegisterPlaceDialogs(EditDialogRegistry& dialogs);

} // namespace lumora::masterdata

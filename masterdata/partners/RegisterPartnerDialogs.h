#pragma once

namespace lumora::masterdata {

class EditDialogRegistry;

// The client, client-level, supplier and employee dialogs under their class names, so that the
// lists and pickers of these tables add and edit rows.
void RegisterPartnerDialogs(EditDialogRegistry& dialogs);
// The same in the session's registry.
void RegisterPartnerDialogs();

} // namespace lumora::masterdata

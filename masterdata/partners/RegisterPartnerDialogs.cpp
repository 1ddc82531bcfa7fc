/*
 * Enters a factory for each partner and staff dialog into a dialog registry under its class name,
 * so that code holding only that name, such as a picker's declaration, can create the dialog.
 */
#include "masterdata/partners/RegisterPartnerDialogs.h"

#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/partners/ClientEdit.h"
#include "masterdata/partners/ClientLevelEdit.h"
#include "masterdata/partners/EmployeeEdit.h"
#include "masterdata/partners/SupplierEdit.h"

namespace lumora::masterdata {

namespace {

// The factory is a lambda without captures, one per Dialog type; Dialog must take (context, owner)
// and derive from TfrmRootSet.
template <class Dialog>
void Register(EditDialogRegistry& dialogs, const char* className)
{
    dialogs.registerDialog(QLatin1String(className), [](const forms::FormContext& context, QWidget* owner) -> TfrmRootSet* {
        return new Dialog(context, owner);
    });
}

} // namespace

void RegisterPartnerDialogs(EditDialogRegistry& dialogs)
{
    Register<TfrmClientEdit>(dialogs, "TfrmClientEdit");
    Register<TfrmClientLevelEdit>(dialogs, "TfrmClientLevelEdit");
    Register<TfrmSupplierEdit>(dialogs, "TfrmSupplierEdit");
    Register<TfrmEmployeeEdit>(dialogs, "TfrmEmployeeEdit");
}

void RegisterPartnerDialogs()
{
    RegisterPartnerDialogs(SessionEditDialogs());
}

} // namespace lumora::masterdata

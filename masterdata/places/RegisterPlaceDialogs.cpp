/*
 * Fills an EditDialogRegistry with the warehouse, account and type dialogs, pairing each class
 * name with a factory that builds the dialog when called.
 */
#include "masterdata/places/RegisterPlaceDialogs.h"

#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/places/BalanceTypeEdit.h"
#include "masterdata/places/ExepenseEdit.h"
#include "masterdata/places/InOutTypeEdit.h"
#include "masterdata/places/RePayEdit.h"
#include "masterdata/places/StoreEdit.h"

namespace lumora::masterdata {

namespace {

template <typename Dialog>
void add(EditDialogRegistry& dialogs, const char* className)
{
    // The factory captures nothing, as Dialog is fixed by the template argument. The compiler does
    // not check that className matches it, so change both together.
    dialogs.registerDialog(QLatin1String(className),
                           [](const forms::FormContext& context, QWidget* owner) { return new Dialog(context, owner); });
}

} // namespace

void RegisterPlaceDialogs(EditDialogRegistry& dialogs)
{
    add<TfrmStoreEdit>(dialogs, "TfrmStoreEdit");
    add<TfrmRePayEdit>(dialogs, "TfrmRePayEdit");
    add<TfrmBalanceTypeEdit>(dialogs, "TfrmBalanceTypeEdit");
    add<TfrmExepenseEdit>(dialogs, "TfrmExepenseEdit");
    add<TfrmInOutTypeEdit>(dialogs, "TfrmInOutTypeEdit");
}

} // namespace lumora::masterdata

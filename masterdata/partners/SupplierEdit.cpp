/*
 * Builds the supplier dialog by handing SupplierSide() to the shared partner dialog's constructor.
 */
#include "masterdata/partners/SupplierEdit.h"

namespace lumora::masterdata {

TfrmSupplierEdit::TfrmSupplierEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmPartnerEdit(context, SupplierSide(), owner)
{
}

} // namespace lumora::masterdata

/*
 * Sets the object name and caption of the settlement-method dialog; its behaviour comes from
 * TfrmRootSet.
 */
#include "masterdata/places/BalanceTypeEdit.h"

namespace lumora::masterdata {

TfrmBalanceTypeEdit::TfrmBalanceTypeEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmBalanceTypeEdit"));
    setWindowTitle(QString::fromUtf8("结算方式编辑"));
}

} // namespace lumora::masterdata

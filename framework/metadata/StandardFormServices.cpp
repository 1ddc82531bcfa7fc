#include "framework/metadata/StandardFormServices.h"

#include "framework/metadata/TfrmFilterCondition.h"
#include "framework/metadata/TfrmSQLMade.h"

namespace lumora::metadata {

void StandardFormServices::setUpgradeBuilder(std::function<void(QWidget*)> open)
{
    m_upgradeBuilder = std::move(open);
}

void StandardFormServices::openSqlEditor(forms::TfrmRoot& owner)
{
    TfrmSQLMade editor(owner.context(), &owner);
    editor.exec();
}

void StandardFormServices::openUpgradeBuilder(forms::TfrmRoot& owner)
{
    if (m_upgradeBuilder)
        m_upgradeBuilder(&owner);
}

bool StandardFormServices::runFilterDialog(forms::TfrmRoot& owner, data::DataSet& fields, data::DataSet& conditions,
                                           QString& sql, QString& explain)
{
    TfrmFilterCondition dialog(owner.context(), fields, conditions, &owner);
    dialog.exec();
    sql = dialog.strFilterString;
    explain = dialog.strFilterExplain;
    return dialog.blnIsOK;
}

} // namespace lumora::metadata

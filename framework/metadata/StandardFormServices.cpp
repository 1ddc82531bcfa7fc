/*
 * Serves requests from any form using that form's own context and making it the owner. The SQL
 * editor and filter dialog run modally, so their calls return after closing; the upgrade builder
 * goes through the launcher, and nothing happens without one.
 */
#include "framework/metadata/StandardFormServices.h"

#include "framework/metadata/TfrmFilterCondition.h"
#include "framework/metadata/TfrmSQLMade.h"
#include "framework/windows/WindowLauncher.h"

namespace lumora::metadata {

void StandardFormServices::openSqlEditor(forms::TfrmRoot& owner)
{
    TfrmSQLMade editor(owner.context(), &owner);
    editor.exec();
}

void StandardFormServices::openUpgradeBuilder(forms::TfrmRoot& owner)
{
    // The builder belongs to the administration; the launcher finds it by its class name.
    if (owner.context().launcher)
        owner.context().launcher->openWindow(QStringLiteral("TfrmCreateUpgrade"));
}

// Both texts are copied out whatever the outcome; callers must go by the returned flag.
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
